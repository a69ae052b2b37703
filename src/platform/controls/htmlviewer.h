#pragma once
// The embedded HTML viewer of both HTML views. Renderer is the engine the
// program asks for (0 the system's own, 1 WebKit); both are served by Qt
// WebEngine here.

#include <QWebEngineView>

namespace platform {

class HtmlViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlViewer(QWidget* parent = nullptr);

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
    // A page finished loading; url is the page's address.
    void DocumentComplete(const QString& url);

private:
    int m_renderer = 0;
};

}  // namespace platform
