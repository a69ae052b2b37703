#pragma once
// Opens a list as a user does, with a click on its arrow; the open list's
// own window, or nullptr when none opened.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

inline QWidget* openByArrow(QComboBox* box) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    if (!QTest::qWaitFor([box] { return box->view()->isVisible(); }))
        return nullptr;
    return QApplication::activePopupWidget();
}
