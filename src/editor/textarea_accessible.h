#pragma once
// What a screen reader gets of the main text area: its text, caret and
// selection, as offsets in UTF-16 code units of the text it shows.
//
// QScintilla's own interface counts characters from the start of the text
// for each offset it gives or takes, so in a large text every caret move
// costs tens or hundreds of milliseconds while a reader listens. This one
// takes its offsets from the area, which keeps the code units of the shown
// text in blocks of about 64 KiB, each counted when first needed and again
// after an edit in it (ShownUnits): an offset costs a sum over the blocks
// before it and a count within one block. Display breaks count for nothing.

#include <QAccessibleWidget>

namespace editor {

class TextView;

class TextAreaAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit TextAreaAccessible(TextView* area);

    void* interface_cast(QAccessible::InterfaceType type) override;
    // Busy while the area's text is being replaced: its old text has gone,
    // and until the new one is in, the text reads empty.
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text t) const override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TextView* area() const;
};

}  // namespace editor
