/*
 * Shows the text in a modal box over the active window, blocking in a nested event loop.
 */
#include "platform/core/msgbox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void ShowMessageDialog(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace platform
