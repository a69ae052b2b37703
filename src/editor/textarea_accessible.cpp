/*
 * Lets a screen reader read, walk through and edit the view's text, and tells it what changes. Two
 * counts meet here: Scintilla's byte positions in the shown text, display breaks included, and the
 * reader's offsets, which are UTF-16 code units without the breaks. Requests turn an offset into a
 * shown position with shownAtAccessibleOffset(), work on the shown text, and turn results back
 * with accessibleOffset() and readerOffset(). A reader's edits end in replaceShown(), which makes
 * them as user edits. Events go out only while accessibility is active, and m_caretOffsetTold
 * keeps an unmoved caret from being told again.
 */
#include "editor/textarea_accessible.h"

#include "editor/core/wide_positions.h"
#include "editor/textarea_view.h"

#include <QFontMetrics>

#include <algorithm>
#include <utility>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

// SendScintilla is overloaded on its argument types: the casts pick the overload that takes two
// numbers.
long send(Sci* area, unsigned int message, qint64 w = 0, qint64 l = 0) {
    return area->SendScintilla(message, static_cast<unsigned long>(w), static_cast<long>(l));
}

// The shown range of the text unit around a position, or an empty range
// where there is none.
std::pair<qint64, qint64> unitAt(TextView* area, qint64 position, QAccessible::TextBoundaryType type) {
    const qint64 length = send(area, Sci::SCI_GETLENGTH);
    switch (type) {
    case QAccessible::CharBoundary:
        // Steps over a whole character, not a byte: a two-byte one at 4 gives {4, 6}. At the end
        // of the text the range is empty.
        return {position, position < length ? send(area, Sci::SCI_POSITIONAFTER, position) : position};
    case QAccessible::WordBoundary: {
        // The 1 makes Scintilla count word characters only, so both ends meet where the position
        // touches no word. In "ab  cd" position 3 gives 3 and 3; the search without that limit
        // then goes back over the space to 2, and the word ending there starts at 0, so the answer
        // is {0, 2}. With nothing before the position, both ends are 0.
        qint64 start = send(area, Sci::SCI_WORDSTARTPOSITION, position, 1);
        qint64 end = send(area, Sci::SCI_WORDENDPOSITION, position, 1);
        if (start == end) {  // between words: the one before
            end = send(area, Sci::SCI_WORDSTARTPOSITION, position, 0);
            start = end > 0 ? send(area, Sci::SCI_WORDSTARTPOSITION, end - 1, 1) : 0;
        }
        return {start, end};
    }
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        // These are the shown document's lines, not the rows that wrapping makes, and each range
        // takes in its line end. For the last line, line + 1 is the number of lines, for which
        // Scintilla gives the text's length.
        const qint64 line = send(area, Sci::SCI_LINEFROMPOSITION, position);
        return {send(area, Sci::SCI_POSITIONFROMLINE, line), send(area, Sci::SCI_POSITIONFROMLINE, line + 1)};
    }
    case QAccessible::NoBoundary:
        return {0, length};
    // Sentences are not worked out: they fall through to the empty range at the position.
    case QAccessible::SentenceBoundary:
        break;
    }
    return {position, position};
}

}  // namespace

TextAreaAccessible::TextAreaAccessible(TextView* area) : QAccessibleWidget(area, QAccessible::EditableText) {}

TextView* TextAreaAccessible::area() const { return static_cast<TextView*>(widget()); }

// The casts are needed because the result is a void pointer: it must hold the address of the base
// asked for, which may differ from that of the object itself.
void* TextAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextAreaAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Read from the view at each query, so it agrees with the change setReplacing() tells.
    state.busy = area()->m_replacing;
    return state;
}

void TextAreaAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // There is one selection at most, at index 0. Any other index, or no selection, leaves both
    // offsets 0.
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = readerOffset(area()->accessibleOffset(send(area(), Sci::SCI_GETSELECTIONSTART)));
    *endOffset = readerOffset(area()->accessibleOffset(send(area(), Sci::SCI_GETSELECTIONEND)));
}

int TextAreaAccessible::selectionCount() const {
    return send(area(), Sci::SCI_GETSELECTIONSTART) != send(area(), Sci::SCI_GETSELECTIONEND) ? 1 : 0;
}

void TextAreaAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

// Drops the selection onto the caret; the text stays.
void TextAreaAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        send(area(), Sci::SCI_SETEMPTYSELECTION, send(area(), Sci::SCI_GETCURRENTPOS));
}

void TextAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    // SCI_SETSEL takes the anchor first and then the caret, so the caret ends at endOffset.
    send(area(), Sci::SCI_SETSEL, area()->shownAtAccessibleOffset(startOffset),
         area()->shownAtAccessibleOffset(endOffset));
}

int TextAreaAccessible::cursorPosition() const {
    return readerOffset(area()->accessibleOffset(send(area(), Sci::SCI_GETCURRENTPOS)));
}

void TextAreaAccessible::setCursorPosition(int position) {
    send(area(), Sci::SCI_GOTOPOS, area()->shownAtAccessibleOffset(position));
}

QString TextAreaAccessible::text(QAccessible::Text t) const {
    // The text area's name and description are its view's.
    if (QWidget* textArea = area()->parentWidget();
        textArea && (t == QAccessible::Name || t == QAccessible::Description)) {
        const QString told = t == QAccessible::Name ? textArea->accessibleName() : textArea->accessibleDescription();
        if (!told.isEmpty())
            return told;
    }
    return QAccessibleWidget::text(t);
}

QString TextAreaAccessible::text(int startOffset, int endOffset) const {
    return area()->shownText(area()->shownAtAccessibleOffset(startOffset), area()->shownAtAccessibleOffset(endOffset));
}

int TextAreaAccessible::characterCount() const {
    // The text's end, counted as a reader counts: "a" and one character beyond the BMP are 5 bytes
    // and 3 units.
    return readerOffset(area()->accessibleOffset(send(area(), Sci::SCI_GETLENGTH)));
}

QRect TextAreaAccessible::characterRect(int offset) const {
    const qint64 position = area()->shownAtAccessibleOffset(offset);
    // For these two messages the position is the second argument; the first is unused.
    const QPoint at(int(send(area(), Sci::SCI_POINTXFROMPOSITION, 0, position)),
                    int(send(area(), Sci::SCI_POINTYFROMPOSITION, 0, position)));
    // The character is measured by its shown positions: the offset after it
    // may be past what an int holds (a reader's offsets end at INT_MAX), and
    // one code unit is half a character beyond the BMP.
    const auto [from, to] = unitAt(area(), position, QAccessible::CharBoundary);
    const QFontMetrics metrics(area()->font());
    QRect rect(at, QSize(metrics.horizontalAdvance(area()->shownText(from, to)), metrics.height()));
    // Scintilla's points are relative to the viewport, while accessibility works in screen
    // coordinates.
    rect.moveTo(area()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

int TextAreaAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = area()->viewport()->mapFromGlobal(point);
    // The "close" form gives -1 where no character is near the point, which is passed on as no
    // offset instead of being converted.
    const long position = send(area(), Sci::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
    return position < 0 ? -1 : readerOffset(area()->accessibleOffset(position));
}

void TextAreaAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The second position is the one Scintilla favours where both do not fit in the view, so the
    // start of the stretch is passed there.
    send(area(), Sci::SCI_SCROLLRANGE, area()->shownAtAccessibleOffset(endIndex),
         area()->shownAtAccessibleOffset(startIndex));
}

QString TextAreaAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One font and colour throughout: the whole text is one run.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

QString TextAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
    const auto [from, to] = unitAt(area(), area()->shownAtAccessibleOffset(offset), boundaryType);
    *startOffset = readerOffset(area()->accessibleOffset(from));
    *endOffset = readerOffset(area()->accessibleOffset(to));
    return area()->shownText(from, to);
}

QString TextAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const {
    // Finds the start of the unit at the offset, then takes the unit around the position just
    // before it. By lines in "ab\ncd", offset 4 lies in {3, 5}; the position before 3 is 2, whose
    // line is {0, 3}. A unit that starts the text has none before it, told as -1 and -1.
    const qint64 at = unitAt(area(), area()->shownAtAccessibleOffset(offset), boundaryType).first;
    if (at <= 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    const auto [from, to] = unitAt(area(), send(area(), Sci::SCI_POSITIONBEFORE, at), boundaryType);
    *startOffset = readerOffset(area()->accessibleOffset(from));
    *endOffset = readerOffset(area()->accessibleOffset(to));
    return area()->shownText(from, to);
}

QString TextAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
    // The end of the unit at the offset is where the next is looked up: by lines in "ab\ncd",
    // offset 1 lies in {0, 3}, and 3 gives {3, 5}. Where the unit reaches the text's end, both
    // offsets are -1.
    const qint64 at = unitAt(area(), area()->shownAtAccessibleOffset(offset), boundaryType).second;
    if (at >= send(area(), Sci::SCI_GETLENGTH)) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    const auto [from, to] = unitAt(area(), at, boundaryType);
    *startOffset = readerOffset(area()->accessibleOffset(from));
    *endOffset = readerOffset(area()->accessibleOffset(to));
    return area()->shownText(from, to);
}

void TextAreaAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void TextAreaAccessible::insertText(int offset, const QString& text) { replaceText(offset, offset, text); }

void TextAreaAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Deleting and inserting come through here as well, so this one test covers all three of a
    // reader's edits.
    if (area()->m_readOnly)
        return;
    area()->replaceShown(area()->shownAtAccessibleOffset(startOffset), area()->shownAtAccessibleOffset(endOffset),
                         text.toUtf8());
}

// The view's side: its shown positions as a reader counts them, a reader's
// edit, and what the view tells a listening reader of its changes.

void TextView::accessibilityActiveChanged(bool) {
    // No caret offset is -1, so the next tellAccessibleCaret() tells the caret even where it has
    // not moved.
    m_caretOffsetTold = -1;
    // Dropped from the cache, the interface is made anew for the new state on
    // the next query.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
}

qint64 TextView::accessibleOffset(qint64 shownPosition) const {
    const qint64 units = const_cast<TextView*>(this)->m_units.unitsBefore(shownPosition);
    // A display break is no character of the text.
    return units - m_model.breaksBefore(shownPosition);
}

qint64 TextView::shownAtAccessibleOffset(qint64 offset) const {
    auto* self = const_cast<TextView*>(this);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    // A negative offset stands for the end of the text.
    if (offset < 0)
        return length;
    const auto shownAt = [&](qint64 units) { return std::min<qint64>(length, self->m_units.positionAt(units)); };
    // The shown text counts a code unit for each display break before the
    // position: found by counting them until the count holds.
    qint64 breaks = 0;
    // With breaks at shown units 10, 21 and 32, offset 31 is tried at 31 (2 breaks before it), at
    // 33 (3) and at 34 (3 again), which is the answer. The count can only grow from pass to pass,
    // and reaching the text's end stops the loop too.
    while (true) {
        const qint64 position = shownAt(offset + breaks);
        const qint64 before = m_model.breaksBefore(position);
        if (before == breaks || position >= length)
            return position;
        breaks = before;
    }
}

QString TextView::shownText(qint64 from, qint64 to) const {
    // Covers reversed ranges as well as empty ones, since a reader's two offsets come here
    // unchecked.
    if (to <= from)
        return QString();
    const QByteArrayView shownRange(shownPointer(from, to - from), to - from);
    if (m_model.hasBreaks())
        return QString::fromUtf8(m_model.withoutBreaks(shownRange, from));
    return QString::fromUtf8(shownRange);
}

bool TextView::replaceShown(qint64 from, qint64 to, const QByteArray& utf8) {
    // The text goes in as the label writes it, shown as its bytes read, and
    // with them: typed text goes in so too.
    TextModel::Putting putting = m_model.puttingUtf8(utf8);
    const QByteArray& shown = putting.shown;
    // The plan lists the changes in the order Scintilla makes them for a replaced target: the
    // removal, then the insertion at the same place. Replacing 4 to 9 by three bytes plans a
    // removal of 5 at 4 and an insertion of 3 at 4. An empty side is left out.
    EditPlan plan;
    if (to > from)
        plan.changes.push_back({false, from, to - from});
    if (!shown.isEmpty())
        plan.changes.push_back({true, from, shown.size()});
    return userEdit(
        [&] {
            // Set before the target is replaced, because Scintilla reports a modification while
            // the message still runs.
            if (!putting.piece.source.isNull() && !shown.isEmpty())
                m_key->given = KeyEdits::Given{shown, putting.piece};
            SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), long(to));
            // The length is given, so a NUL in the text does not end it. With a length of 0 the
            // target is only removed.
            SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(shown.size()), shown.constData());
        },
        std::move(plan));
}

void TextView::setReplacing(bool replacing) {
    if (m_replacing == replacing)
        return;
    // Set before the test for a listening reader, so that one that starts later still finds the
    // right value in state().
    m_replacing = replacing;
    if (!QAccessible::isActive())
        return;
    // The event names the states that changed, not their new values: busy is set here both when
    // the replacing starts and when it ends, and the reader asks state() which it is.
    QAccessible::State busy;
    busy.busy = true;
    QAccessibleStateChangeEvent changed(this, busy);
    QAccessible::updateAccessibility(&changed);
}

// To be called while the text is still there: both the text told and its offset are read from the
// document as it stands.
void TextView::tellAccessibleRemoving(qint64 position, qint64 length) {
    if (!QAccessible::isActive() || length <= 0)
        return;
    // A long stretch is told by its first kToldTextBytes bytes only, which spares making a string
    // of all of it.
    const QString text = shownText(position, position + std::min(length, kToldTextBytes));
    if (text.isEmpty())
        return;  // display breaks only
    QAccessibleTextRemoveEvent removed(this, readerOffset(accessibleOffset(position)), text);
    QAccessible::updateAccessibility(&removed);
}

// To be called once the text is in, since it is read back from the document.
void TextView::tellAccessibleInserted(qint64 position, qint64 length) {
    if (!QAccessible::isActive() || length <= 0)
        return;
    const QString text = shownText(position, position + std::min(length, kToldTextBytes));
    if (text.isEmpty())
        return;  // display breaks only
    QAccessibleTextInsertEvent inserted(this, readerOffset(accessibleOffset(position)), text);
    QAccessible::updateAccessibility(&inserted);
    // Forgets the caret last told, so that it is told after the insertion even where its offset is
    // the same number.
    m_caretOffsetTold = -1;
    tellAccessibleCaret();
}

void TextView::tellAccessibleCaret() {
    if (!QAccessible::isActive())
        return;
    const qint64 caret = accessibleOffset(SendScintilla(SCI_GETCURRENTPOS));
    // Stepping over a display break changes the shown position but not the reader's offset, so
    // nothing is told. The comparison uses the offset before readerOffset() fits it to an int.
    if (caret == m_caretOffsetTold)
        return;
    m_caretOffsetTold = caret;
    QAccessibleTextCursorEvent moved(this, readerOffset(caret));
    QAccessible::updateAccessibility(&moved);
}

}  // namespace editor
