#include "platform/controls/htmlviewer.h"

#include "platform/controls/events.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QAuthenticator>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <algorithm>
#include <iterator>
#include <utility>

#include <sys/stat.h>

namespace platform {

namespace {

// The page zoom steps, smallest to largest.
constexpr qreal kZoomSteps[] = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};

// Whether the engine's loader may open what the address names. A local
// address must name a regular file (through any links) or nothing at all,
// which fails as a missing page does: the loader would wait on a FIFO for a
// writer for ever, and the program could not end while it waits; a device,
// a socket or a folder is no page either.
bool loadable(const QUrl& url) {
    if (!url.isLocalFile())
        return true;
    struct stat status {};
    if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) != 0)
        return true;
    return S_ISREG(status.st_mode);
}

// A page's own pictures, style sheets and frames come the same way.
class LoadableOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!loadable(info.requestUrl()))
            info.block(true);
    }
};

// Where each navigation may go and what the page it brings may do.
class GuardedPage : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(parent) {
        setUrlRequestInterceptor(new LoadableOnly(this));
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // Qt WebEngine also refuses a local page its own relative pictures
        // and style sheets without this; with no scripts running in a local
        // page, nothing there can read another file.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        // The program has no login dialog and knows no credentials, so a
        // server's or a proxy's request for them is cancelled (a null
        // authenticator cancels), once, and the page that came with the
        // request shows. Left alone, the engine answers with an empty name
        // and password, again and again: enough to lock an account.
        connect(this, &QWebEnginePage::authenticationRequired, this,
                [](const QUrl&, QAuthenticator* asked) { *asked = QAuthenticator(); });
        connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
                [](const QUrl&, QAuthenticator* asked, const QString&) { *asked = QAuthenticator(); });
        // The page's own menu offers no item that would do nothing here:
        // the program takes no downloads and opens no window or tab of the
        // page's, so saving the page, a link, a picture or a sound, showing
        // the page's source and opening a link elsewhere leave it.
        for (const WebAction nothingHere :
             {SavePage, DownloadLinkToDisk, DownloadImageToDisk, DownloadMediaToDisk, ViewSource, OpenLinkInNewWindow,
              OpenLinkInNewTab, OpenLinkInNewBackgroundTab})
            action(nothingHere)->setVisible(false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!loadable(url))
            return false;
        if (!isMainFrame)
            return true;
        const bool byUser = type == NavigationTypeTyped || type == NavigationTypeLinkClicked ||
                            type == NavigationTypeFormSubmitted || type == NavigationTypeBackForward ||
                            type == NavigationTypeReload;
        // A local page never moves the view by itself (a refresh), not
        // even to another local file: what the user opened stays shown.
        if (!byUser && m_fromLocalFile)
            return false;
        // Set before the page arrives, so it parses under the new rule.
        m_fromLocalFile = url.isLocalFile();
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !m_fromLocalFile);
        return true;
    }

private:
    bool m_fromLocalFile = false;  // the page last let in comes from a local file
};

}  // namespace

HtmlViewer::HtmlViewer(QWidget* parent) : QWebEngineView(parent) {
    // After the engine's own, which the view installed: tried first.
    QAccessible::installFactory(readWithoutPage);
    takeDropsAsCopies(this);
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            emit DocumentComplete(url().toString());
    });
}

QWebEnginePage* HtmlViewer::page() {
    if (!m_hasPage) {
        // Where the design put the view, before the engine's widget moves it.
        m_tabStopBefore = previousInFocusChain();
        while (m_tabStopBefore != this && m_tabStopBefore->focusPolicy() == Qt::NoFocus)
            m_tabStopBefore = m_tabStopBefore->previousInFocusChain();
        setPage(new GuardedPage(this));
        m_hasPage = true;
        if (QAccessibleInterface* reading = std::exchange(m_readWithoutPage, nullptr))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
    }
    return QWebEngineView::page();
}

// The view itself takes no focus, but Tab counts it as a stop for its
// proxy: it moves with the proxy, held as a stop for as long as it moves.
// The view's policy passes on to its proxy: the proxy's is kept.
void HtmlViewer::keepPlaceInTabOrder() {
    QWidget* pageWidget = focusProxy();
    if (!pageWidget || !m_tabStopBefore || m_tabStopBefore == this || m_tabStopBefore->window() != window())
        return;
    const Qt::FocusPolicy policy = focusPolicy();
    const Qt::FocusPolicy pagePolicy = pageWidget->focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    setTabOrder(m_tabStopBefore, this);
    setFocusPolicy(policy);
    pageWidget->setFocusPolicy(pagePolicy);
}

QAccessibleInterface* HtmlViewer::readWithoutPage(const QString& className, QObject* object) {
    if (className != QLatin1String(staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<HtmlViewer*>(object);
    if (!view || view->m_hasPage)
        return nullptr;
    view->m_readWithoutPage = new QAccessibleWidget(view, QAccessible::Client);
    return view->m_readWithoutPage;
}

bool HtmlViewer::event(QEvent* event) {
    // Shown, the view hands the page its visibility; a drag entering it goes
    // straight to the page.
    if (event->type() == QEvent::Show || event->type() == QEvent::DragEnter)
        page();
    // The page's drops come to the engine's own widget in the view. A drag
    // from elsewhere is told the engine's answer as a copy: a copy wherever
    // the engine takes the drop, whether or not a field of the page used it,
    // else a refusal. The page's own drags are the engine's: a text dragged
    // within a field moves.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            takeDropsAsCopies(static_cast<QWidget*>(child));
    }
    // The engine lays out its widget in the view and makes it the view's
    // focus proxy, then shows it; the layout's request comes after both.
    if (event->type() == QEvent::ChildPolished || event->type() == QEvent::LayoutRequest)
        keepPlaceInTabOrder();
    return QWebEngineView::event(event);
}

QWebEngineHistory* HtmlViewer::history() { return page()->history(); }

void HtmlViewer::load(const QUrl& url) { page()->load(url); }

void HtmlViewer::back() { page()->triggerAction(QWebEnginePage::Back); }

void HtmlViewer::forward() { page()->triggerAction(QWebEnginePage::Forward); }

void HtmlViewer::LoadURL(const QString& address) {
    // A path never goes through URL parsing, where "#" or "?" in a file's
    // name would cut it short. (":" starts the name of a program resource.)
    const bool path = QDir::isAbsolutePath(address) && !address.startsWith(QLatin1Char(':'));
    load(path ? QUrl::fromLocalFile(address) : QUrl(address));
}

void HtmlViewer::ZoomTextOut() {
    const qreal now = page()->zoomFactor();
    const auto smaller =
        std::find_if(std::rbegin(kZoomSteps), std::rend(kZoomSteps), [now](qreal step) { return step < now - 0.001; });
    if (smaller != std::rend(kZoomSteps))
        page()->setZoomFactor(*smaller);
}

void HtmlViewer::ZoomTextIn() {
    const qreal now = page()->zoomFactor();
    const auto larger =
        std::find_if(std::begin(kZoomSteps), std::end(kZoomSteps), [now](qreal step) { return step > now + 0.001; });
    if (larger != std::end(kZoomSteps))
        page()->setZoomFactor(*larger);
}

}  // namespace platform
