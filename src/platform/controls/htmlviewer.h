#pragma once
// The embedded HTML viewer. Renderer is the engine the program asks for
// (0 the system's own, 1 WebKit); both are served by Qt WebEngine here.

#include <QWebEngineView>

namespace platform {

class HtmlViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlViewer(QWidget* parent = nullptr);

    int renderer() const { return m_renderer; }
    void setRenderer(int renderer) { m_renderer = renderer; }

signals:
    // A page finished loading; url is the page's address.
    void DocumentComplete(const QString& url);

private:
    int m_renderer = 0;
};

}  // namespace platform
