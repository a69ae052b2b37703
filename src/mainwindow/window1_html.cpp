// The "HTML Viewer" tab: a local file, a typed address or a blank page shown
// in the preview, with Back, Forward and zoom. Both renderer choices are
// served by Qt WebEngine; the choice is still applied before every load.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/filetypes1.h"
#include "app/core/module1.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "platform/filedialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineHistory>

namespace {

// The renderer comes from the "Renderer" box right before each load.
void load(Window1& w, const QUrl& url) {
    w.HTMLview->setRenderer(w.ComboBox1->currentIndex() == 1 ? 1 : 0);
    w.HTMLview->load(url);
}

void goInHistory(Window1& w, void (platform::HtmlViewer::*go)()) {
    platform::ShowWhile wheel(w.ProgressWheel1);
    const auto busy = Module1::rrn.take();
    if (!busy)
        return;
    (w.HTMLview->*go)();
}

}  // namespace

void Window1::HTMLview_Error(platform::HtmlViewer*, int, const QString&) {}

// Back and Forward follow the page's history once each page has arrived.
void Window1::HTMLview_DocumentComplete(platform::HtmlViewer* view, const QString&) {
    BevelButton17->setEnabled(view->history()->canGoBack());
    BevelButton18->setEnabled(view->history()->canGoForward());
}

// "Open HTML File"
void Window1::BevelButton13_Action(QToolButton*) {
    platform::guarded("Err. (w1HTML_openbtn).", [this] {
        const QString path = platform::askOpenFile(this, FileTypes1::documentFilter());
        if (path.isEmpty())
            return;
        load(*this, QUrl::fromLocalFile(path));
        Label2->setText(QStringLiteral("Status : (Open File) Completed. (%1)").arg(QFileInfo(path).fileName()));
    });
}

// "BLANK PAGE"
void Window1::BevelButton14_Action(QToolButton*) {
    platform::guarded("Err. (w1HTML_blankbtn).", [this] {
        load(*this, QUrl(QStringLiteral("about:blank")));
        Label2->setText(QStringLiteral("Status : (about:blank) Completed. "));
    });
}

// Zoom out and in, one step at a time.
void Window1::BevelButton15_Action(QToolButton*) { HTMLview->ZoomTextOut(); }
void Window1::BevelButton16_Action(QToolButton*) { HTMLview->ZoomTextIn(); }

void Window1::BevelButton17_Action(QToolButton*) { goInHistory(*this, &platform::HtmlViewer::back); }
void Window1::BevelButton18_Action(QToolButton*) { goInHistory(*this, &platform::HtmlViewer::forward); }

// Connect: loads the address exactly as typed. The status reports the
// request; the page arrives later.
void Window1::BevelButton19_Action(QToolButton*) {
    platform::guarded("Err. (w1HTML_nekobtn).", [this] {
        platform::ShowWhile wheel(ProgressWheel1);
        const QString address = TextField5->text();
        if (address.isEmpty())
            return;
        if (Module1::rrnHTML) {
            Label2->setText(QStringLiteral("Status : (Connect) another task running now. (%1)").arg(address));
            return;
        }
        platform::Hold connecting(Module1::rrnHTML);
        platform::ShowProgress progress(ProgressBar1);
        load(*this, QUrl(address));
        Label2->setText(QStringLiteral("Status : (Connect) Transfer Completed. (%1)").arg(address));
    });
}
