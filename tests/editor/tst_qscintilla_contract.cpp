// What the editor takes from QScintilla beyond its documented interface,
// each checked on QScintilla itself. The editor's speed was measured on
// QScintilla 2.13.3 (Debian 12), and CMake builds on no other version
// unless told to (VELORIN_UNMEASURED_QSCINTILLA): on another one, each
// check here that fails says what behaves otherwise and what to measure
// again before the editor relies on that version.

#include "editor/textarea_view.h"
#include "editor/textarea_wrapping.h"
#include "textarea_testing.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciglobal.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

constexpr int kMeasuredVersion = 0x020d03;

// The failure message: what was found, what of the editor rests on it and
// what to measure again.
QByteArray otherwise(const char* found, const char* restsOnIt, const char* measureAgain) {
    return QStringLiteral("QScintilla %1, where the editor was measured on 2.13.3: %2. %3. Measure again: %4.")
        .arg(QLatin1String(QSCINTILLA_VERSION_STR), QLatin1String(found), QLatin1String(restsOnIt),
             QLatin1String(measureAgain))
        .toUtf8();
}

// Scintilla itself, set up as the area sets up its own: UTF-8, no margins.
struct Bare : QsciScintilla {
    Bare() {
        SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
        for (int margin = 0; margin < 5; ++margin)
            setMarginWidth(margin, 0);
    }
    using QsciScintilla::fromMimeData;
    using QsciScintilla::toMimeData;
};

// The timers given to an object of QScintilla's own class while `change`
// runs: where Scintilla keeps its idle timer. A child is told before it is
// made whole, so its parent is noted and its timers looked for afterwards.
std::vector<QPointer<QTimer>> timersMadeBy(const std::function<void()>& change) {
    class Watch : public QObject {
    public:
        std::vector<QPointer<QObject>> parents;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::ChildAdded && watched->inherits("QsciScintillaQt"))
                parents.push_back(watched);
            return false;
        }
    } watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    change();
    QCoreApplication::instance()->removeEventFilter(&watch);
    std::vector<QPointer<QTimer>> timers;
    for (const QPointer<QObject>& parent : watch.parents)
        if (parent)
            for (QTimer* timer : parent->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
                if (std::find(timers.begin(), timers.end(), timer) == timers.end())
                    timers.push_back(timer);
    return timers;
}

// Waits until what was asked of the event loop so far has come: true. The
// events posted come first, a paint's among them, which Qt posts behind the
// others; then the timers due at once, before one started after them.
bool whatWasAskedCame() {
    class Last : public QObject {
    public:
        bool came = false;

    protected:
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            came = true;
            return true;
        }
    } last;
    QCoreApplication::postEvent(&last, new QEvent(QEvent::User), std::numeric_limits<int>::min());
    if (!QTest::qWaitFor([&] { return last.came; }, 10'000))
        return false;
    QTimer atOnce;
    atOnce.setSingleShot(true);
    QSignalSpy fired(&atOnce, &QTimer::timeout);
    atOnce.start(0);
    return fired.wait(10'000);
}

struct Modification {
    int position;
    int type;
    const char* text;  // as handed on: valid only while the notice is handled
    QByteArray copied;
    int length;
};

// The modification notices a view sends, as QScintilla hands them on.
std::vector<Modification> modificationsOf(Sci& view, const std::function<void()>& change) {
    std::vector<Modification> seen;
    const QMetaObject::Connection connection = QObject::connect(
        &view, &Sci::SCN_MODIFIED, &view,
        [&](int position, int type, const char* text, int length, int, int, int, int, int, int) {
            seen.push_back({position, type, text, text ? QByteArray(text, length) : QByteArray(), length});
        });
    change();
    QObject::disconnect(connection);
    return seen;
}

}  // namespace

class TestQScintillaContract : public QObject {
    Q_OBJECT
private slots:
    void measuredVersion();
    void idleTimerMadeWhenWrappingTurnsOn();
    void loaderDeclaredByHand();
    void roomMadeInTheDocumentAlone();
    void layoutCacheSetByWrapping();
    void handlerCopiesEveryNotice();
    void maskHoldsNoticesBack();
    void codeUnitsOfNoncharacters_data();
    void codeUnitsOfNoncharacters();
    void selectionRecordFollowsItsSignal();
    void accessibleFactoryAnswersForItsBaseOnly();
    void enabledChangeRecolours();
    void rectangleToldByFormats();
    void menuDeleteSentBySlotName();
    void readOnlyDocumentRefusesBeforeChanging();
    void compositionChangesAsPlanned();
    void compositionTakesBackItsChanges();
    void ownTextWrittenBackAsRead();
    void lineCommandsBoundAreTheAreas();
};

void TestQScintillaContract::measuredVersion() {
    QVERIFY2(QSCINTILLA_VERSION == kMeasuredVersion,
             otherwise("its version", "Every check below was measured on 2.13.3",
                       "everything below, and the window benchmark (bench/window.sh) side by side with 2.13.3"));
}

// IdleWrapping catches the timer Scintilla runs its idle wrapping from:
// QScintilla keeps it out of reach, a child of its QsciScintillaQt object,
// made when wrapping first turns on. Held, a large text is wrapped only as
// it comes into view.
void TestQScintillaContract::idleTimerMadeWhenWrappingTurnsOn() {
    const char* restsOnIt =
        "IdleWrapping cannot hold Scintilla's idle wrapping, and a large text is wrapped whole in idle time "
        "again (46 s of a core at 100 MiB, a key waiting for a slice of it)";
    const char* measureAgain = "a key soon after opening 20 and 100 MiB (bench/window.sh), and tst_textarea_wrapping";
    Bare view;
    view.resize(320, 160);
    view.show();
    const std::vector<QPointer<QTimer>> timers = timersMadeBy([&] { view.setWrapMode(QsciScintilla::WrapWord); });
    QVERIFY2(timers.size() == 1,
             otherwise("turning wrapping on made no timer, or more than one, for its QsciScintillaQt object", restsOnIt,
                       measureAgain));
    const QPointer<QTimer> timer = timers.front();
    // It is the timer of the idle work: it runs while lines wait to be wrapped.
    const QByteArray lines = QByteArray("a line of some words that wraps in a narrow view\n").repeated(2000);
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, lines.constData());
    QVERIFY2(timer && timer->isActive(),
             otherwise("the timer made then does not run while lines wait to be wrapped", restsOnIt, measureAgain));
    // And the editor's catcher finds it there.
    Bare other;
    editor::IdleWrapping wrapping(other);
    wrapping.catchTimer([&] { other.setWrapMode(QsciScintilla::WrapWord); });
    const QByteArray large(editor::IdleWrapping::kSliceLimit + 1, 'x');  // one line: a slice over the limit
    other.SendScintilla(Sci::SCI_SETTEXT, 0UL, large.constData());
    QVERIFY2(wrapping.inViewOnly(), otherwise("IdleWrapping caught no timer", restsOnIt, measureAgain));
}

// The loader (SCI_CREATELOADER) is used through an interface declared by
// hand in textarea_loading.cpp, as Scintilla's own header, which QScintilla
// does not install, declares it: Release, AddData, ConvertToDocument, in
// that order. Another layout calls the wrong function (or crashes here).
void TestQScintillaContract::loaderDeclaredByHand() {
    qInfo(
        "Calling Scintilla's loader through the interface textarea_loading.cpp declares by hand (Release, "
        "AddData, ConvertToDocument): a crash in this test means QScintilla %s lays it out otherwise, and a text "
        "made off the user-interface thread cannot be shown until it is declared as that version declares it.",
        QSCINTILLA_VERSION_STR);
    editor::TextView area;
    area.setBytes("before\n", rowNamed("UTF8"));
    const QByteArray text = QByteArray("loaded \xC3\xA9 line\n").repeated(1000);
    const std::optional<editor::LoadingOrder> order = area.orderLoading(text.size());
    QVERIFY(order);
    std::optional<editor::LoadingText> loading = order->make();
    QVERIFY2(loading, otherwise("SCI_CREATELOADER made no loader",
                                "A text made off the user-interface thread "
                                "cannot be shown",
                                "the rewrite's hand-back (bench/window.sh)"));
    for (qsizetype at = 0; at < text.size(); at += 1000)
        QVERIFY2(loading->append(QByteArrayView(text).sliced(at, std::min<qsizetype>(1000, text.size() - at))),
                 otherwise("AddData refused a part", "A text made off the user-interface thread cannot be shown",
                           "the rewrite's hand-back (bench/window.sh)"));
    QVERIFY(area.showLoaded(std::move(*loading)));
    QVERIFY2(area.bytes() == text, otherwise("the converted document does not hold what was added",
                                             "A text made off the user-interface thread shows wrong",
                                             "the rewrite's hand-back (bench/window.sh)"));
    // One that is never shown is released.
    std::optional<editor::LoadingText> dropped = order->make();
    QVERIFY(dropped && dropped->append("dropped"));
    dropped.reset();
    QCOMPARE(area.bytes(), text);
}

// An append after the user's edits has the room of the shown document made
// off the user-interface thread while a hidden view holds it
// (DocumentAside): Scintilla makes it in the document alone, telling the
// view nothing and touching none of its widgets, which belong to the
// user-interface thread.
void TestQScintillaContract::roomMadeInTheDocumentAlone() {
    const char* restsOnIt =
        "An append after the user's edits runs the hidden view's own code, and Qt's widgets, off the "
        "user-interface thread";
    const char* measureAgain = "tst_textarea_swap under the sanitizers, and open-after-key (bench/window.sh)";
    Bare view;
    view.resize(320, 160);
    // Nothing of its own to do meanwhile: no caret blinking, no lines
    // waiting to be wrapped.
    view.SendScintilla(Sci::SCI_SETCARETPERIOD, 0UL);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QByteArray lines = QByteArray("a line of some words, longer than the view is wide\n").repeated(2000);
    QSignalSpy paintedBefore(&view, &Sci::SCN_PAINTED);
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, lines.constData());
    // Laid out and painted, with whatever that painting asked for in turn.
    QTRY_VERIFY(!paintedBefore.isEmpty());
    QCoreApplication::processEvents();
    const auto ranges = [&] {
        return std::vector<int>{view.verticalScrollBar()->maximum(), view.verticalScrollBar()->value(),
                                view.horizontalScrollBar()->maximum()};
    };
    const std::vector<int> before = ranges();
    QSignalSpy updated(&view, &Sci::SCN_UPDATEUI);
    QSignalSpy painted(&view, &Sci::SCN_PAINTED);
    std::vector<QPointer<QTimer>> timers;
    const std::vector<Modification> told = modificationsOf(
        view, [&] { timers = timersMadeBy([&] { view.SendScintilla(Sci::SCI_ALLOCATE, 16UL << 20); }); });
    QVERIFY(whatWasAskedCame());
    QVERIFY2(told.empty() && timers.empty() && updated.isEmpty() && painted.isEmpty() && ranges() == before,
             otherwise("making a document's room tells its view, or changes its scroll bars", restsOnIt, measureAgain));
    QVERIFY(QByteArray(reinterpret_cast<const char*>(view.SendScintilla(Sci::SCI_GETCHARACTERPOINTER))) == lines);
}

// QScintilla's setWrapMode sets Scintilla's layout cache to keep a layout
// for every line (six times the text in memory, and a re-wrap of thousands
// of lines after an edit); the area sets it back to the page in view after
// every setWrapMode, and nothing else sets it meanwhile.
void TestQScintillaContract::layoutCacheSetByWrapping() {
    const char* restsOnIt = "TextArea::setWrapMode's page cache may be set too early, or for nothing";
    const char* measureAgain =
        "peak memory after opening 100 MiB and a key after an edit in a wrapped text "
        "(bench/window.sh)";
    Bare view;
    view.setWrapMode(QsciScintilla::WrapWord);
    QVERIFY2(view.SendScintilla(Sci::SCI_GETLAYOUTCACHE) == Sci::SC_CACHE_DOCUMENT,
             otherwise("turning wrapping on does not ask for a layout of every line", restsOnIt, measureAgain));
    editor::TextView area;
    area.resize(320, 160);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setBytes(QByteArray("a line of words\n").repeated(1000), rowNamed("UTF8"));
    area.setWrapMode(QsciScintilla::WrapWord);
    area.repaint();
    QVERIFY2(scintillaOf(area).SendScintilla(Sci::SCI_GETLAYOUTCACHE) == Sci::SC_CACHE_PAGE,
             otherwise("the layout cache is set again after the area's setWrapMode", restsOnIt, measureAgain));
}

// QScintilla's handler of Scintilla's modification notices copies the text
// of every insertion and removal before it hands the notice on (and
// converts it to UTF-16 for accessibility): QuietNotices holds the notices
// back while the area changes a large text.
void TestQScintillaContract::handlerCopiesEveryNotice() {
    Bare view;
    const QByteArray inserted("inserted text");
    const std::vector<Modification> seen =
        modificationsOf(view, [&] { view.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, inserted.constData()); });
    const auto insertion =
        std::find_if(seen.begin(), seen.end(), [](const Modification& m) { return m.type & Sci::SC_MOD_INSERTTEXT; });
    QVERIFY(insertion != seen.end());
    QCOMPARE(insertion->copied, inserted);
    QVERIFY2(insertion->text != inserted.constData(),
             otherwise("the notice of an insertion hands on the inserted text without copying it",
                       "QuietNotices and the following of a user's edits from the notices before each change may "
                       "hold back nothing that costs",
                       "paste and Replace at 100 MiB (bench/window.sh), with and without an accessibility bus"));
}

// The area holds Scintilla's notices back with the modification mask: none
// at all while it changes the text itself, and only those before each
// change (SC_MOD_BEFOREINSERT, SC_MOD_BEFOREDELETE: a position and a length,
// no text) while it follows a user's edit, reading an insertion from the
// buffer once it is made.
void TestQScintillaContract::maskHoldsNoticesBack() {
    const char* restsOnIt = "The area's bytes, map and history would miss or double an edit";
    const char* measureAgain = "tst_textarea, and a key and paste at 100 MiB (bench/window.sh)";
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, "0123456789");
    const long all = view.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    view.SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    QVERIFY2(modificationsOf(view, [&] { view.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "abc"); }).empty(),
             otherwise("an empty mask lets notices through", restsOnIt, measureAgain));
    view.SendScintilla(Sci::SCI_SETMODEVENTMASK,
                       static_cast<unsigned long>(all & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)));
    const std::vector<Modification> insertion =
        modificationsOf(view, [&] { view.SendScintilla(Sci::SCI_INSERTTEXT, 2UL, "xyz"); });
    QVERIFY2(insertion.size() == 1 && (insertion[0].type & Sci::SC_MOD_BEFOREINSERT) && insertion[0].position == 2 &&
                 insertion[0].length == 3,
             otherwise("an insertion is not told once, before it is made, with its position and length", restsOnIt,
                       measureAgain));
    const std::vector<Modification> removal =
        modificationsOf(view, [&] { view.SendScintilla(Sci::SCI_DELETERANGE, 1UL, 4L); });
    QVERIFY2(removal.size() == 1 && (removal[0].type & Sci::SC_MOD_BEFOREDELETE) && removal[0].position == 1 &&
                 removal[0].length == 4,
             otherwise("a removal is not told once, before it is made, with its position and length", restsOnIt,
                       measureAgain));
    view.SendScintilla(Sci::SCI_SETMODEVENTMASK, static_cast<unsigned long>(all));
}

// The reader's units (ShownUnits) count well-formed UTF-8 themselves and
// leave the rest to Scintilla, which counts a noncharacter (U+FDD0 to
// U+FDEF, U+nFFFE, U+nFFFF) as it counts invalid bytes, one unit a byte.
// Its caret steps through one a byte at a time, as through invalid bytes:
// a text read through a converter shows a noncharacter as U+FFFD
// (text::toDisplay), which it steps over whole.
void TestQScintillaContract::codeUnitsOfNoncharacters_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<long>("units");
    QTest::addColumn<long>("step");  // the caret's first step, in bytes
    QTest::newRow("U+FFFE") << QByteArray("\xEF\xBF\xBE") << 3L << 1L;
    QTest::newRow("U+FDD0") << QByteArray("\xEF\xB7\x90") << 3L << 1L;
    QTest::newRow("U+1FFFF") << QByteArray("\xF0\x9F\xBF\xBF") << 4L << 1L;
    QTest::newRow("U+FFFD, a character") << QByteArray("\xEF\xBF\xBD") << 1L << 3L;
    QTest::newRow("U+1F600, a character") << QByteArray("\xF0\x9F\x98\x80") << 2L << 4L;
}

void TestQScintillaContract::codeUnitsOfNoncharacters() {
    QFETCH(QByteArray, utf8);
    QFETCH(long, units);
    QFETCH(long, step);
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, utf8.constData());
    QVERIFY2(view.SendScintilla(Sci::SCI_COUNTCODEUNITS, 0UL, long(utf8.size())) == units,
             otherwise("Scintilla counts the code units of this text otherwise",
                       "The offsets a screen reader gets drift from Scintilla's (wellFormedUnits in "
                       "textarea_units.cpp must count as Scintilla does)",
                       "tst_textarea_units"));
    QVERIFY2(view.SendScintilla(Sci::SCI_POSITIONAFTER, 0UL) == step,
             otherwise("Scintilla's caret steps through this text otherwise",
                       "A noncharacter shown as its own UTF-8 could be split by a key (toDisplay shows "
                       "it as U+FFFD for that), or U+FFFD no longer be stepped over whole",
                       "tst_textarea_noncharacters"));
}

// The area makes selections itself and tells QScintilla of them through
// QScintilla's own signal, which keeps its record of whether there is a
// selection (hasSelectedText(), copyAvailable()).
void TestQScintillaContract::selectionRecordFollowsItsSignal() {
    Bare view;
    QSignalSpy available(&view, &QsciScintilla::copyAvailable);
    emit view.QSCN_SELCHANGED(true);
    QVERIFY2(view.hasSelectedText() && available.count() == 1,
             otherwise("QScintilla's record of a selection does not follow QSCN_SELCHANGED",
                       "Cut and Copy stay disabled after the area's own selections (Select All, drags, keys)",
                       "tst_textarea_mouse, tst_textarea_moves"));
}

// The area's accessibility factory is asked before QScintilla's, which
// answers only for its base class name, further up the class chain: while
// no reader listens, the area is a plain accessible widget.
void TestQScintillaContract::accessibleFactoryAnswersForItsBaseOnly() {
    Bare view;
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&view);
    QVERIFY2(own && own->textInterface(),
             otherwise("QScintilla gives its own view no text interface", "The area's factory may not be asked first",
                       "tst_textarea (accessibleTextWhileListenedTo) and a caret move at 100 MiB with an "
                       "accessibility bus (bench/window.sh)"));
    editor::TextView area;
    QAccessibleInterface* areas = QAccessible::queryAccessibleInterface(&area);
    QVERIFY2(areas && !areas->textInterface(),
             otherwise("QScintilla's factory answers for the area before the area's own",
                       "Every caret move counts characters from the start of the text while a reader listens",
                       "a caret move at 100 MiB with an accessibility bus (bench/window.sh)"));
}

// QScintilla recolours every style when a view is enabled or disabled,
// which has Scintilla lay out and wrap the whole text again: the area holds
// that back while it is hidden (the main text while a task runs).
void TestQScintillaContract::enabledChangeRecolours() {
    Bare view;
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto look = [&] {
        return std::pair(view.SendScintilla(Sci::SCI_STYLEGETFORE, 0UL),
                         view.SendScintilla(Sci::SCI_STYLEGETBACK, 0UL));
    };
    const auto enabled = look();
    view.setEnabled(false);
    QVERIFY2(look() != enabled,
             otherwise("disabling a view does not recolour its styles",
                       "TextArea::changeEvent holds back a recolouring that no longer comes",
                       "the start and end of a task at 100 MiB (bench/window.sh), and tst_textarea"));
}

// Scintilla's own paste and drop tell a rectangle by the formats of what
// comes alone: the area shows them the formats without the text, which it
// reads itself.
void TestQScintillaContract::rectangleToldByFormats() {
    Bare view;
    std::unique_ptr<QMimeData> rectangle(view.toMimeData("ab\ncd\n", true));
    QMimeData formats;
    for (const QString& format : rectangle->formats())
        if (!format.startsWith(QLatin1String("text/plain")))
            formats.setData(format, QByteArray());
    bool rectangular = false;
    view.fromMimeData(&formats, rectangular);
    QVERIFY2(rectangular,
             otherwise("a rectangle is not told by its formats alone", "A rectangle copied pastes as a stream",
                       "tst_textarea (rectanglesPasteAsRectangles)"));
}

// The area's context menu is QScintilla's own, its Delete connected again
// to the area's deletion: found by the slot QScintilla connects it to.
void TestQScintillaContract::menuDeleteSentBySlotName() {
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, "one two");
    view.SendScintilla(Sci::SCI_SETSEL, 0UL, 3L);
    std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
    int found = 0;
    for (QAction* action : menu->actions())
        found += QObject::disconnect(action, SIGNAL(triggered()), &view, SLOT(delete_selection())) ? 1 : 0;
    QVERIFY2(found == 1, otherwise("the context menu's Delete is not connected to delete_selection() by name",
                                   "Its Delete sends Scintilla's own deletion, which a text of 4 GiB or more "
                                   "refuses with a box",
                                   "tst_textarea_wide (editComputedOrRefused)"));
}

// In a text of 4 GiB or more the area keeps Scintilla's document read-only
// outside its own edits: any other edit is refused before anything changes,
// and told.
void TestQScintillaContract::readOnlyDocumentRefusesBeforeChanging() {
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, "one two");
    view.SendScintilla(Sci::SCI_SETREADONLY, 1UL);
    view.SendScintilla(Sci::SCI_SETSEL, 0UL, 3L);
    QSignalSpy attempts(&view, &QsciScintillaBase::SCN_MODIFYATTEMPTRO);
    const std::vector<Modification> seen = modificationsOf(view, [&] {
        view.SendScintilla(Sci::SCI_CLEAR);
        view.SendScintilla(Sci::SCI_REPLACESEL, 0UL, "x");
    });
    constexpr int changes =
        Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE | Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT;
    const bool told = std::any_of(seen.begin(), seen.end(), [](const Modification& m) { return m.type & changes; });
    QVERIFY2(attempts.size() >= 2 && !told && view.text() == "one two",
             otherwise("a read-only document is changed, or not told of",
                       "An edit that passed the area's plan by "
                       "changes a text of 4 GiB or more",
                       "tst_textarea_wide (editComputedOrRefused, changeOfNoOnesEdit)"));
}

// An input method's composition is planned by the changes QScintilla
// makes for each of its events: as the composition starts, the selection
// taken out (an undo step of its own); then at each event what it showed
// so far taken out, its characters last first, and the text now composed
// put in a character at a time; an event with nothing composed or
// committed takes it out.
void TestQScintillaContract::compositionChangesAsPlanned() {
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, "abcd");
    view.SendScintilla(Sci::SCI_SETSEL, 1UL, 3L);
    const auto changesOf = [&](const QString& composed) {
        QInputMethodEvent event(composed, {});
        QList<QList<long>> changes;
        for (const Modification& m : modificationsOf(view, [&] { QCoreApplication::sendEvent(&view, &event); }))
            if (m.type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))
                changes.append({m.type & Sci::SC_MOD_BEFOREINSERT ? 1L : 0L, long(m.position), long(m.length)});
        return changes;
    };
    const QList<QList<long>> started = changesOf(QStringLiteral("\u00e9"));
    const QList<QList<long>> grown = changesOf(QStringLiteral("\u00e9\u00e8"));
    const QList<QList<long>> ended = changesOf(QString());
    const QByteArray after = view.text().toUtf8();
    view.SendScintilla(Sci::SCI_UNDO);
    QVERIFY2(started == (QList<QList<long>>{{0, 1, 2}, {1, 1, 2}}) &&
                 grown == (QList<QList<long>>{{0, 1, 2}, {1, 1, 2}, {1, 3, 2}}) &&
                 ended == (QList<QList<long>>{{0, 3, 2}, {0, 1, 2}}) && after == "ad" && view.text() == "abcd",
             otherwise("a composition's events make other changes",
                       "The area plans each event of a composition by them: one that makes others is followed "
                       "only where one place fits it, and a refused composition may leave text behind",
                       "tst_textarea_large (neverRefusedPartWay), tst_textarea_wide (editComputedOrRefused)"));
}

// A composition over a selection is shown as the area makes it: the
// selection collapsed to its start, the composed text put in there and the
// selection taken out after it, in one undo action. Scintilla's undo of the
// composition at the input method's next event takes out all of that
// action, told as those changes only, and leaves the history as it was
// before the composition: an undo takes back the edit before it, and
// nothing is left for a redo.
void TestQScintillaContract::compositionTakesBackItsChanges() {
    Bare view;
    view.SendScintilla(Sci::SCI_SETTEXT, 0UL, "abcd");
    view.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
    view.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "x");
    const auto composed = [&](const QString& text) {
        view.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 2UL);
        view.SendScintilla(Sci::SCI_BEGINUNDOACTION);
        QInputMethodEvent event(text, {});
        QCoreApplication::sendEvent(&view, &event);
        view.SendScintilla(Sci::SCI_DELETERANGE, 2UL + text.toUtf8().size(), 2L);
        view.SendScintilla(Sci::SCI_ENDUNDOACTION);
        return view.text();
    };
    const QString started = composed(QStringLiteral("\u00e9"));
    const QString grown = composed(QStringLiteral("\u00e9\u00e8"));
    // Told as its changes only, each undone: the selection put back, then
    // the characters, the last first.
    QList<QList<long>> changes;
    QInputMethodEvent ended;
    for (const Modification& m : modificationsOf(view, [&] { QCoreApplication::sendEvent(&view, &ended); }))
        if (m.type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE))
            changes.append({m.type & Sci::SC_MOD_BEFOREINSERT ? 1L : 0L, long(m.position), long(m.length),
                            m.type & Sci::SC_PERFORMED_UNDO ? 1L : 0L});
    const QString takenOut = view.text();
    const bool redoLeft = view.SendScintilla(Sci::SCI_CANREDO);
    view.SendScintilla(Sci::SCI_UNDO);
    const QString undone = view.text();
    view.SendScintilla(Sci::SCI_REDO);
    QVERIFY2(started == QStringLiteral("xa\u00e9d") && grown == QStringLiteral("xa\u00e9\u00e8d") &&
                 changes == (QList<QList<long>>{{1, 6, 2, 1}, {0, 4, 2, 1}, {0, 2, 2, 1}}) && takenOut == "xabcd" &&
                 !redoLeft && undone == "abcd" && view.text() == "xabcd" && !view.SendScintilla(Sci::SCI_CANREDO),
             otherwise("the undo of a composition at the next event takes out other than the undo action it "
                       "is shown by, or leaves a redo",
                       "The area takes out a selection a composition replaces after its text, in one undo action "
                       "with it: a refused composition may leave text behind or a step for a redo, and a change "
                       "the area did not plan is followed only where one place fits it",
                       "tst_textarea_large (compositionLeavesHistoryWhole), tst_textarea_wide "
                       "(editComputedOrRefused)"));
}

// Ctrl+D and Ctrl+T put in copies of the ranges they duplicate or swap,
// each in one insertion of exactly its text; a case change takes out what
// it changes and puts it back changed at the same place, U+FFFD as it was.
void TestQScintillaContract::ownTextWrittenBackAsRead() {
    const auto insertionsOf = [](const char* text, long from, long to, int command) {
        Bare view;
        view.SendScintilla(Sci::SCI_SETTEXT, 0UL, text);
        view.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(from), to);
        QList<QByteArray> changes;
        for (const Modification& m : modificationsOf(view, [&] { view.SendScintilla(command); }))
            if (m.type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT))
                changes.append((m.type & Sci::SC_MOD_INSERTTEXT ? "+" : "-") + QByteArray::number(m.position) + " " +
                               m.copied);
        return changes;
    };
    const char* line =
        "a\xEF\xBF\xBD"
        "b\ncd\n";
    QVERIFY2(insertionsOf(line, 1, 1, Sci::SCI_SELECTIONDUPLICATE) == (QList<QByteArray>{"+5 \n",
                                                                                         "+6 a\xEF\xBF\xBD"
                                                                                         "b"}) &&
                 insertionsOf(line, 0, 5, Sci::SCI_SELECTIONDUPLICATE) == (QList<QByteArray>{"+5 a\xEF\xBF\xBD"
                                                                                             "b"}) &&
                 insertionsOf(line, 7, 7, Sci::SCI_LINETRANSPOSE) == (QList<QByteArray>{"-6 cd",
                                                                                        "-0 a\xEF\xBF\xBD"
                                                                                        "b",
                                                                                        "+0 cd",
                                                                                        "+3 a\xEF\xBF\xBD"
                                                                                        "b"}) &&
                 insertionsOf(line, 0, 9, Sci::SCI_UPPERCASE) == (QList<QByteArray>{"-0 a\xEF\xBF\xBD"
                                                                                    "b\ncd",
                                                                                    "+0 A\xEF\xBF\xBD"
                                                                                    "B\nCD"}),
             otherwise("Ctrl+D, Ctrl+T or a case change puts in other than copies of what it read, or a case "
                       "change puts its text back elsewhere than it took it out",
                       "Under a label other than UTF-8 a U+FFFD standing for bytes of its own is written back as "
                       "U+FFFD's bytes (TextView::ownTextOf)",
                       "tst_textarea_noncharacters (editsTakeOrKeepThemWhole)"));
}

// The commands on lines that QScintilla binds to keys are those the area
// carries out on the text's lines where it shows a line in several
// (TextView::onTextLines): one bound to a key beside them would take one
// display line of a long line, and write a line end into it.
void TestQScintillaContract::lineCommandsBoundAreTheAreas() {
    const std::vector<int> onLines = {Sci::SCI_LINEDUPLICATE,
                                      Sci::SCI_SELECTIONDUPLICATE,
                                      Sci::SCI_LINECUT,
                                      Sci::SCI_LINEDELETE,
                                      Sci::SCI_LINECOPY,
                                      Sci::SCI_LINETRANSPOSE,
                                      Sci::SCI_DELLINELEFT,
                                      Sci::SCI_DELLINERIGHT,
                                      Sci::SCI_MOVESELECTEDLINESUP,
                                      Sci::SCI_MOVESELECTEDLINESDOWN,
                                      Sci::SCI_LINEREVERSE,
                                      Sci::SCI_LINESJOIN,
                                      Sci::SCI_LINESSPLIT};
    const std::vector<int> theAreas = {Sci::SCI_SELECTIONDUPLICATE, Sci::SCI_LINECUT,       Sci::SCI_LINEDELETE,
                                       Sci::SCI_LINECOPY,           Sci::SCI_LINETRANSPOSE, Sci::SCI_DELLINELEFT,
                                       Sci::SCI_DELLINERIGHT};
    std::vector<int> bound;
    Bare view;
    for (const QsciCommand* command : view.standardCommands()->commands())
        if ((command->key() || command->alternateKey()) &&
            std::find(onLines.begin(), onLines.end(), int(command->command())) != onLines.end())
            bound.push_back(int(command->command()));
    std::sort(bound.begin(), bound.end());
    std::vector<int> expected = theAreas;
    std::sort(expected.begin(), expected.end());
    QVERIFY2(bound == expected,
             otherwise("its keys are bound to other commands on lines",
                       "A command on lines bound to a key that TextView::onTextLines does not carry out takes one "
                       "display line of a line over 8 KiB",
                       "give TextView::onTextLines each command on lines bound to a key, and a row each in "
                       "tst_textarea's lineCommandsTakeTheTextsLines"));
}

QTEST_MAIN(TestQScintillaContract)
#include "tst_qscintilla_contract.moc"
