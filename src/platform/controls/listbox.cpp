/*
 * Narrows a QListWidget to single selection and reports its row from the selection, not from the
 * current item. The delegate asks the list for the row height at each size query, so the list
 * holds the only copy.
 */
#include "platform/controls/listbox.h"

#include <QStyledItemDelegate>

#include <stdexcept>
#include <string>

namespace platform {

namespace {

// Draws the rows as usual, each as high as the list says.
class RowDelegate : public QStyledItemDelegate {
public:
    // The list becomes the delegate's parent and deletes it, since setItemDelegate() takes no
    // ownership.
    RowDelegate(const ListBox* list) : QStyledItemDelegate(const_cast<ListBox*>(list)), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At height 20, a row that would need 32 for its picture still gets 20; the width is kept.
        if (m_list->defaultRowHeight() > 0)
            size.setHeight(m_list->defaultRowHeight());
        return size;
    }

private:
    const ListBox* m_list;
};

}  // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setItemDelegate(new RowDelegate(this));
}

void ListBox::setDefaultRowHeight(int height) {
    m_rowHeight = height;
    // Rows already laid out keep their old height until the layout runs again.
    doItemsLayout();
}

void ListBox::addRow(const QString& text) { addItem(text); }

void ListBox::setRowPicture(int row, const QPixmap& picture) {
    QListWidgetItem* rowItem = item(row);
    if (!rowItem)
        throw std::out_of_range("no row " + std::to_string(row));
    rowItem->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

int ListBox::listIndex() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    // After Ctrl+click clears the selection, currentRow() can still name that row, while this
    // gives -1.
    return selected.isEmpty() ? -1 : row(selected.first());
}

void ListBox::setListIndex(int row) {
    if (row == -1) {
        clearSelection();
        return;
    }
    // With three rows, 0 to 2 pass; the check comes before any change to the selection.
    if (row < 0 || row >= count())
        throw std::out_of_range("no row " + std::to_string(row));
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace platform
