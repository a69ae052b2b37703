#include "platform/controls/htmlviewer.h"

namespace platform {

HtmlViewer::HtmlViewer(QWidget* parent) : QWebEngineView(parent) {
    connect(this, &QWebEngineView::loadFinished, this, [this] { emit DocumentComplete(url().toString()); });
}

}  // namespace platform
