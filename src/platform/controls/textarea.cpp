#include "platform/controls/textarea.h"

#include <QEvent>

#include <algorithm>

namespace platform {

namespace {

using Boundaries = std::vector<std::pair<std::int64_t, std::int64_t>>;
using Steps = std::vector<TextStep>;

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

// The steps of a table of all character boundaries: of a run of characters
// that are one byte in both, only the first boundary stays.
Steps stepsOf(const Boundaries& boundaries) {
    Steps steps;
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        const auto [shown, source] = boundaries[i];
        const bool oneByte = i + 1 < boundaries.size() && boundaries[i + 1].first == shown + 1 &&
                             boundaries[i + 1].second == source + 1;
        if (!(oneByte && !steps.empty() && steps.back().linear))
            steps.push_back({shown, source, oneByte});
    }
    return steps;
}

// The first step at or after a shown offset.
Steps::iterator stepAt(Steps& steps, std::int64_t shown) {
    return std::lower_bound(steps.begin(), steps.end(), shown,
                            [](const TextStep& step, std::int64_t offset) { return step.shown < offset; });
}

// The source offset of a character boundary of the shown text.
std::int64_t sourceAt(Steps& steps, std::int64_t shown) {
    const auto next = stepAt(steps, shown);
    if (next != steps.end() && next->shown == shown)
        return next->source;
    const TextStep& before = *std::prev(next);  // the steps begin at 0
    if (before.linear)
        return before.source + (shown - before.shown);
    return next != steps.end() ? next->source : before.source;
}

// Makes a shown offset a step of its own, and returns it.
Steps::iterator splitAt(Steps& steps, std::int64_t shown) {
    const auto next = stepAt(steps, shown);
    if (next != steps.end() && next->shown == shown)
        return next;
    const TextStep step{shown, sourceAt(steps, shown), std::prev(next)->linear};
    return steps.insert(next, step);
}

// Drops a step that only continues the run of the step before it.
void joinRun(Steps& steps, Steps::iterator step) {
    if (step == steps.begin() || step == steps.end())
        return;
    const TextStep& before = *std::prev(step);
    if (before.linear && step->linear && step->source - before.source == step->shown - before.shown)
        steps.erase(step);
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
        steps_.clear();
        display(bytes, true);
    } else {
        source_ = bytes;
        const text::DisplayText shownText = text::toDisplay(bytes, row);
        steps_ = stepsOf(shownText.boundaries);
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

void TextArea::onModified(int position, int type, const char* text, int length) {
    if (loading_ || !(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    if (!shownAsSource()) {
        if (type & SC_MOD_INSERTTEXT) {
            const Piece piece = encodePiece(QByteArray(text, length), row_);
            const auto after = splitAt(steps_, position);  // the text after the insertion
            const std::int64_t at = after->source;
            source_.insert(at, piece.source);
            for (auto step = after; step != steps_.end(); ++step) {
                step->shown += length;
                step->source += piece.source.size();
            }
            Steps inserted = stepsOf(piece.boundaries);
            inserted.pop_back();  // the piece's end is the step after it
            for (TextStep& step : inserted) {
                step.shown += position;
                step.source += at;
            }
            const auto first = steps_.insert(after, inserted.begin(), inserted.end());
            const auto index = first - steps_.begin();
            joinRun(steps_, first + std::ssize(inserted));
            joinRun(steps_, steps_.begin() + index);
        } else {
            const std::int64_t from = sourceAt(steps_, position);
            const auto end = splitAt(steps_, position + length);
            const auto first = stepAt(steps_, position);
            const auto index = first - steps_.begin();
            const std::int64_t removed = end->source - from;
            source_.remove(from, removed);
            for (auto step = steps_.erase(first, end); step != steps_.end(); ++step) {
                step->shown -= length;
                step->source -= removed;
            }
            joinRun(steps_, steps_.begin() + index);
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
