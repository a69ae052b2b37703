// What the viewer loads: a chosen file ("Open HTML File" and File > "Open
// File..."), the typed address (Connect), the blank page; Back and Forward,
// zoom, and the buttons that follow the page's history. Each command
// reports in the status line as soon as its load is requested; the page
// arrives later. The busy wheel and the bar inside the status line show
// around each request and end hidden, whoever showed them, their place
// painted over at once.

#include "viewer/windowbrwsr.h"

#include "app/core/filetypes1.h"
#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "platform/filedialogs.h"
#include "platform/guards.h"
#include "text/file_size.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEngineHistory>

// The renderer comes from the "Renderer" box right before each load: row 1
// "WebKit" asks for 1, any other row, or none, for 0.
void WindowBRWSR::loadInView(const QString& address) {
    HTMLViewer1->setRenderer(ComboBox1->currentIndex() == 1 ? 1 : 0);
    HTMLViewer1->LoadURL(address);
}

// "Open HTML File", and File > "Open File..." while the viewer is in front.
void WindowBRWSR::openHtmlFile() {
    platform::ShowWhile wheel(ProgressWheel1, platform::Ending::HideAndPaint);
    const QString path = platform::askOpenFile(this, FileTypes1::documentFilter());
    if (path.isEmpty())
        return;
    platform::Hold busy(rrnW2);
    platform::ShowProgress bar(ProgressBar1, std::nullopt, platform::Ending::HideAndPaint);
    loadInView(path);
    TextField2->setText(QStringLiteral("Status : (Open File) Completed. (%1)").arg(QFileInfo(path).fileName()));
    TextField1->setText(QDir::toNativeSeparators(path));
    TextField3->setText(QString::number(calcfilesize(path)));
}

void WindowBRWSR::BevelButton1_Action(QToolButton*) {
    platform::guarded("Err. (BRWSHTML_openbtn).", [this] { openHtmlFile(); });
}

// The file's byte size, once it has opened for reading; 0, after a box,
// where it does not.
qint64 WindowBRWSR::calcfilesize(const QString& path) {
    const std::optional<qint64> size = text::readableFileSize(path);
    if (!size)
        platform::MsgBox(QStringLiteral("Err. (BRWSHTML_calcf)."));
    return size.value_or(0);
}

// Connect: loads the address exactly as typed, also while another load of
// the viewer holds it busy.
void WindowBRWSR::BevelButton2_Action(QToolButton*) {
    platform::guarded("Err. (BRWSHTML_nekobtn).", [this] {
        platform::ShowWhile wheel(ProgressWheel1, platform::Ending::HideAndPaint);
        const QString address = TextField1->text();
        if (address.isEmpty())
            return;
        platform::Hold busy(rrnW2);
        platform::ShowProgress bar(ProgressBar1, std::nullopt, platform::Ending::HideAndPaint);
        loadInView(address);
        TextField2->setText(QStringLiteral("Status : (Connect) Transfer Completed. (%1)").arg(address));
        TextField3->setText(QStringLiteral("---"));
    });
}

// "BLANK PAGE": the address field keeps its text.
void WindowBRWSR::BevelButton3_Action(QToolButton*) {
    platform::guarded("Err. (BRWSHTML_blankbtn).", [this] {
        platform::ShowProgressAndWheel display(ProgressBar1, ProgressWheel1, std::nullopt,
                                               platform::Ending::HideAndPaint);
        if (rrnW2)
            return;
        platform::Hold busy(rrnW2);
        loadInView(QStringLiteral("about:blank"));
        TextField2->setText(QStringLiteral("Status : (about:blank) Completed. "));
        TextField3->setText(QStringLiteral("0"));
    });
}

void WindowBRWSR::goInHistory(void (platform::HtmlViewer::*go)()) {
    platform::ShowWhile wheel(ProgressWheel1, platform::Ending::HideAndPaint);
    if (rrnW2)
        return;
    platform::Hold busy(rrnW2);
    (HTMLViewer1->*go)();
    TextField3->setText(QStringLiteral("---"));
}

void WindowBRWSR::BevelButton4_Action(QToolButton*) { goInHistory(&platform::HtmlViewer::back); }
void WindowBRWSR::BevelButton5_Action(QToolButton*) { goInHistory(&platform::HtmlViewer::forward); }

// Zoom out and in, one step at a time, also while a load runs.
void WindowBRWSR::BevelButton6_Action(QToolButton*) { HTMLViewer1->ZoomTextOut(); }
void WindowBRWSR::BevelButton7_Action(QToolButton*) { HTMLViewer1->ZoomTextIn(); }

// Back and Forward follow the page's history once each page has arrived.
void WindowBRWSR::HTMLViewer1_DocumentComplete(platform::HtmlViewer* view, const QString&) {
    BevelButton4->setEnabled(view->history()->canGoBack());
    BevelButton5->setEnabled(view->history()->canGoForward());
}
