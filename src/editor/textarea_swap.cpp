// TextSwap (textarea_swap.h): the making of a new text off the
// user-interface thread, the swap that shows it, and what the area lets go
// of.
//
// - A replacement of bytes shown as themselves (a UTF-8 label, no display
//   breaks: the bytes are Scintilla's document) by others (setBytes,
//   replaceInPieces, Clear) is made beside the old text, which stays shown
//   and goes after the swap. Replace hands its new text on in pieces as it
//   makes it, into the new document (replaceInPieces): the old document, a
//   whole result and the new document are never held at once.
// - A relabelling, and a replacement of bytes kept apart from what is shown
//   (bytes and map), let the old shown text go first, the bytes kept (a
//   relabelling of the area's own bytes copies them apart first): held
//   beside the display text, its map and the new document, the old
//   document would add a whole text to a relabelling's peak. The old
//   document is freed on the making thread, before the new one is made;
//   its pixels stay until the new text is in. The new text shows from the
//   top, with no undo of the old one.
// - The date rewrite's worker reads the shown text while it fills its new
//   document (orderLoading, showLoaded), which is swapped in for it.
// - An append (open, the paste button, a dropped text, appendBytes) makes a
//   document of the old shown text followed by the new one: the old text
//   is copied in where Scintilla keeps it, unchanged meanwhile. Scintilla
//   keeps its undo history with its document: only the program's appends,
//   which it records as markers alone, are given to the new document again.
// - Where the history holds more (the user's edits), the shown document
//   takes the appended text itself (appendAside): making its room writes
//   all of it, old and new, as a new document's does, so it is put aside
//   (DocumentAside), its room made off the user-interface thread and its
//   text put in there in steps of a few MiB (IntoAside), the window
//   answering between them. Then it comes back, the append one step of its
//   undo history.

#include "editor/textarea_swap.h"

#include "editor/textarea_view.h"

#include "base/parallel.h"
#include "base/room.h"
#include "editor/quiet_notices.h"
#include "platform/while_answering.h"
#include "text/display_breaks.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace editor {

// What a making gives back: the new document, filled, and what the model
// takes with it.
struct MadeText {
    std::optional<LoadingText> text{};
    // A replacement: the bytes and map behind it; none where it shows its
    // own bytes.
    std::optional<MappedText> mapped{};
    // An append: the shown bytes added and what they stand for (none where
    // they are their own bytes), and, where the text is kept as bytes and
    // map from now on, the old shown text as its own bytes.
    qint64 added = 0;
    std::optional<MappedPiece> piece{};
    std::optional<QByteArray> oldAsBytes{};
    bool read = true;  // an append in pieces: false where its source failed
};

namespace {

// Room for a new document of this many shown bytes, and for typing after
// them; an eighth more for its index of line starts (lines of 75 bytes and
// more: bookmark exports run 100-300).
std::size_t roomWanted(qint64 size) { return std::size_t(size + TextSwap::kRoomToSpare + size / 8); }

LoadingText madeFor(const LoadingOrder& order, qint64 size) {
    std::optional<LoadingText> text = order.make(size + TextSwap::kRoomToSpare);
    if (!text)
        throw std::bad_alloc();
    return *std::move(text);
}

// Shown UTF-8 known to fit (LoadingText::appendFitting), let go of once in.
void appendHandedOn(LoadingText& text, QByteArray&& utf8) {
    text.appendFitting(utf8);
    utf8 = {};
}

// Bytes under a row, shown in place of the text.
MadeText replacing(const LoadingOrder& order, QByteArray&& bytes, int row) {
    MadeText made;
    const text::EncodingRow& encoding = text::encodingRow(row);
    if (text::isUtf8Row(row)) {
        // The bytes themselves where no line is too long to show whole:
        // looked for while Scintilla makes the room, which it writes whole.
        bool fits = false;
        base::runInParallel(2, [&](std::size_t share) {
            if (share == 0)
                fits = LoadingText::fits(bytes);
            else
                made.text = madeFor(order, bytes.size());
        });
        if (fits) {
            appendHandedOn(*made.text, std::move(bytes));
            return made;
        }
        made.text.reset();
    } else if (text::displaysInPieces(encoding)) {
        // The display text goes in as it is made: the bytes, the whole
        // display text and the document's copy of it are never held at once.
        text::DisplayMap map = text::toDisplayInPieces(
            bytes, encoding, [&](qint64 size) { made.text = madeFor(order, size); },
            [&](QByteArrayView piece) { made.text->append(piece); });
        if (made.text && made.text->shownAsLoaded()) {
            made.mapped.emplace(bytes, std::move(map));
            return made;
        }
        if (made.text && made.text->outOfRoom())
            throw std::bad_alloc();
        made.text.reset();
    }
    // A line too long to show whole, or a row read whole first: shown with
    // display breaks where they are needed.
    TextModel::Showing showing = TextModel::showingFor(bytes, row);
    bytes = {};
    made.text = madeFor(order, showing.utf8.size());
    appendHandedOn(*made.text, std::move(showing.utf8));
    made.mapped = std::move(showing.mapped);
    return made;
}

}  // namespace

// The shown text the making copies, where Scintilla keeps it.
struct TextSwap::Before {
    QByteArray shown;  // in place, unchanged until the swap
    qint64 column = 0;
    bool asSource = true;
};

// A text added after the shown one, as the making gets it.
struct TextSwap::Added {
    text::DisplayText shown;
    QByteArray source;
};

// Where an append's making puts the shown text it adds, on the making
// thread: a new document that continues the old text, which is swapped in
// (IntoNewDocument), or the shown document itself, put aside (IntoAside).
class AppendInto {
public:
    // Room for `size` shown bytes after the old text, told before they come;
    // throws std::bad_alloc where there is none.
    virtual void room(qint64 size) = 0;
    // Shown UTF-8 as LoadingText::append takes it (its lines looked at):
    // false, from then on, once a part was refused.
    virtual bool append(QByteArrayView utf8) = 0;
    // Shown UTF-8 known to fit (LoadingText::appendFitting).
    virtual void appendFitting(QByteArrayView utf8) = 0;
    // Whether a part was refused, and whether that was for want of memory
    // (else for a line too long to show whole).
    virtual bool refused() const = 0;
    virtual bool outOfRoom() const = 0;
    // What was appended goes: the text is to come again.
    virtual void takeBack() = 0;
    // The old shown text where it is, valid until the next call.
    virtual QByteArrayView oldText() const = 0;

protected:
    ~AppendInto() = default;
};

namespace {

// A new document holding the old shown text, with room for `added` shown
// bytes after it (on the making thread).
LoadingText continuing(const LoadingOrder& order, const QByteArray& before, qint64 added) {
    const qint64 size = before.size() + added;
    if (!base::roomFor(roomWanted(size)))
        throw std::bad_alloc();
    LoadingText text = madeFor(order, size);
    text.appendFitting(before);
    return text;
}

class IntoNewDocument final : public AppendInto {
public:
    IntoNewDocument(const LoadingOrder& order, const QByteArray& before) : m_order(order), m_before(before) {}
    void room(qint64 size) override {
        if (!m_text)
            m_text = continuing(m_order, m_before, size);
    }
    bool append(QByteArrayView utf8) override {
        room(utf8.size());
        return m_text->append(utf8);
    }
    void appendFitting(QByteArrayView utf8) override {
        room(utf8.size());
        m_text->appendFitting(utf8);
    }
    bool refused() const override { return m_text && !m_text->shownAsLoaded(); }
    bool outOfRoom() const override { return m_text && m_text->outOfRoom(); }
    void takeBack() override { m_text.reset(); }
    QByteArrayView oldText() const override { return m_before; }
    // The new document, the old text alone where nothing came.
    LoadingText take() {
        room(0);
        return *std::exchange(m_text, std::nullopt);
    }

private:
    const LoadingOrder& m_order;
    const QByteArray& m_before;
    std::optional<LoadingText> m_text;
};

// The lines a text adds to Scintilla's, where it follows a carriage return
// or not (`afterCr`, then whether it ends with one): each carriage return
// and each line feed that follows none ends a line, as Scintilla counts
// them. Found with memchr, which runs at memory speed, where counting byte
// by byte took 1 ms a MiB.
qint64 lineEnds(QByteArrayView text, bool& afterCr) {
    qint64 count = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* at = begin; at < end; ++at, ++count) {
        at = static_cast<const char*>(std::memchr(at, '\r', std::size_t(end - at)));
        if (!at)
            break;
    }
    for (const char* at = begin; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (!at)
            break;
        if (!(at == begin ? afterCr : at[-1] == '\r'))
            ++count;
    }
    if (!text.isEmpty())
        afterCr = text.back() == '\r';
    return count;
}

// Shown text goes into a document put aside this much at a time, a step on
// the user-interface thread: Scintilla copies it into room made before and
// finds its lines, a few milliseconds a step.
constexpr qint64 kStepBytes = qint64{4} << 20;

// The document put aside owned by the calling thread for a scope
// (DocumentAside::takeOver).
class Owning {
public:
    explicit Owning(DocumentAside& aside) : m_aside(aside) { m_aside.takeOver(); }
    ~Owning() { m_aside.handOver(); }
    Owning(const Owning&) = delete;
    Owning& operator=(const Owning&) = delete;

private:
    DocumentAside& m_aside;
};

// The end of a document put aside, which an append continues: found on the
// user-interface thread before the making takes the document over.
struct AsideEnd {
    qint64 length = 0;
    qint64 lineCount = 0;
    qint64 column = 0;     // the bytes of its last line
    bool afterCr = false;  // whether it ends with a carriage return
};

class IntoAside final : public AppendInto {
public:
    // The steps are handed to `here`, and the text for the next one is
    // taken while one runs there. Owns the document while it lives, but for
    // the steps: what the making needs of it (its length, its lines) is
    // counted here, never asked while a step runs.
    IntoAside(DocumentAside& aside, const platform::StepHere& here, const AsideEnd& end)
        : m_owning(aside),
          m_aside(aside),
          m_here(here),
          m_oldLength(end.length),
          m_length(end.length),
          m_oldLineCount(end.lineCount),
          m_lineCount(end.lineCount),
          m_oldAfterCr(end.afterCr),
          m_afterCr(end.afterCr),
          m_column(end.column),
          m_lines(end.column) {}
    // A step still under way reads what is kept here: it ends first. Its
    // failure is not told where one already is, which brought us here.
    ~IntoAside() {
        try {
            finish();
        } catch (...) {
            // The failure that ended the append is the one told.
        }
    }
    IntoAside(const IntoAside&) = delete;
    IntoAside& operator=(const IntoAside&) = delete;
    void room(qint64 size) override {
        finish();
        const qint64 wanted = TextSwap::roomAfter(m_oldLength, size);
        if (wanted <= m_room)
            return;
        m_aside.makeRoom(wanted);
        m_room = wanted;
    }
    bool append(QByteArrayView utf8) override {
        if (m_refused || !m_lines.fits(utf8)) {
            m_refused = true;
            return false;
        }
        m_waiting.append(utf8);
        if (m_waiting.size() >= kStepBytes)
            stepWaiting();
        return true;
    }
    void appendFitting(QByteArrayView utf8) override {
        room(utf8.size());
        handOn();
        for (qsizetype at = 0; at < utf8.size(); at += kStepBytes)
            step(utf8.sliced(at, std::min<qsizetype>(kStepBytes, utf8.size() - at)));
        finish();  // the steps read `utf8`
        m_lines.goOn(utf8);
    }
    bool refused() const override { return m_refused; }
    // A step without room throws.
    bool outOfRoom() const override { return false; }
    void takeBack() override {
        finish();
        m_waiting.resize(0);
        // From the end, a step at a time, the length asked there: a step
        // that failed may have left some of its text.
        bool more = true;
        while (more) {
            handOver([this, &more] {
                const qint64 length = m_aside.length();
                if (length > m_oldLength)
                    m_aside.removeFrom(std::max(m_oldLength, length - kStepBytes));
                more = m_aside.length() > m_oldLength;
            });
            finish();
        }
        m_length = m_oldLength;
        m_lineCount = m_oldLineCount;
        m_afterCr = m_oldAfterCr;
        m_refused = false;
        m_lines = LineFit(m_column);
    }
    // Once the steps are done (appendFitting() returned, or after handOn()).
    QByteArrayView oldText() const override { return m_aside.range(0, m_oldLength); }
    // What waits to go in goes, and is in on return.
    void handOn() {
        stepWaiting();
        finish();
    }

private:
    // What waits goes in with a step of its own, while the text for the
    // next one is taken.
    void stepWaiting() {
        if (m_waiting.isEmpty())
            return;
        step(m_waiting);
        // Its room serves the text for the next step.
        std::swap(m_waiting, m_handedOn);
        m_waiting.resize(0);
    }
    // Hands `utf8` to a step of its own, once the one before has ended; it
    // is to live until the next step, or finish().
    void step(QByteArrayView utf8) {
        // More than the room told (a file that grew while it was read): the
        // room grows here, not in the step.
        room(m_length - m_oldLength + utf8.size());
        // Scintilla's index of line starts grows as a step's lines go in, by
        // a third of itself or more at a time, and one it cannot grow leaves
        // the document broken (every later change ignored): a step whose
        // lines could want a larger index than can be had is refused before
        // it goes in.
        bool afterCr = m_afterCr;
        const qint64 lines = m_lineCount + lineEnds(utf8, afterCr);
        if (!base::roomFor(std::size_t(lines * kIndexBytesALine)))
            throw std::bad_alloc();
        handOver([this, utf8] { m_aside.append(utf8); });
        m_length += utf8.size();
        m_lineCount = lines;
        m_afterCr = afterCr;
    }
    // Hands `change` to the user-interface thread with the document, which
    // comes back once the step has ended (finish()).
    void handOver(std::function<void()> change) {
        m_step = [this, change = std::move(change)] {
            const Owning owning(m_aside);
            change();
        };
        m_underWay = true;
        m_aside.handOver();
        m_here.handOver(m_step);
    }
    // Returns once the step under way has ended, its failure thrown here.
    void finish() {
        if (!std::exchange(m_underWay, false))
            return;
        const auto back = qScopeGuard([this] { m_aside.takeOver(); });
        m_here.waitForStep();
    }
    // The bytes a line start takes in an index grown by a third: eight a
    // line start in a large document, rounded up.
    static constexpr qint64 kIndexBytesALine = 12;

    const Owning m_owning;  // first: handed over last
    DocumentAside& m_aside;
    const platform::StepHere& m_here;
    const qint64 m_oldLength;
    qint64 m_length;  // the document's, as the steps handed on leave it
    const qint64 m_oldLineCount;
    qint64 m_lineCount;  // its lines, likewise
    const bool m_oldAfterCr;
    bool m_afterCr;  // whether it ends with a carriage return
    const qint64 m_column;
    LineFit m_lines;
    qint64 m_room = 0;
    bool m_refused = false;
    QByteArray m_waiting;   // taken, to go in with the next step
    QByteArray m_handedOn;  // going in with the step under way
    std::function<void()> m_step;
    bool m_underWay = false;  // a step was handed over and has not ended yet
};

// The appended text, given whole, after the old shown text (on the making
// thread).
MadeText appending(AppendInto& into, qint64 column, bool asSource, text::DisplayText&& added, QByteArray&& source) {
    TextModel::Appending appending = TextModel::appendingTo(asSource, added, source, column);
    added = {};
    source = {};
    MadeText made;
    into.room(appending.utf8.size());
    made.added = appending.utf8.size();
    made.piece = std::move(appending.piece);
    into.appendFitting(appending.utf8);
    appending.utf8 = {};  // let go of once in
    if (asSource && made.piece)
        made.oldAsBytes = base::copyOf(into.oldText());
    return made;
}

using Fill = std::function<bool(const TextSwap::Room&, const TextSwap::Append&)>;

// The text `fill` hands on, gathered whole.
bool readWhole(const Fill& fill, QByteArray& bytes) {
    return fill([&](qint64 size) { bytes.reserve(size); }, [&](QByteArrayView piece) { bytes.append(piece); });
}

// How the pieces of a text went into where a making puts them.
enum class AsItCame { Loaded, Failed, LineTooLong };

// Puts the pieces `fill` hands on into `into` as they come, never held
// whole, their shown bytes counted in `added`: Loaded; Failed, where `fill`
// failed; LineTooLong, where a line is too long to show whole (the caller
// makes the text again, whole, with display breaks). Either of the last two
// takes back what went in. No room throws std::bad_alloc.
AsItCame putAsItComes(AppendInto& into, const Fill& fill, qint64& added) {
    const bool read = fill([&](qint64 size) { into.room(size); },
                           [&](QByteArrayView piece) {
                               if (into.append(piece))
                                   added += piece.size();
                           });
    if (!read) {
        into.takeBack();
        return AsItCame::Failed;
    }
    if (into.outOfRoom())
        throw std::bad_alloc();
    if (!into.refused())
        return AsItCame::Loaded;
    into.takeBack();
    return AsItCame::LineTooLong;
}

// The text `fill` hands on in pieces (TextSwap::appendInPieces), after the
// old shown text, which ends in a last line of `column` bytes and is its
// own bytes or not (`asSource`), under the label `row`.
MadeText appendingInPieces(AppendInto& into, const Fill& fill, qint64 column, bool asSource, int row) {
    if (asSource && text::isUtf8Row(row)) {
        // UTF-8 shown as it is: the pieces go in as they come.
        MadeText made;
        switch (putAsItComes(into, fill, made.added)) {
        case AsItCame::Loaded:
            return made;
        case AsItCame::Failed:
            return MadeText{.read = false};
        case AsItCame::LineTooLong:
            break;
        }
        QByteArray bytes;
        if (!readWhole(fill, bytes))
            return MadeText{.read = false};
        text::DisplayText shown{bytes, text::DisplayMap::identity(bytes.size())};
        return appending(into, column, true, std::move(shown), std::move(bytes));
    }
    QByteArray bytes;
    if (!readWhole(fill, bytes))
        return MadeText{.read = false};
    text::DisplayText shown = text::toDisplay(bytes, row);
    return appending(into, column, asSource, std::move(shown), std::move(bytes));
}

}  // namespace

void TextSwap::refuseWhileLent() const {
    if (isLent())
        throw std::logic_error("the text area's text is lent");
}

TextSwap::Loan::Loan(TextView& view, TextSwap& swap)
    : m_view(&view), m_swap(&swap), m_bytes(view.bytesInPlace()), m_label(view.label()) {
    ++swap.m_lent;
}

TextSwap::Loan::Loan(Loan&& other) noexcept
    : m_view(std::exchange(other.m_view, nullptr)),
      m_swap(other.m_swap),
      m_bytes(std::move(other.m_bytes)),
      m_label(other.m_label) {}

TextSwap::Loan::~Loan() {
    if (m_view)
        m_swap->loanReturned();
}

TextSwap::Loan TextSwap::lend() { return Loan(m_view, *this); }

void TextSwap::loanReturned() {
    if (--m_lent > 0 || !std::exchange(m_view.m_showAgainWhenReturned, false))
        return;
    QMetaObject::invokeMethod(
        &m_view, [this] { m_view.showBytesAgain(); }, Qt::QueuedConnection);
}

bool TextSwap::inShownText(const QByteArray& bytes) const {
    if (bytes.isEmpty())
        return false;
    // Either side of Scintilla's gap, read where they are: neither read
    // moves the gap.
    const qint64 length = m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 gap = m_view.SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION);
    const auto within = [&bytes](const char* from, qint64 size) {
        return from && bytes.constData() >= from && bytes.constData() <= from + size;
    };
    return within(m_view.shownPointer(0, gap), gap) || within(m_view.shownPointer(gap, length - gap), length - gap);
}

MadeText TextSwap::makeNew(const std::function<MadeText(const LoadingOrder&)>& making) {
    const LoadingOrder order;
    std::optional<MadeText> made;
    whileLent([&] {
        if (makingPause)
            makingPause();
        made = making(order);
    });
    return *std::move(made);
}

void TextSwap::readAside(const std::function<void(const QByteArray& bytes)>& work) {
    const QByteArray bytes = m_view.bytesInPlace();  // unchanged while lent
    whileLent([&] { work(bytes); });
}

void TextSwap::whileLent(const std::function<void()>& work) {
    whileLent([&work](const platform::StepHere&) { work(); });
}

void TextSwap::whileLent(const std::function<void(const platform::StepHere& here)>& work) {
    // The work reads what is shown, and only one new text comes at a time.
    refuseWhileLent();
    const Loan loan = lend();
    platform::runWhileAnswering(m_view, work);
}

void TextSwap::setLabel(int row) { replaceBy(m_view.bytesInPlace(), row); }

void TextSwap::replaceBy(QByteArray bytes, int row) {
    refuseWhileLent();
    // The area's own bytes under another label (a relabelling): shown again
    // as they were should the new text fail.
    const bool own = m_view.m_model.shownAsSource()
                         ? inShownText(bytes)
                         : !bytes.isEmpty() && bytes.constData() == m_view.bytesInPlace().constData();
    if (!own && m_view.m_model.shownAsSource())
        replaceBeside(std::move(bytes), row);
    else
        replaceAfterShownGoes(std::move(bytes), row, own);
}

void TextSwap::replaceBeside(QByteArray&& bytes, int row) {
    // The shown text is the bytes themselves: it stays, shown and readable,
    // until the new text is in, and a new text that fails leaves it as it
    // was. It goes after the swap, where freeing it holds nobody up.
    const auto handedOn = qScopeGuard([&] {
        if (!bytes.isNull())
            m_lettingGo.anything([gone = std::exchange(bytes, {})] {});
    });
    const std::size_t wanted = roomWanted(bytes.size());
    if (!base::roomFor(wanted))
        throw std::bad_alloc();
    MadeText made = makeNew([&](const LoadingOrder& order) { return replacing(order, std::exchange(bytes, {}), row); });
    showMade(std::move(made), false, row);
}

void TextSwap::replaceAfterShownGoes(QByteArray bytes, int row, bool own) {
    // Where Scintilla keeps them, they go with the old text: copied apart
    // on the making thread first.
    const bool inOldText = own && m_view.m_model.shownAsSource();
    const int oldRow = m_view.label();
    // The old shown text goes first, its bytes kept apart from it until the
    // new text is in: Scintilla writes a new document's room whole as it
    // makes it, and the old document held beside a relabelling's display
    // text, its map and the new document would add a whole text to its
    // peak. A room that the old shown text's going does not make up is
    // refused before it goes.
    const std::size_t wanted = roomWanted(bytes.size());
    if (!base::roomFor(std::size_t(
            std::max<qint64>(qint64(wanted) - m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), 1))) ||
        (inOldText && !base::roomFor(std::size_t(bytes.size()))))
        throw std::bad_alloc();
    // Its pixels stay until the new text is in; a reader is told the area
    // is busy meanwhile.
    m_view.viewport()->setUpdatesEnabled(false);
    const auto shown = qScopeGuard([this] {
        m_view.setReplacing(false);
        m_view.viewport()->setUpdatesEnabled(true);
    });
    OldText old = letOldGo();
    // The area's own bytes, once the new text holds what it needs of them,
    // go where freeing them holds nobody up.
    const auto handedOn = qScopeGuard([&] {
        if (!bytes.isNull())
            m_lettingGo.anything([gone = std::exchange(bytes, {})] {});
    });
    std::optional<MadeText> made;
    try {
        made = makeNew([&](const LoadingOrder& order) {
            std::optional<QByteArray> copied;
            if (inOldText) {
                copied = base::copyOf(bytes);
                bytes = *copied;
            }
            // The old shown text's room goes before the new one is made: the
            // two are never held at once.
            old.letShownGoHere(order, copied);
            if (!base::roomFor(wanted))
                throw std::bad_alloc();
            return replacing(order, own ? QByteArray(bytes) : std::exchange(bytes, {}), row);
        });
    } catch (...) {
        if (old.isHeld()) {
            // Failed before the old text went: it comes back whole.
            old.takeBack(oldRow);
            m_view.tellAccessibleInserted(0, m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
            if (inOldText)
                bytes = {};  // a view of it, no copy
        } else {
            old.bytesBack(oldRow);
            showKeptBytes();
        }
        throw;
    }
    showMade(*std::move(made), false, row);
}

bool TextSwap::replaceInPieces(const std::function<bool(const QByteArray& bytes, const Room&, const Append&)>& make) {
    refuseWhileLent();
    const int row = m_view.label();
    const QByteArray bytes = m_view.bytesInPlace();  // unchanged while lent
    const Fill fill = [&](const Room& room, const Append& append) { return make(bytes, room, append); };
    if (!m_view.m_model.showsLoaded()) {
        QByteArray made;
        bool read = false;
        whileLent([&] { read = readWhole(fill, made); });
        if (!read)
            return false;
        setBytes(std::move(made), row);
        return true;
    }
    // The pieces go into the new document as they come, beside the old
    // text, which stays shown until the new one is in.
    MadeText made = makeNew([&](const LoadingOrder& order) {
        const QByteArray none;
        IntoNewDocument into(order, none);
        MadeText made;
        switch (putAsItComes(into, fill, made.added)) {
        case AsItCame::Loaded:
            made.text = into.take();
            return made;
        case AsItCame::Failed:
            return MadeText{.read = false};
        case AsItCame::LineTooLong:
            break;
        }
        // The new text again, whole, for display breaks.
        QByteArray all;
        if (!readWhole(fill, all))
            return MadeText{.read = false};
        return replacing(order, std::move(all), row);
    });
    if (!made.read)
        return false;
    showMade(std::move(made), false, row);
    return true;
}

void TextSwap::remakeFromBytes() {
    refuseWhileLent();
    // Made beside the shown text, which goes only once the new one is in:
    // where there is no room for it, nothing changes.
    const QByteArray bytes = m_view.bytesInPlace();
    const int row = m_view.label();
    const bool inShown = m_view.m_model.shownAsSource();
    MadeText made = makeNew([&](const LoadingOrder& order) {
        return replacing(order, inShown ? base::copyOf(bytes) : QByteArray(bytes), row);
    });
    showMade(std::move(made), false, row);
}

void TextSwap::showKeptBytes() {
    // What the area shows stands for none of its bytes until they are
    // shown again.
    m_view.m_editFailed = true;
    m_view.m_bytesUnshown = true;
    try {
        remakeFromBytes();
    } catch (...) {
        // The command that failed tells its own failure; the bytes stay as
        // the document (what is saved and counted), and are shown again at
        // the next edit or before the next append.
        m_view.m_showAgainAtEdit = true;
        emit m_view.TextChange();
    }
}

void TextSwap::showBytesFirst() {
    if (m_view.m_editFailed)
        remakeFromBytes();
}

TextSwap::OldText TextSwap::letOldGo() {
    // The old text as told to a reader goes with it, and the area is busy
    // until the new one is in.
    m_view.tellAccessibleRemoving(0, m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    m_view.setReplacing(true);
    const QuietNotices quiet(m_view);
    return startEmpty();
}

std::optional<LoadingOrder> TextSwap::orderLoading(qint64 size) const {
    if (!m_view.showsLoaded())
        return std::nullopt;
    // Room for the text and for typing after it, as every new text has.
    return LoadingOrder(std::max<qint64>(size, 0) + kRoomToSpare);
}

bool TextSwap::showLoaded(LoadingText&& loaded) {
    refuseWhileLent();
    LoadingText taken = std::move(loaded);  // its document freed on return unless shown
    if (!taken.shownAsLoaded())
        return false;
    MadeText made;
    made.text = std::move(taken);
    showMade(std::move(made), false, m_view.label());
    if (!text::isUtf8Row(m_view.label()))
        setLabel(m_view.label());  // relabelled meanwhile: shown as the label reads it
    return true;
}

void TextSwap::appendBytes(const QByteArray& bytes) {
    appendAdded([bytes = QByteArray(bytes), row = m_view.label()]() mutable {
        text::DisplayText shown = text::toDisplay(bytes, row);
        return Added{std::move(shown), std::exchange(bytes, {})};
    });
}

void TextSwap::appendText(QByteArray utf8) {
    appendAdded([this, utf8 = std::move(utf8)]() mutable {
        const QByteArray shown = m_view.m_model.shownForUtf8(std::exchange(utf8, {}));
        MappedPiece piece = m_view.m_model.pieceFor(shown);
        return Added{{shown, std::move(piece.map)}, std::move(piece.source)};
    });
}

namespace {

// The bytes of characters as UTF-8, counted in shares at once: a pair of
// surrogates is four, a lone one three (U+FFFD). Room is made with this.
qint64 utf8Size(QStringView characters) {
    const std::size_t shares = characters.size() >= base::kPageSharesFrom ? base::parallelShares() : 1;
    std::vector<qint64> counts(shares);
    base::runInParallel(shares, [&](std::size_t share) {
        const qsizetype from = characters.size() * qsizetype(share) / qsizetype(shares);
        const qsizetype to = characters.size() * qsizetype(share + 1) / qsizetype(shares);
        qint64 count = 0;
        for (qsizetype at = from; at < to; ++at) {
            const char16_t unit = characters[at].unicode();
            if (unit < 0x80)
                count += 1;
            else if (unit < 0x800)
                count += 2;
            else if (QChar::isHighSurrogate(unit) && at + 1 < characters.size() &&
                     QChar::isLowSurrogate(characters[at + 1].unicode()))
                count += 4;
            else if (!(QChar::isLowSurrogate(unit) && at > 0 && QChar::isHighSurrogate(characters[at - 1].unicode())))
                count += 3;
        }
        counts[share] = count;
    });
    qint64 size = 0;
    for (const qint64 count : counts)
        size += count;
    return size;
}

// Characters converted to UTF-8 this many at a time.
constexpr qsizetype kCharactersAPiece = qsizetype{1} << 20;

}  // namespace

void TextSwap::appendCharacters(const QString& characters) {
    // Other labels write characters through their converter, whole.
    if (!text::isUtf8Row(m_view.label())) {
        appendText(characters.toUtf8());
        return;
    }
    // UTF-8 writes every character as its UTF-8, made in pieces as they go
    // in: the characters, their whole UTF-8 and the new document are never
    // held at once.
    appendInPieces([characters](const Room& room, const Append& append) {
        room(utf8Size(characters));
        for (qsizetype at = 0; at < characters.size();) {
            qsizetype length = std::min(kCharactersAPiece, characters.size() - at);
            if (at + length < characters.size() && characters.at(at + length - 1).isHighSurrogate())
                --length;  // a pair kept whole
            append(QStringView(characters).sliced(at, length).toUtf8());
            at += length;
        }
        return true;
    });
}

void TextSwap::appendAdded(const std::function<Added()>& added) {
    refuseWhileLent();
    showBytesFirst();
    const Before before = beforeAppending();
    const auto making = [&](AppendInto& into) {
        Added text = added();
        return appending(into, before.column, before.asSource, std::move(text.shown), std::move(text.source));
    };
    if (!m_view.m_model.onlyAppendsDone()) {
        appendAside(before, making);
        return;
    }
    MadeText made = makeNew([&](const LoadingOrder& order) {
        IntoNewDocument into(order, before.shown);
        MadeText made = making(into);
        made.text = into.take();
        return made;
    });
    showMade(std::move(made), true, m_view.label());
}

TextSwap::Before TextSwap::beforeAppending() {
    // In one piece, so that nothing the area reads meanwhile moves
    // Scintilla's gap under the making.
    return {m_view.shownInPlace(), m_view.lastLineLength(), m_view.m_model.shownAsSource()};
}

bool TextSwap::appendInPieces(const std::function<bool(const Room&, const Append&)>& fill) {
    refuseWhileLent();
    showBytesFirst();
    const Before before = beforeAppending();
    const int row = m_view.label();
    const auto making = [&](AppendInto& into) {
        return appendingInPieces(into, fill, before.column, before.asSource, row);
    };
    if (!m_view.m_model.onlyAppendsDone())
        return appendAside(before, making);
    MadeText made = makeNew([&](const LoadingOrder& order) {
        IntoNewDocument into(order, before.shown);
        MadeText made = making(into);
        if (made.read)
            made.text = into.take();
        return made;
    });
    if (!made.read)
        return false;
    showMade(std::move(made), true, m_view.label());
    return true;
}

struct TextSwap::Kept {
    qint64 anchor = 0;
    qint64 caret = 0;
    long firstLine = 0;
    long xOffset = 0;
    std::vector<std::pair<qint64, qint64>> marks;
};

TextSwap::Kept TextSwap::keep() {
    return {m_view.SendScintilla(QsciScintillaBase::SCI_GETANCHOR),
            m_view.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS),
            m_view.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                 m_view.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)),
            m_view.SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), m_view.markedRanges()};
}

void TextSwap::putBack(const Kept& kept) {
    m_view.placeSelection(kept.anchor, kept.caret);
    m_view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                         m_view.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, kept.firstLine));
    m_view.SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, kept.xOffset);
}

TextSwap::WrapHeld::WrapHeld(TextView& view) : m_view(view), m_wrap(view.wrapMode()) {
    view.setWrapMode(QsciScintilla::WrapNone);
}

void TextSwap::WrapHeld::restore() {
    if (std::exchange(m_held, false))
        m_view.setWrapMode(m_wrap);
}

ScintillaDocument TextSwap::swapIn(ScintillaDocument document) {
    const QuietNotices quiet(m_view);
    m_view.m_loading = true;
    const auto loaded = qScopeGuard([this] { m_view.m_loading = false; });
    return adoptDocument(std::move(document));
}

void TextSwap::showMade(MadeText&& made, bool append, int row) {
    const bool told = QAccessible::isActive();
    const qint64 oldLength = m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const qint64 from = append ? oldLength : 0;
    Kept kept;
    if (append)
        kept = keep();
    else if (told)
        m_view.tellAccessibleRemoving(0, oldLength);
    WrapHeld wrapHeld(m_view);
    {
        // The old text goes where freeing it holds nobody up.
        const OldText old(*this, swapIn(made.text->takeDocument(m_view)), oldLength,
                          append ? TextModel::LeftBehind() : m_view.m_model.documentReplaced());
        const QuietNotices quiet(m_view);
        m_view.m_loading = true;
        const auto loaded = qScopeGuard([this] { m_view.m_loading = false; });
        if (!append) {
            // What is shown is the bytes again, whatever an edit not
            // followed or a failed replacement left.
            m_view.m_editFailed = false;
            m_view.m_showAgainAtEdit = false;
            m_view.m_bytesUnshown = false;
            m_view.m_units.clear();
            m_view.m_model.replaced(std::move(made.mapped), row);
        } else {
            // The appends before this one are undone and redone by the area
            // itself, from markers: the new document gets them again.
            for (std::size_t k = 0; k < m_view.m_model.appendsDone(); ++k)
                m_view.SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
            if (made.oldAsBytes)
                m_view.m_model.mapAs(*made.oldAsBytes);
            m_view.m_units.inserting(from, made.added);
            m_view.m_model.appended(from, made.added, std::move(made.piece));
            m_view.SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
            m_view.restoreMarks(kept.marks);
        }
    }
    wrapHeld.restore();
    m_view.setReplacing(false);
    if (append)
        putBack(kept);
    if (told)
        m_view.tellAccessibleInserted(from, m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) - from);
    emit m_view.TextChange();
}

// The shown document put aside for an append, the view showing an empty
// document in its place meanwhile and the area busy, as while a replacement
// is made (a copy of the old text to show would cost as much time and room
// as the text before the append); made and destroyed on the user-interface
// thread.
class TextSwap::Aside {
public:
    // The hidden view that holds the document is made before the document
    // leaves the view: where it cannot be had (std::bad_alloc), or cannot
    // take the document, the view shows it as before.
    Aside(TextSwap& swap, const Kept& kept, qint64 oldLength)
        : m_swap(swap), m_kept(kept), m_oldLength(oldLength), m_aside(std::in_place), m_wrapHeld(swap.m_view) {
        m_document = swap.swapIn(swap.newDocument());
        try {
            m_aside->hold(m_document);
        } catch (...) {
            comeBack();
            throw;
        }
        swap.m_view.setReplacing(true);
    }
    // Back as it was where the append did not come in: what went in before a
    // failure goes, here, where the append did not take it back itself.
    ~Aside() {
        if (m_document) {
            if (m_aside->length() > m_oldLength)
                m_aside->removeFrom(m_oldLength);
            comeBack();
        }
        shown();
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    DocumentAside& document() { return *m_aside; }
    // Shown again, with what was appended, its lines not wrapped until the
    // area has followed the append (shown()).
    void comeBack() {
        m_aside.reset();
        m_swap.swapIn(std::move(m_document)).reset();
    }
    // Wrapped again, with what the user had of it, the area no longer busy.
    void shown() {
        if (std::exchange(m_shown, true))
            return;
        m_wrapHeld.restore();
        m_swap.putBack(m_kept);
        m_swap.m_view.setReplacing(false);
    }

private:
    TextSwap& m_swap;
    const Kept& m_kept;  // the append's, which outlives this
    const qint64 m_oldLength;
    std::optional<DocumentAside> m_aside;
    WrapHeld m_wrapHeld;
    bool m_shown = false;
    ScintillaDocument m_document;  // until it comes back
};

bool TextSwap::appendAside(const Before& before, const std::function<MadeText(AppendInto& into)>& making) {
    const qint64 oldLength = before.shown.size();
    const Kept kept = keep();
    // The pixels stay until the append is in, as a replacement's do.
    m_view.viewport()->setUpdatesEnabled(false);
    const auto shown = qScopeGuard([this] { m_view.viewport()->setUpdatesEnabled(true); });
    Aside aside(*this, kept, oldLength);
    const AsideEnd end{oldLength, aside.document().lineCount(), before.column, before.shown.endsWith('\r')};
    MadeText made;
    {
        // The making owns the document while it runs, but for its steps.
        aside.document().handOver();
        const auto back = qScopeGuard([&] { aside.document().takeOver(); });
        whileLent([&](const platform::StepHere& here) {
            if (makingPause)
                makingPause();
            IntoAside into(aside.document(), here, end);
            made = making(into);
            if (made.read)
                into.handOn();
        });
    }
    if (!made.read)
        return false;
    aside.comeBack();
    // One step of Scintilla's undo history, apart from the user's typing
    // before and after it: a marker, without a copy of the text, which the
    // area undoes and redoes from the model's History.
    m_view.SendScintilla(QsciScintillaBase::SCI_ADDUNDOACTION, 0UL, 0L);
    if (made.oldAsBytes)
        m_view.m_model.mapAs(*made.oldAsBytes);
    // Scintilla told nothing of this change: the reader's units follow here.
    m_view.m_units.inserting(oldLength, made.added);
    m_view.m_model.appended(oldLength, made.added, std::move(made.piece));
    aside.shown();
    m_view.tellAccessibleInserted(oldLength, made.added);
    emit m_view.TextChange();
    return true;
}

ScintillaDocument TextSwap::newDocument() {
    // A document that keeps no style per byte: the whole text is shown in one
    // style, and a style buffer would cost as much memory as the text.
    return {reinterpret_cast<void*>(m_view.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                                         long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE))),
            m_view};
}

ScintillaDocument TextSwap::adoptDocument(ScintillaDocument document) {
    // The old document stays until the caller lets it go: freeing a large
    // one takes a while, which is not to be spent here.
    void* const shown = reinterpret_cast<void*>(m_view.SendScintilla(QsciScintillaBase::SCI_GETDOCPOINTER));
    m_view.SendScintilla(QsciScintillaBase::SCI_ADDREFDOCUMENT, 0UL, shown);
    ScintillaDocument old(shown, m_view);
    // What Scintilla keeps with the document rather than the view goes over
    // to the new one.
    const long eolMode = m_view.SendScintilla(QsciScintillaBase::SCI_GETEOLMODE);
    const long tabWidth = m_view.SendScintilla(QsciScintillaBase::SCI_GETTABWIDTH);
    const long indent = m_view.SendScintilla(QsciScintillaBase::SCI_GETINDENT);
    const long useTabs = m_view.SendScintilla(QsciScintillaBase::SCI_GETUSETABS);
    const bool readOnly = m_view.isReadOnly();
    // The new document's own reference goes over to the view.
    m_view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.get());
    document.reset();
    m_view.m_moves.documentChanged();
    m_view.SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    m_view.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    m_view.SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH, static_cast<unsigned long>(tabWidth));
    m_view.SendScintilla(QsciScintillaBase::SCI_SETINDENT, static_cast<unsigned long>(indent));
    m_view.SendScintilla(QsciScintillaBase::SCI_SETUSETABS, static_cast<unsigned long>(useTabs));
    m_view.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    m_view.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    // Shown from its start, as a text set whole is.
    m_view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
    return old;
}

TextSwap::OldText TextSwap::startEmpty() {
    const qint64 length = m_view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    ScintillaDocument old = adoptDocument(newDocument());
    // What the area kept of the old text goes with it.
    m_view.m_units.clear();
    return OldText(*this, std::move(old), length, m_view.m_model.startEmpty());
}

TextSwap::OldText::OldText(TextSwap& swap, ScintillaDocument document, qint64 length, TextModel::LeftBehind model)
    : m_swap(&swap), m_document(std::move(document)), m_length(length), m_model(std::move(model)) {}

TextSwap::OldText::OldText(OldText&& other) noexcept
    : m_swap(std::exchange(other.m_swap, nullptr)),
      m_document(std::move(other.m_document)),
      m_length(other.m_length),
      m_model(std::move(other.m_model)) {}

namespace {

// A text this small is freed at once, where it is let go of: handing it on
// would cost more than freeing it.
constexpr qint64 kLetGoAtOnceBelow = qint64{1} << 20;

}  // namespace

TextSwap::OldText::~OldText() {
    if (!m_swap)
        return;
    if (m_length < kLetGoAtOnceBelow)
        m_document.reset();
    else
        m_swap->m_lettingGo.document(std::move(m_document));
    // Bytes kept beyond a shown text let go of before go where it would.
    const qint64 kept = m_model.mapped ? qint64(m_model.mapped->source().size()) : 0;
    if (std::max(m_length, kept) < kLetGoAtOnceBelow)
        return;
    try {
        m_swap->m_lettingGo.anything([model = std::make_shared<TextModel::LeftBehind>(std::move(m_model))] {});
    } catch (const std::bad_alloc&) {
        // No room to hand it on: it goes here, with this.
    }
}

ScintillaDocument TextSwap::OldText::takeDocument() {
    m_swap = nullptr;
    m_model = {};
    return std::move(m_document);
}

void TextSwap::OldText::takeBack(int row) {
    if (!isHeld())
        return;
    TextSwap& swap = *std::exchange(m_swap, nullptr);
    TextView& view = swap.m_view;
    const QuietNotices quiet(view);
    view.m_loading = true;
    const auto loaded = qScopeGuard([&view] { view.m_loading = false; });
    // The empty document shown meanwhile goes at once: it holds nothing.
    swap.adoptDocument(std::move(m_document)).reset();
    view.m_units.clear();
    view.m_model.takeBack(std::move(m_model), row);
}

void TextSwap::OldText::letShownGoHere(const LoadingOrder& order, const std::optional<QByteArray>& shownBytes) {
    if (!isHeld())
        return;
    // Made before anything goes, so that a failure leaves it whole.
    if (shownBytes)
        m_model.mapped.emplace(*shownBytes, text::DisplayMap::identity(shownBytes->size()));
    order.release(std::move(m_document));
    // Its undo history was Scintilla's document's, gone with it.
    m_model.history = {};
}

void TextSwap::OldText::bytesBack(int row) {
    if (!m_swap || m_document)
        return;
    std::exchange(m_swap, nullptr)->m_view.m_model.takeBack(std::move(m_model), row);
}

void TextSwap::startShowing() { startEmpty().takeDocument().reset(); }

qint64 TextSwap::roomAfter(qint64 oldLength, qint64 size) {
    // The room for the text that comes is made once, with room to spare:
    // whenever an insertion or reading the text in place
    // (SCI_GETCHARACTERPOINTER adds a terminator) finds no room left,
    // Scintilla moves the whole text into a larger block first.
    //
    // Scintilla counts a larger room, and a larger index of line starts as
    // the text goes in, as made before it takes their blocks, so that a
    // block it cannot have leaves the document broken (the next read of
    // the text fails, or every later change is ignored). A room that cannot
    // be had now, with an eighth more for the line index (lines of 75 bytes
    // and more: bookmark exports run 100-300), is refused before Scintilla
    // is asked: the text as it was. The room grows by moving the text into
    // a new block before the old one goes.
    const qint64 wanted = oldLength + size + kRoomToSpare;
    if (!base::roomFor(std::size_t(wanted + size / 8)))
        throw std::bad_alloc();
    return wanted;
}

}  // namespace editor
