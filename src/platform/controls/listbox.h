#pragma once
// A list of rows, one column of text, each row with an optional picture
// before its text. One row at most is selected, and the user may leave none
// selected (Ctrl+click on the selected row).

#include <QListWidget>
#include <QPixmap>

namespace platform {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);

    // Height of every row in pixels; 0 leaves it to the font and picture.
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const { return m_rowHeight; }

    void addRow(const QString& text);
    // The row added last, -1 before the first.
    int lastIndex() const { return count() - 1; }
    void setRowPicture(int row, const QPixmap& picture);

    // The selected row, -1 when none is.
    int listIndex() const;
    // Selects the row, or none for -1. A row the list does not hold is a
    // fault of the caller: std::out_of_range, and the selection stays.
    void setListIndex(int row);
    int selCount() const { return int(selectedItems().size()); }

private:
    int m_rowHeight = 0;
};

}  // namespace platform
