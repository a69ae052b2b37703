#include "platform/controls/textarea.h"

#include "platform/controls/textarea_accessible.h"
#include "platform/core/mime_text.h"
#include "platform/guards.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The encoded bytes of inserted text and the map between the two, character
// by character, so the map matches what the area shows. The text comes in as
// the label shows it (shownFor); a character inserted otherwise, which the
// label cannot write, maps to the substitute it became.
struct Piece {
    QByteArray source;
    text::DisplayMap map;
};

Piece encodePiece(const QByteArray& shown, const text::EncodingRow& row, const QByteArray& document) {
    Piece piece;
    piece.source = text::Encoder(row, document).encode(text::fromUtf8(shown), &piece.map);
    return piece;
}

// Queried before QScintilla's own factory, which only answers for its base
// class name further up the class chain. While no assistive technology
// listens, the area is a plain accessible widget.
QAccessibleInterface* areaInterface(const QString&, QObject* object) {
    auto* area = qobject_cast<TextArea*>(object);
    if (!area)
        return nullptr;
    if (!QAccessible::isActive())
        return new QAccessibleWidget(area, QAccessible::EditableText);
    return new TextAreaAccessible(area);
}

// A whole-text change tells a listening reader this much of the old and the
// new text: more is never read out, and a whole large text sent along would
// hold the window for seconds.
constexpr qint64 kToldTextBytes = qint64{64} << 10;

// Holds Scintilla's notices after each change back for its lifetime.
class QuietNotices {
public:
    explicit QuietNotices(TextArea& area, long keep = 0)
        : m_area(area), m_mask(area.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)) {
        m_area.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_mask & keep));
    }
    ~QuietNotices() {
        m_area.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(m_mask));
    }
    QuietNotices(const QuietNotices&) = delete;
    QuietNotices& operator=(const QuietNotices&) = delete;

private:
    TextArea& m_area;
    long m_mask;
};

}  // namespace

TextArea::TextArea(QWidget* parent) : QsciScintilla(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(areaInterface), true);
    Q_UNUSED(factoryInstalled);
    QAccessible::installActivationObserver(this);
    // A document that keeps no style per byte: the whole text is shown in one
    // style, and a style buffer would cost as much memory as the text.
    const long eolMode = SendScintilla(SCI_GETEOLMODE);
    const long document = SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setWrapMode(WrapWord);
    SendScintilla(SCI_SETHSCROLLBAR, 0UL);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                onModified(position, type, text, length);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & SC_UPDATE_SELECTION)
            tellAccessibleCaret();
    });
    connect(this, &QsciScintillaBase::SCN_PAINTED, this, [this] {
        if (m_keepCaretInView > 0) {
            --m_keepCaretInView;
            QTimer::singleShot(0, this, [this] { SendScintilla(SCI_SCROLLCARET); });
        }
    });
}

TextArea::~TextArea() { QAccessible::removeActivationObserver(this); }

void TextArea::accessibilityActiveChanged(bool active) {
    if (!active && m_characterIndex) {
        SendScintilla(SCI_RELEASELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
        m_characterIndex = false;
    }
    m_caretOffsetTold = -1;
    // Dropped from the cache, the interface is made anew for the new state on
    // the next query.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
}

bool TextArea::characterIndexReady() const {
    if (!m_characterIndex) {
        auto* self = const_cast<TextArea*>(this);
        self->SendScintilla(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
        self->m_characterIndex = true;
    }
    return true;
}

qint64 TextArea::accessibleOffset(qint64 shownPosition) const {
    characterIndexReady();
    auto* self = const_cast<TextArea*>(this);
    const long line = self->SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(shownPosition));
    const long lineStart = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                               long(SC_LINECHARACTERINDEX_UTF16)) +
           self->SendScintilla(SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), long(shownPosition));
}

qint64 TextArea::shownAtAccessibleOffset(qint64 offset) const {
    characterIndexReady();
    auto* self = const_cast<TextArea*>(this);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    if (offset < 0)
        return length;
    const long line = self->SendScintilla(SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(offset),
                                          long(SC_LINECHARACTERINDEX_UTF16));
    const long lineOffset = self->SendScintilla(SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                                long(SC_LINECHARACTERINDEX_UTF16));
    const long lineStart = self->SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return std::min<qint64>(length, self->SendScintilla(SCI_POSITIONRELATIVECODEUNITS,
                                                        static_cast<unsigned long>(lineStart), offset - lineOffset));
}

QString TextArea::shownText(qint64 from, qint64 to) const {
    if (to <= from)
        return QString();
    const auto* data = reinterpret_cast<const char*>(const_cast<TextArea*>(this)->SendScintilla(
        SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
    return QString::fromUtf8(data, to - from);
}

void TextArea::replaceShown(qint64 from, qint64 to, const QByteArray& utf8) {
    userEdit([&] {
        SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), long(to));
        SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    });
}

bool TextArea::shownAsSource() const { return text::isUtf8Row(m_row); }

QByteArray TextArea::shown() const {
    auto* self = const_cast<TextArea*>(this);
    const auto length = self->SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(data, length);
}

QByteArray TextArea::bytes() const { return shownAsSource() ? shown() : m_source; }

QByteArray TextArea::bytesInPlace() const {
    if (!shownAsSource())
        return m_source;
    auto* self = const_cast<TextArea*>(this);
    const auto length = self->SendScintilla(SCI_GETLENGTH);
    return QByteArray::fromRawData(reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER)), length);
}

qint64 TextArea::byteLength() const {
    return shownAsSource() ? const_cast<TextArea*>(this)->SendScintilla(SCI_GETLENGTH) : m_source.size();
}

void TextArea::setBytes(const QByteArray& bytes, int row) {
    // The shown text in place (bytesInPlace()) is about to be cleared: it is
    // shown anew from a copy.
    const auto* buffer = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    if (!bytes.isEmpty() && bytes.constData() >= buffer && bytes.constData() <= buffer + SendScintilla(SCI_GETLENGTH)) {
        setBytes(QByteArray(bytes.constData(), bytes.size()), row);
        return;
    }
    if (text::isUtf8Row(row)) {
        display(bytes, true);
        m_source.clear();
        m_map = {};
    } else {
        text::DisplayText shownText = text::toDisplay(bytes, row);
        display(shownText.utf8, true);
        m_source = bytes;
        m_map = std::move(shownText.map);
    }
    m_row = row;
    emit TextChange();
}

void TextArea::appendBytes(const QByteArray& bytes) {
    if (!shownAsSource()) {
        text::DisplayText added = text::toDisplay(bytes, m_row);
        display(added.utf8, false);
        m_map.insert(m_map.shownLength(), added.map);
        m_source.append(bytes);
    } else {
        display(bytes, false);
    }
    emit TextChange();
}

QByteArray TextArea::shownFor(QStringView characters) const {
    if (shownAsSource())
        return characters.toUtf8();  // UTF-8 writes every character
    const text::EncodingRow& row = text::rowReading(text::encodingRow(m_row), m_source);
    return text::toDisplay(text::Encoder(row, m_source).encode(characters), row).utf8;
}

void TextArea::insertText(qint64 shownPosition, QStringView characters) {
    const QByteArray shown = shownFor(characters);
    SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(shownPosition), shown.constData());
}

void TextArea::appendText(QStringView characters) {
    const QByteArray shown = shownFor(characters);
    if (!shownAsSource()) {
        const Piece piece = encodePiece(shown, text::encodingRow(m_row), m_source);
        display(shown, false);
        m_map.insert(m_map.shownLength(), piece.map);
        m_source.append(piece.source);
    } else {
        display(shown, false);
    }
    emit TextChange();
}

void TextArea::setLabel(int row) { setBytes(bytesInPlace(), row); }

void TextArea::showEnd() {
    // Not SCI_DOCUMENTEND: a caret moved by a command past the lines wrapped
    // so far has Scintilla wrap all the rest at once, seconds in a large text.
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH)));
    // The lines in view are wrapped as they are painted, which can push the
    // end out of view again: the next few paints bring it back.
    m_keepCaretInView = 3;
}

qint64 TextArea::shownPosition(qint64 byteOffset) const {
    return shownAsSource() ? byteOffset : m_map.shownAt(byteOffset);
}

qint64 TextArea::byteOffset(qint64 shownPosition) const {
    return shownAsSource() ? shownPosition : m_map.sourceAt(shownPosition);
}

void TextArea::display(const QByteArray& utf8, bool replace) {
    const bool told = QAccessible::isActive();
    const qint64 oldLength = SendScintilla(SCI_GETLENGTH);
    if (told && replace)
        tellAccessibleRemoving(0, oldLength);
    // Wrapping a large text line by line as it arrives takes seconds; turned
    // on afterwards, Scintilla wraps the lines in view first.
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    // Read-only keeps the user from changing the text, not the program.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, 0UL);
    m_loading = true;
    {
        const QuietNotices quiet(*this);
        if (replace) {
            // Nothing to undo to: the old text is not kept, and the room for
            // the new one is made once.
            SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
            SendScintilla(SCI_CLEARALL);
            SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(utf8.size()) + 1);
        }
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
        if (replace) {
            SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
            SendScintilla(SCI_EMPTYUNDOBUFFER);
        }
    }
    m_loading = false;
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    setWrapMode(wrap);
    if (told)
        tellAccessibleInserted(replace ? 0 : oldLength, utf8.size());
}

void TextArea::tellAccessibleRemoving(qint64 position, qint64 length) {
    if (!QAccessible::isActive() || length <= 0)
        return;
    const qint64 told = std::min(length, kToldTextBytes);
    QAccessibleTextRemoveEvent removed(this, int(accessibleOffset(position)), shownText(position, position + told));
    QAccessible::updateAccessibility(&removed);
}

void TextArea::tellAccessibleInserted(qint64 position, qint64 length) {
    if (!QAccessible::isActive() || length <= 0)
        return;
    const qint64 told = std::min(length, kToldTextBytes);
    QAccessibleTextInsertEvent inserted(this, int(accessibleOffset(position)), shownText(position, position + told));
    QAccessible::updateAccessibility(&inserted);
    m_caretOffsetTold = -1;
    tellAccessibleCaret();
}

void TextArea::tellAccessibleCaret() {
    if (!QAccessible::isActive())
        return;
    const qint64 caret = accessibleOffset(SendScintilla(SCI_GETCURRENTPOS));
    if (caret == m_caretOffsetTold)
        return;
    m_caretOffsetTold = caret;
    QAccessibleTextCursorEvent moved(this, int(caret));
    QAccessible::updateAccessibility(&moved);
}

void TextArea::onModified(int position, int type, const char* text, int length) {
    if (m_loading || m_editFailed)
        return;
    try {
        followModification(position, type, text, length);
    } catch (...) {
        editNotFollowed();
    }
}

void TextArea::editNotFollowed() {
    // Nothing may go on into Scintilla, which is in the middle of the edit.
    // Once it is done, the area shows its bytes again, so that what is
    // shown is what would be saved, and the failure is told.
    m_editFailed = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_editFailed = false;
            reportUnexpected(objectName() + QLatin1String("_TextChange"));
            setBytes(bytes(), m_row);
        },
        Qt::QueuedConnection);
}

void TextArea::followModification(int position, int type, const char* text, int length) {
    if (type & SC_MOD_INSERTTEXT) {
        followInsert(position, QByteArray(text, length));
        emit TextChange();
    } else if (type & SC_MOD_DELETETEXT) {
        followDelete(position, length);
        emit TextChange();
    } else if (m_key && (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) {
        // These notices carry no text: an insertion is read from the buffer
        // once it is made, which is by the next notice or the edit's end.
        followKeyInsert();
        if (type & SC_MOD_BEFOREINSERT) {
            m_key->insert = {position, length};
        } else {
            tellAccessibleRemoving(position, length);
            followDelete(position, length);
        }
        m_key->changed = true;
    }
}

void TextArea::followInsert(qint64 position, const QByteArray& shownText) {
    if (shownAsSource())
        return;
    const Piece piece = encodePiece(shownText, text::encodingRow(m_row), m_source);
    m_source.insert(m_map.insert(position, piece.map), piece.source);
}

void TextArea::followDelete(qint64 position, qint64 length) {
    if (shownAsSource())
        return;
    const auto [from, removed] = m_map.remove(position, length);
    m_source.remove(from, removed);
}

void TextArea::followKeyInsert() {
    const auto [position, length] = std::exchange(m_key->insert, {});
    if (length == 0)
        return;
    tellAccessibleInserted(position, length);
    if (shownAsSource())
        return;
    const auto* inserted = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), long(length)));
    followInsert(position, QByteArray(inserted, length));
}

template <typename Edit>
void TextArea::userEdit(Edit&& edit) {
    // An edit made within another one's handling is followed by that one.
    if (m_key) {
        edit();
        return;
    }
    constexpr long afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                                 SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
                                 SC_MULTILINEUNDOREDO | SC_STARTACTION;
    bool changed = false;
    {
        const QuietNotices quiet(*this, ~afterChange);
        m_key.emplace();
        const auto end = qScopeGuard([this, &changed] {
            try {
                if (!m_editFailed)
                    followKeyInsert();
            } catch (...) {
                editNotFollowed();
            }
            changed = m_key->changed;
            m_key.reset();
        });
        edit();
    }
    if (changed)
        emit TextChange();
}

void TextArea::keyPressEvent(QKeyEvent* event) {
    // Ctrl+End as Scintilla takes it has it wrap every line not yet wrapped
    // at once (seconds in a large text still being wrapped); the caret goes
    // to the end, or the selection is extended there, without it.
    if (event->key() == Qt::Key_End && (event->modifiers() & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        const auto end = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH));
        if (event->modifiers() & Qt::ShiftModifier)
            SendScintilla(SCI_SETSEL, static_cast<unsigned long>(SendScintilla(SCI_GETANCHOR)), long(end));
        else
            SendScintilla(SCI_GOTOPOS, end);
        m_keepCaretInView = 3;
        event->accept();
        return;
    }
    // A typed character the label writes as something else goes in as what
    // its bytes show: Scintilla would type a printable character only.
    QByteArray substituted;
    const QString typed = event->text();
    if (!shownAsSource() && !typed.isEmpty() && typed.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (const QByteArray shown = shownFor(typed); shown != typed.toUtf8())
            substituted = shown;
    }
    userEdit([&] {
        if (substituted.isNull()) {
            QsciScintilla::keyPressEvent(event);
            return;
        }
        SendScintilla(SCI_REPLACESEL, 0UL, substituted.constData());
        event->accept();
    });
}

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
    userEdit([&] {
        const QString committed = event->commitString();
        if (!shownAsSource() && !committed.isEmpty()) {
            const QString shown = text::fromUtf8(shownFor(committed));
            if (shown != committed) {
                QInputMethodEvent substituted(event->preeditString(), event->attributes());
                substituted.setCommitString(shown, event->replacementStart(), event->replacementLength());
                QsciScintilla::inputMethodEvent(&substituted);
                event->accept();
                return;
            }
        }
        QsciScintilla::inputMethodEvent(event);
    });
}

QByteArray TextArea::fromMimeData(const QMimeData* source, bool& rectangular) const {
    QsciScintilla::fromMimeData(source, rectangular);  // tells a rectangular selection
    return shownFor(mimeText(*source));
}

QMimeData* TextArea::toMimeData(const QByteArray& text, bool rectangular) const {
    QMimeData* mime = QsciScintilla::toMimeData(text, rectangular);
    mime->setText(text::fromUtf8(text));
    return mime;
}

void TextArea::dropEvent(QDropEvent* event) {
    userEdit([&] { QsciScintilla::dropEvent(event); });
}

void TextArea::mousePressEvent(QMouseEvent* event) {
    // The middle button pastes the selection of X11.
    userEdit([&] { QsciScintilla::mousePressEvent(event); });
}

void TextArea::cut() {
    userEdit([this] { QsciScintilla::cut(); });
}

void TextArea::paste() {
    userEdit([this] { QsciScintilla::paste(); });
}

void TextArea::undo() {
    userEdit([this] { QsciScintilla::undo(); });
}

void TextArea::redo() {
    userEdit([this] { QsciScintilla::redo(); });
}

void TextArea::removeSelectedText() {
    userEdit([this] { QsciScintilla::removeSelectedText(); });
}

bool TextArea::event(QEvent* event) {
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

void TextArea::changeEvent(QEvent* event) {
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
    }
    QsciScintilla::changeEvent(event);
}

}  // namespace platform
