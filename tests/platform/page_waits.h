#pragma once
// What a test of a page view waits for instead of a time: the page's
// answer to a script of the test's own, which comes back behind what the
// page had still to tell, and the end of each navigation, which a
// navigation the view refuses (a local page's refresh, a FIFO's address)
// has too: it starts and ends stopped.

#include <QList>
#include <QObject>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

// Runs a script in the application's own world, which the page's settings
// do not reach, and waits for its answer: true.
inline bool pageAnswers(QWebEnginePage* page) {
    const auto answered = std::make_shared<bool>(false);
    page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                        [answered](const QVariant&) { *answered = true; });
    return QTest::qWaitFor([&answered] { return *answered; }, 10'000);
}

// The addresses of the navigations of `page` that have ended since this
// was made, however they ended: loaded, failed or stopped.
class NavigationEnds : public QObject {
public:
    explicit NavigationEnds(QWebEnginePage* page) {
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& loading) {
            if (loading.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                ended << loading.url();
        });
    }
    QList<QUrl> ended;
};
