#include "platform/core/msgbox.h"

#include "platform/while_answering.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void ShowMessageDialog(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    const ModalWhileWaiting answered;
    box.exec();
}

}  // namespace platform
