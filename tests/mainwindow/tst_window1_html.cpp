// The "HTML Viewer" tab on Qt WebEngine: loads of about:blank and local
// files only.

#include "window1_driver.h"

#include "platform/controls/htmlviewer.h"
#include "platform/controls/progresswheel.h"
#include "platform/msgbox_capture.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

class TestWindow1Html : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void blankPageAppliesRenderer_data();
    void blankPageAppliesRenderer();
    void connect_data();
    void connect();
    void historyFollowsCompletedPages();
    void zoomSteps();

private:
    Window1* w = nullptr;
    QTemporaryDir dir;
};

void TestWindow1Html::initTestCase() {
    QVERIFY(dir.isValid());
    for (const char* name : {"a.html", "b.html"}) {
        QFile page(dir.filePath(name));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>page</body></html>");
    }
    w = driver::openMainWindow();
    w->TabPanel1->setCurrentIndex(1);
}

// The page goes before the web engine's profile does.
void TestWindow1Html::cleanupTestCase() {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindow1Html::blankPageAppliesRenderer_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("renderer");
    QTest::newRow("Native") << 0 << 0;
    QTest::newRow("WebKit") << 1 << 1;
    QTest::newRow("no row") << -1 << 0;
}

void TestWindow1Html::blankPageAppliesRenderer() {
    QFETCH(int, row);
    QFETCH(int, renderer);
    driver::prepare(w, "text");
    w->ComboBox1->setCurrentIndex(row);
    QSignalSpy complete(w->HTMLview, &platform::HtmlViewer::DocumentComplete);
    w->BevelButton14->click();
    QCOMPARE(w->HTMLview->renderer(), renderer);
    QCOMPARE(w->Label2->text(), QString("Status : (about:blank) Completed. "));
    QVERIFY(complete.wait(10000));
    w->ComboBox1->setCurrentIndex(0);
}

void TestWindow1Html::connect_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("connecting");  // another Connect holds its flag
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("loads");
    QTest::newRow("empty address") << "" << false << "Status : before" << false;
    QTest::newRow("busy") << "about:blank" << true << "Status : (Connect) another task running now. (about:blank)"
                          << false;
    QTest::newRow("loads as typed") << "about:blank" << false << "Status : (Connect) Transfer Completed. (about:blank)"
                                    << true;
}

void TestWindow1Html::connect() {
    QFETCH(QString, address);
    QFETCH(bool, connecting);
    QFETCH(QString, status);
    QFETCH(bool, loads);
    driver::prepare(w, "text");
    Module1::rrnHTML = connecting;
    w->TextField5->setText(address);
    QSignalSpy started(w->HTMLview, &QWebEngineView::loadStarted);
    w->BevelButton19->click();
    QCOMPARE(w->Label2->text(), status);
    QCOMPARE(Module1::rrnHTML, connecting);
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->ProgressBar1->isHidden());
    QCOMPARE(started.wait(loads ? 10000 : 200), loads);
}

// Back and Forward follow the history once each page is complete, and do
// nothing while a task runs on the main text.
void TestWindow1Html::historyFollowsCompletedPages() {
    driver::prepare(w, "text");
    QSignalSpy complete(w->HTMLview, &platform::HtmlViewer::DocumentComplete);
    for (const char* name : {"a.html", "b.html"}) {
        w->TextField5->setText(QUrl::fromLocalFile(dir.filePath(name)).toString());
        w->BevelButton19->click();
        QVERIFY(complete.wait(10000));
    }
    QVERIFY(w->BevelButton17->isEnabled());
    QVERIFY(!w->BevelButton18->isEnabled());

    Module1::rrn = true;
    w->BevelButton17->click();
    QVERIFY(!complete.wait(300));
    QVERIFY(Module1::rrn);
    QVERIFY(w->ProgressWheel1->isHidden());

    Module1::rrn = false;
    w->BevelButton17->click();
    QVERIFY(complete.wait(10000));
    QVERIFY(w->HTMLview->url().toString().endsWith("a.html"));
    QVERIFY(w->BevelButton18->isEnabled());
    QVERIFY(!Module1::rrn);
}

void TestWindow1Html::zoomSteps() {
    w->HTMLview->setZoomFactor(1.0);
    w->BevelButton16->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 1.1);
    w->BevelButton15->click();
    w->BevelButton15->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 0.9);
    w->HTMLview->setZoomFactor(0.25);
    w->BevelButton15->click();
    QCOMPARE(w->HTMLview->zoomFactor(), 0.25);  // the smallest step holds
}

QTEST_MAIN(TestWindow1Html)
#include "tst_window1_html.moc"
