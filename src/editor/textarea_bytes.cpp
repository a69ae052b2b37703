// The text area's selection, caret and marks, given and told in bytes of
// the document: what the windows select, find and colour by.

#include "editor/textarea_view.h"

namespace editor {

namespace {

// The indicator that draws a coloured range's text in its colour.
constexpr int kColourIndicator = QsciScintillaBase::INDIC_CONTAINER;

}  // namespace

// Each end is converted on its own, since a stretch of bytes and the text shown for it may differ
// in length. The anchor goes to the start and the caret to the end, which Scintilla scrolls into
// view.
void TextView::selectBytes(ByteRange range) {
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(shownPosition(range.offset)),
                  long(shownPosition(range.offset + range.length)));
}

// Start and end come in document order, whichever end the caret is at; with nothing selected the
// length is 0.
ByteRange TextView::selectedBytes() const {
    auto* self = const_cast<TextView*>(this);
    const qint64 start = byteOffset(self->SendScintilla(SCI_GETSELECTIONSTART));
    const qint64 end = byteOffset(self->SendScintilla(SCI_GETSELECTIONEND));
    return {start, end - start};
}

// Drops any selection and scrolls the caret into view.
void TextView::placeCaret(qint64 byteOffset) {
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(shownPosition(byteOffset)));
}

// Black stands for no mark: it clears the range, and colourAt() answers black where none is set.
// The colour belongs to the indicator, not to the range, so a new one also repaints the ranges
// marked before.
void TextView::colourBytes(ByteRange range, const QColor& colour) {
    const qint64 from = shownPosition(range.offset);
    const qint64 length = shownPosition(range.offset + range.length) - from;
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kColourIndicator));
    if (colour == Qt::black) {
        SendScintilla(SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from), long(length));
        return;
    }
    SendScintilla(SCI_INDICSETSTYLE, static_cast<unsigned long>(kColourIndicator), long(INDIC_TEXTFORE));
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(kColourIndicator), colour);
    SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(length));
}

// Gives positions in the shown text, not byte offsets, as restoreMarks() takes them.
std::vector<std::pair<qint64, qint64>> TextView::markedRanges() {
    std::vector<std::pair<qint64, qint64>> marks;
    const qint64 length = SendScintilla(SCI_GETLENGTH);
    for (qint64 at = 0; at < length;) {
        // The end of the run around `at`, marked or not: with 3 to 6 marked in a text of 10, the
        // ends are 3, 6 and 10, and only (3, 6) is kept.
        const qint64 end = SendScintilla(SCI_INDICATOREND, static_cast<unsigned long>(kColourIndicator), long(at));
        // Without progress the loop would never end.
        if (end <= at)
            break;
        if (SendScintilla(SCI_INDICATORVALUEAT, static_cast<unsigned long>(kColourIndicator), long(at)))
            marks.emplace_back(at, end);
        at = end;
    }
    return marks;
}

// Adds to the marks already there, in the colour the indicator has.
void TextView::restoreMarks(const std::vector<std::pair<qint64, qint64>>& marks) {
    SendScintilla(SCI_SETINDICATORCURRENT, static_cast<unsigned long>(kColourIndicator));
    for (const auto& [from, to] : marks)
        SendScintilla(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), long(to - from));
}

QColor TextView::colourAt(qint64 byteOffset) const {
    auto* self = const_cast<TextView*>(this);
    const qint64 position = shownPosition(byteOffset);
    if (!self->SendScintilla(SCI_INDICATORVALUEAT, static_cast<unsigned long>(kColourIndicator), long(position)))
        return Qt::black;
    const long bgr = self->SendScintilla(SCI_INDICGETFORE, static_cast<unsigned long>(kColourIndicator));
    // Scintilla keeps red in the lowest byte: 0xff8000 gives red 0, green 128, blue 255.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

}  // namespace editor
