/*
 * Routes message texts through one handler shared by the whole process.
 */
#include "platform/core/msgbox.h"

#include <QtGlobal>

#include <utility>

namespace platform {

namespace {
// Built on first use, so a handler can be installed even during static initialization.
MsgBoxHandler& currentHandler() {
    static MsgBoxHandler handler;
    return handler;
}
}  // namespace

void MsgBox(const QString& text) {
    if (const MsgBoxHandler& handler = currentHandler())
        handler(text);
    else
        qWarning("%s", qUtf8Printable(text));
}

MsgBoxHandler setMsgBoxHandler(MsgBoxHandler handler) { return std::exchange(currentHandler(), std::move(handler)); }

}  // namespace platform
