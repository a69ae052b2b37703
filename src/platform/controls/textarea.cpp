#include "platform/controls/textarea.h"

#include <QEvent>

#include <algorithm>

namespace platform {

namespace {

using Boundaries = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The encoded bytes of typed text and the character boundaries between the
// two. A label that cannot show a typed character as it was typed (it has no
// such character) maps character by character, so the table always matches
// what the area shows.
struct Piece {
    QByteArray source;
    Boundaries boundaries;  // from (0, 0) to the end of both
};

Piece encodePiece(const QByteArray& shown, int row) {
    Piece piece;
    piece.source = text::encode(QString::fromUtf8(shown), row);
    text::DisplayText check = text::toDisplay(piece.source, row);
    if (check.utf8 == shown && !check.boundaries.empty()) {
        piece.boundaries = std::move(check.boundaries);
        return piece;
    }
    piece.source.clear();
    const QString typed = QString::fromUtf8(shown);
    std::int64_t at = 0;
    piece.boundaries.emplace_back(0, 0);
    for (qsizetype i = 0; i < typed.size();) {
        const qsizetype n = typed.at(i).isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
        const QStringView character = QStringView(typed).mid(i, n);
        piece.source += text::encode(character, row);
        at += character.toUtf8().size();
        piece.boundaries.emplace_back(at, piece.source.size());
        i += n;
    }
    return piece;
}

Boundaries::iterator firstAtOrAfter(Boundaries& table, std::int64_t shown) {
    return std::lower_bound(table.begin(), table.end(), shown,
                            [](const auto& entry, std::int64_t offset) { return entry.first < offset; });
}

}  // namespace

TextArea::TextArea(QWidget* parent) : QsciScintilla(parent) {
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

bool TextArea::shownAsSource() const { return text::isUtf8Row(row_); }

QByteArray TextArea::shown() const {
    auto* self = const_cast<TextArea*>(this);
    const auto length = self->SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(data, length);
}

QByteArray TextArea::bytes() const { return shownAsSource() ? shown() : source_; }

qint64 TextArea::byteLength() const {
    return shownAsSource() ? const_cast<TextArea*>(this)->SendScintilla(SCI_GETLENGTH) : source_.size();
}

void TextArea::setBytes(const QByteArray& bytes, int row) {
    row_ = row;
    if (shownAsSource()) {
        source_.clear();
        boundaries_.clear();
        display(bytes, true);
    } else {
        source_ = bytes;
        text::DisplayText shownText = text::toDisplay(bytes, row);
        boundaries_ = std::move(shownText.boundaries);
        display(shownText.utf8, true);
    }
    emit TextChange();
}

void TextArea::appendBytes(const QByteArray& bytes) {
    if (!shownAsSource()) {
        setBytes(source_ + bytes, row_);
        return;
    }
    display(bytes, false);
    emit TextChange();
}

void TextArea::setLabel(int row) { setBytes(bytes(), row); }

void TextArea::display(const QByteArray& utf8, bool replace) {
    // Wrapping a large text line by line as it arrives takes seconds; turned
    // on afterwards, Scintilla wraps the lines in view first and the rest
    // while idle.
    const WrapMode wrap = wrapMode();
    setWrapMode(WrapNone);
    loading_ = true;
    if (replace)
        SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
    if (replace)
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    loading_ = false;
    setWrapMode(wrap);
}

qint64 TextArea::sourceAt(qint64 shownOffset) const {
    auto& table = const_cast<Boundaries&>(boundaries_);
    const auto entry = firstAtOrAfter(table, shownOffset);
    return entry == table.end() ? source_.size() : entry->second;
}

void TextArea::onModified(int position, int type, const char* text, int length) {
    if (loading_ || !(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    if (!shownAsSource()) {
        const qint64 at = sourceAt(position);
        if (type & SC_MOD_INSERTTEXT) {
            Piece piece = encodePiece(QByteArray(text, length), row_);
            source_.insert(at, piece.source);
            auto after = firstAtOrAfter(boundaries_, position);
            for (auto entry = after; entry != boundaries_.end(); ++entry) {
                entry->first += length;
                entry->second += piece.source.size();
            }
            piece.boundaries.pop_back();  // the old entry at position, now shifted, ends the piece
            for (auto& entry : piece.boundaries) {
                entry.first += position;
                entry.second += at;
            }
            boundaries_.insert(after, piece.boundaries.begin(), piece.boundaries.end());
        } else {
            const qint64 end = sourceAt(position + length);
            source_.remove(at, end - at);
            const auto first = firstAtOrAfter(boundaries_, position + 1);
            const auto last = firstAtOrAfter(boundaries_, position + length + 1);
            for (auto entry = last; entry != boundaries_.end(); ++entry) {
                entry->first -= length;
                entry->second -= end - at;
            }
            boundaries_.erase(first, last);
        }
    }
    emit TextChange();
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
