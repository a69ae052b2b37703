#pragma once
// The embedded HTML viewer of both HTML views. Renderer is the engine the
// program asks for (0 the system's own, 1 WebKit); both are served by Qt
// WebEngine here.
//
// A page loaded from a local file is a document someone handed the user (a
// bookmark export, a saved page), so it gets no more power than it needs to
// be read: it runs no scripts and opens no windows, it cannot read the
// user's other files, and it cannot take the view to another address by
// itself (a refresh), not even to another local file. Its own relative
// pictures and style sheets still show, and a link the user clicks still
// loads. Each load decides this anew, so a page from the network, such as an
// address the user typed, runs as in a browser.
//
// Whatever the way, a local address reaches the engine only where it names
// a regular file (or nothing, which fails as a missing page): a FIFO, a
// device, a socket or a folder is refused, as an address the user gives, a
// link, a refresh, a frame or a picture of a page alike.

#include <QPointer>
#include <QWebEngineView>

class QAccessibleInterface;

namespace platform {

// The page, and with it the web engine, is made when first needed: when the
// view is first shown or something is loaded or asked of it. Until then the
// view costs no more than an empty widget (the engine took 30 MB of the
// program's memory and a process of its own at start, for a preview many
// users never open). Everything the program does with the page goes through
// the members below, which make it first; QWebEngineView's own, called
// before, would make an unguarded one.
class HtmlViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlViewer(QWidget* parent = nullptr);

    QWebEnginePage* page();
    bool hasPage() const { return m_hasPage; }
    QWebEngineHistory* history();
    void load(const QUrl& url);
    void back();
    void forward();
    // QWebEngineView's own loads would go to an unguarded page when they
    // came first: loads go through load() and LoadURL().
    void setUrl(const QUrl&) = delete;
    void setHtml(const QString&, const QUrl& = QUrl()) = delete;
    void setContent(const QByteArray&, const QString& = QString(), const QUrl& = QUrl()) = delete;
    void reload() = delete;
    void triggerPageAction(QWebEnginePage::WebAction, bool = false) = delete;

    int renderer() const { return m_renderer; }
    void setRenderer(int renderer) { m_renderer = renderer; }

    // Loads an address: a native absolute path as the local file it names,
    // anything else ("about:blank", a typed address) exactly as given.
    void LoadURL(const QString& address);

    // One zoom step smaller or larger; the smallest and the largest step
    // hold.
    void ZoomTextOut();
    void ZoomTextIn();

signals:
    // A page arrived whole; url is the page's address. A load that fails
    // (a missing file, an address nobody answers) completes no page.
    void DocumentComplete(const QString& url);

protected:
    bool event(QEvent* event) override;

private:
    // Assistive technology reads a view without a page as the view, named,
    // with nothing in it yet: the engine's own reading of the view is valid
    // only once the page is made, and a screen reader found nothing where
    // the view is ("none") until it had been shown. That reading goes when
    // the page is made, and the engine's takes its place.
    static QAccessibleInterface* readWithoutPage(const QString& className, QObject* object);
    // The engine's widget, which takes the focus for the view, comes last
    // in the window's tab order when the engine makes it its focus proxy
    // (Tab from "Stop" went into the preview of a page not in front, Tab
    // from the tabs passed it by): it goes back where the view stands.
    void keepPlaceInTabOrder();

    int m_renderer = 0;
    bool m_hasPage = false;
    QAccessibleInterface* m_readWithoutPage = nullptr;
    QPointer<QWidget> m_tabStopBefore;  // the tab stop before the view, as designed
};

}  // namespace platform
