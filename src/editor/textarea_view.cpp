// The text area's view as a whole: made and configured, its focus, its
// wrapping and scroll bar, its look, and the Edit commands that are
// Scintilla's own within an edit of the area's.

#include "editor/textarea_view.h"

#include "editor/textarea_accessible.h"
#include "platform/controls/design.h"
#include "platform/controls/events.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

namespace editor {

namespace {

// Queried before QScintilla's own factory, which only answers for its base
// class name further up the class chain. While no assistive technology
// listens, the area is a plain accessible widget.
QAccessibleInterface* areaInterface(const QString&, QObject* object) {
    auto* area = qobject_cast<TextView*>(object);
    if (!area)
        return nullptr;
    if (!QAccessible::isActive()) {
        // Under the name of the text area it shows.
        const QWidget* textArea = area->parentWidget();
        return new QAccessibleWidget(area, QAccessible::EditableText,
                                     textArea ? textArea->accessibleName() : QString());
    }
    return new TextAreaAccessible(area);
}

}  // namespace

TextView::TextView(QWidget* parent) : QsciScintilla(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(areaInterface), true);
    Q_UNUSED(factoryInstalled);
    QAccessible::installActivationObserver(this);
    // The document every Scintilla view starts with, empty: let go of here.
    m_swap.startShowing();
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    // A drag from elsewhere that Scintilla takes is taken as a copy, its
    // source keeping its text. Scintilla's own drag, which it makes as the
    // view while the viewport takes the drops, is left to it: one within the
    // text moves it.
    platform::takeDropsAsCopies(viewport());
    m_wrapping.catchTimer([this] { setWrapMode(WrapWord); });
    connect(this, &TextView::TextChange, this, [this] { m_wrapping.textChanged(); });
    SendScintilla(SCI_SETHSCROLLBAR, 0UL);
    // No annotations are shown. While they may be, Scintilla lays out every
    // line an edit inserts there and then: undoing the removal of a large
    // text, or pasting one with Ctrl+V, held the window for as long as
    // wrapping all of it takes.
    setAnnotationDisplay(AnnotationHidden);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                onModified(position, type, text, length);
            });
    // An edit that passed the area's own by, in a text of 4 GiB or more,
    // where Scintilla's document is read-only outside them: refused before
    // anything changes.
    connect(this, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this, [this] {
        if (!m_readOnly)
            tellRefusedWide();
    });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (!(updated & SC_UPDATE_SELECTION))
            return;
        tellAccessibleCaret();
    });
    connect(this, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (m_keepCaretInView > 0) {
            --m_keepCaretInView;
            QTimer::singleShot(0, this, [this] { SendScintilla(SCI_SCROLLCARET); });
        }
    });
}

TextView::~TextView() { QAccessible::removeActivationObserver(this); }

void TextView::configure(const platform::DesignRow& row) {
    setReadOnly(row.readOnly);
    m_hideSelection = row.hideSelection;
    SendScintilla(SCI_HIDESELECTION, static_cast<unsigned long>(m_hideSelection && !hasFocus()));
    m_acceptTabs = row.acceptTabs;
    m_scrollBarAlways = row.scrollbarVertical;
    if (!m_scrollBarAlways)
        SendScintilla(SCI_SETVSCROLLBAR, 0UL);
    keepScrollBar();
}

void TextView::keepScrollBar() {
    if (m_scrollBarAlways)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

bool TextView::focusNextPrevChild(bool next) {
    // Scintilla's own keeps the focus, to type the Tab.
    return m_acceptTabs ? QsciScintilla::focusNextPrevChild(next) : QAbstractScrollArea::focusNextPrevChild(next);
}

void TextView::focusInEvent(QFocusEvent* event) {
    QsciScintilla::focusInEvent(event);
    if (m_hideSelection)
        SendScintilla(SCI_HIDESELECTION, 0UL);
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QsciScintilla::focusOutEvent(event);
    if (m_hideSelection)
        SendScintilla(SCI_HIDESELECTION, 1UL);
}

QByteArray TextView::bytes() const { return m_model.bytes(); }

qint64 TextView::byteLength() const { return m_model.byteLength(); }

void TextView::insertText(qint64 shownPosition, QStringView characters) {
    TextModel::Putting putting = m_model.puttingCharacters(characters);
    const QByteArray& shown = putting.shown;
    userEdit(
        [&] {
            if (!putting.piece.source.isNull())
                m_key->given = KeyEdits::Given{shown, putting.piece};
            SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(shownPosition), shown.constData());
        },
        {.changes = {{true, shownPosition, shown.size()}}});
}

QByteArray TextView::lineEnd() const {
    const long mode = const_cast<TextView*>(this)->SendScintilla(SCI_GETEOLMODE);
    return mode == SC_EOL_CRLF ? "\r\n" : mode == SC_EOL_CR ? "\r" : "\n";
}

QByteArray TextView::lineEndInUse() {
    // The first line that ends in a line end rather than a display break.
    const qint64 length = send(SCI_GETLENGTH);
    long mode = SC_EOL_LF;
    for (qint64 line = 0, lines = send(SCI_GETLINECOUNT); line + 1 < lines; ++line) {
        const qint64 end = send(SCI_GETLINEENDPOSITION, line);
        if (m_model.isBreak(end))
            continue;
        if (*shownPointer(end, 1) == '\r')
            mode = end + 1 < length && *shownPointer(end + 1, 1) == '\n' ? SC_EOL_CRLF : SC_EOL_CR;
        break;
    }
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(mode));
    return lineEnd();
}

void TextView::setWrapMode(WrapMode mode) {
    QsciScintilla::setWrapMode(mode);
    keepScrollBar();
    SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
}

void TextView::unwrappedFor(const std::function<void()>& command) {
    const long top = SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE));
    const long mode = SendScintilla(SCI_GETWRAPMODE);
    SendScintilla(SCI_SETWRAPMODE, long(SC_WRAP_NONE));
    command();
    SendScintilla(SCI_SETWRAPMODE, mode);
    keepScrollBar();
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, top));
    SendScintilla(SCI_SCROLLCARET);
    keepCaretInView();
}

void TextView::keepCaretInView() {
    // The rows in view are wrapped as they are painted, which can push the
    // caret out of view again: the next few paints bring it back.
    m_keepCaretInView = 3;
}

void TextView::showEnd() {
    // Not SCI_DOCUMENTEND: a caret moved by a command past the lines wrapped
    // so far has Scintilla wrap all the rest at once, seconds in a large text.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
    keepCaretInView();
}

qint64 TextView::shownPosition(qint64 byteOffset) const { return m_model.shownPosition(byteOffset); }

qint64 TextView::byteOffset(qint64 shownPosition) const { return m_model.byteOffset(shownPosition); }

void TextView::undo() {
    userEdit([this] { QsciScintilla::undo(); }, {.at = EditAt::Turn});
}

void TextView::redo() {
    userEdit([this] { QsciScintilla::redo(); }, {.at = EditAt::Turn});
}

void TextView::removeSelectedText() {
    userEdit([this] { QsciScintilla::removeSelectedText(); }, planReplacingSelections({}));
}

bool TextView::event(QEvent* event) {
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        m_mouse.end();
        m_held.forget();
    }
    // Scintilla claims every plain key before shortcuts see it, Escape
    // included; Escape belongs to the window (its cancel button).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->ignore();
            return true;
        }
    }
    return QsciScintilla::event(event);
}

void TextView::changeEvent(QEvent* event) {
    // The text's look follows the widget's font and palette, so the generic
    // appearance setters reach Scintilla's styles too.
    if (event->type() == QEvent::FontChange) {
        SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, QFontInfo(font()).family().toUtf8().constData());
        SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
                      long(QFontInfo(font()).pointSizeF() * int(SC_FONT_SIZE_MULTIPLIER)));
        SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, font().bold());
        SendScintilla(SCI_STYLECLEARALL);
    } else if (event->type() == QEvent::PaletteChange) {
        setPaper(palette().color(QPalette::Base));
        setColor(palette().color(QPalette::Text));
    } else if (event->type() == QEvent::EnabledChange) {
        // QScintilla recolours every style for the new state, and Scintilla
        // then lays out and wraps the whole text again: seconds of work in a
        // large text. A hidden area (the main text while a task runs) is
        // recoloured when it is shown, and not at all when its state has
        // come back by then.
        if (!isVisible()) {
            QsciScintillaBase::changeEvent(event);
            return;
        }
        m_coloursEnabled = isEnabled();
    }
    QsciScintilla::changeEvent(event);
}

void TextView::showEvent(QShowEvent* event) {
    if (m_coloursEnabled != isEnabled()) {
        m_coloursEnabled = isEnabled();
        QEvent changed(QEvent::EnabledChange);
        QsciScintilla::changeEvent(&changed);
    }
    QsciScintilla::showEvent(event);
}

}  // namespace editor
