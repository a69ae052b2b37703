#pragma once
// The embedded HTML viewer. Renderer is the engine the program asks for
// (0 the system's own, 1 WebKit); both are served by Qt WebEngine here.

#include <QWebEngineView>

namespace platform {

class HtmlViewer : public QWebEngineView {
    Q_OBJECT
public:
    explicit HtmlViewer(QWidget* parent = nullptr);

    int renderer() const { return renderer_; }
    void setRenderer(int renderer) { renderer_ = renderer; }

signals:
    // A page finished loading; url is the page's address.
    void DocumentComplete(const QString& url);

private:
    int renderer_ = 0;
};

}  // namespace platform
