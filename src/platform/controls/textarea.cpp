#include "platform/controls/textarea.h"

#include "platform/core/mime_text.h"
#include "platform/guards.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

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
// class name further up the class chain.
QAccessibleInterface* plainWhileNoOneListens(const QString&, QObject* object) {
    auto* area = qobject_cast<TextArea*>(object);
    if (!area || QAccessible::isActive())
        return nullptr;
    return new QAccessibleWidget(area, QAccessible::EditableText);
}

}  // namespace

TextArea::TextArea(QWidget* parent) : QsciScintilla(parent) {
    static const bool factoryInstalled = (QAccessible::installFactory(plainWhileNoOneListens), true);
    Q_UNUSED(factoryInstalled);
    QAccessible::installActivationObserver(this);
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    for (int margin = 0; margin < 5; ++margin)
        setMarginWidth(margin, 0);
    setWrapMode(WrapWord);
    SendScintilla(SCI_SETHSCROLLBAR, 0UL);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                onModified(position, type, text, length);
            });
}

TextArea::~TextArea() { QAccessible::removeActivationObserver(this); }

void TextArea::accessibilityActiveChanged(bool) {
    // Dropped from the cache, the interface is made anew for the new state on
    // the next query.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
}

bool TextArea::shownAsSource() const { return text::isUtf8Row(m_row); }

QByteArray TextArea::shown() const {
    auto* self = const_cast<TextArea*>(this);
    const auto length = self->SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(data, length);
}

QByteArray TextArea::bytes() const { return shownAsSource() ? shown() : m_source; }

qint64 TextArea::byteLength() const {
    return shownAsSource() ? const_cast<TextArea*>(this)->SendScintilla(SCI_GETLENGTH) : m_source.size();
}

void TextArea::setBytes(const QByteArray& bytes, int row) {
    m_row = row;
    if (shownAsSource()) {
        m_source.clear();
        m_map = {};
        display(bytes, true);
    } else {
        m_source = bytes;
        text::DisplayText shownText = text::toDisplay(bytes, row);
        m_map = std::move(shownText.map);
        display(shownText.utf8, true);
    }
    emit TextChange();
}

void TextArea::appendBytes(const QByteArray& bytes) {
    if (!shownAsSource()) {
        setBytes(m_source + bytes, m_row);
        return;
    }
    display(bytes, false);
    emit TextChange();
}

void TextArea::setLabel(int row) { setBytes(bytes(), row); }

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

qint64 TextArea::shownPosition(qint64 byteOffset) const {
    return shownAsSource() ? byteOffset : m_map.shownAt(byteOffset);
}

qint64 TextArea::byteOffset(qint64 shownPosition) const {
    return shownAsSource() ? shownPosition : m_map.sourceAt(shownPosition);
}

void TextArea::display(const QByteArray& utf8, bool replace) {
    // Wrapping a large text line by line as it arrives takes seconds; turned
    // on afterwards, Scintilla wraps the lines in view first and the rest
    // while idle.
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    m_loading = true;
    // Read-only keeps the user from changing the text, not the program.
    const bool readOnly = isReadOnly();
    SendScintilla(SCI_SETREADONLY, 0UL);
    if (replace)
        SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    if (replace)
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    m_loading = false;
    setWrapMode(wrap);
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
        // once it is made, which is by the next notice or the key's end.
        followKeyInsert();
        if (type & SC_MOD_BEFOREINSERT)
            m_key->insert = {position, length};
        else
            followDelete(position, length);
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
    if (length == 0 || shownAsSource())
        return;
    const auto* inserted = reinterpret_cast<const char*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), long(length)));
    followInsert(position, QByteArray(inserted, length));
}

void TextArea::keyPressEvent(QKeyEvent* event) {
    // A typed character the label writes as something else goes in as what
    // its bytes show: Scintilla would type a printable character only.
    QByteArray substituted;
    const QString typed = event->text();
    if (!shownAsSource() && !typed.isEmpty() && typed.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (const QByteArray shown = shownFor(typed); shown != typed.toUtf8())
            substituted = shown;
    }
    const auto handle = [&] {
        if (substituted.isNull()) {
            QsciScintilla::keyPressEvent(event);
            return;
        }
        SendScintilla(SCI_REPLACESEL, 0UL, substituted.constData());
        event->accept();
    };
    // With assistive technology listening, QScintilla needs every notice; a
    // key handled within another one's handling is followed by that one.
    if (QAccessible::isActive() || m_key) {
        handle();
        return;
    }
    constexpr long afterChange = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                                 SC_PERFORMED_REDO | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
                                 SC_MULTILINEUNDOREDO | SC_STARTACTION;
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask & ~afterChange));
    m_key.emplace();
    handle();
    try {
        if (!m_editFailed)
            followKeyInsert();
    } catch (...) {
        editNotFollowed();
    }
    const bool changed = m_key->changed;
    m_key.reset();
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    if (changed)
        emit TextChange();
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

void TextArea::inputMethodEvent(QInputMethodEvent* event) {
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
