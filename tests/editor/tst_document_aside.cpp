// A document put aside answers only the thread that owns it: a call from
// any other ends the program, in every build, as no sanitizer sees two
// threads inside Scintilla. Each such call is made by this test run again
// for its one case, in a child process whose end is looked at here.

#include "editor/textarea_loading.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <thread>

namespace {

// Set in the child's environment: the call it is to make.
constexpr char kCallVariable[] = "VELORIN_DOCUMENT_ASIDE_CALL";

// Makes one call to a document put aside that its owner did not make.
void callWithoutOwning(const QByteArray& call) {
    editor::DocumentAside aside;
    aside.append("<DL>\n");
    if (call == "asked by another thread") {
        std::thread([&aside] { Q_UNUSED(aside.length()); }).join();
    } else if (call == "asked while nobody owns it") {
        aside.handOver();
        Q_UNUSED(aside.length());
        aside.takeOver();
    } else if (call == "taken over while another thread owns it") {
        std::thread([&aside] { aside.takeOver(); }).join();
    } else {
        QFAIL(call.constData());
    }
}

}  // namespace

class TestDocumentAside : public QObject {
    Q_OBJECT
private slots:
    void callWithoutOwningEndsTheProgram_data();
    void callWithoutOwningEndsTheProgram();
};

void TestDocumentAside::callWithoutOwningEndsTheProgram_data() {
    QTest::addColumn<QByteArray>("told");
    const QByteArray asked("A document put aside was asked by a thread that does not own it");
    QTest::newRow("asked by another thread") << asked;
    QTest::newRow("asked while nobody owns it") << asked;
    QTest::newRow("taken over while another thread owns it")
        << QByteArray("A document put aside was taken over while another thread owns it");
}

void TestDocumentAside::callWithoutOwningEndsTheProgram() {
    QFETCH(QByteArray, told);
    if (const QByteArray call = qgetenv(kCallVariable); !call.isEmpty()) {
        callWithoutOwning(call);
        return;  // the program goes on: the parent sees it end normally
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kCallVariable), QString::fromLatin1(QTest::currentDataTag()));
    // Its end is expected: no stack trace and no core file.
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("callWithoutOwningEndsTheProgram:") + QString::fromLatin1(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, output.constData());
    QVERIFY2(output.contains(told), output.constData());
}

QTEST_MAIN(TestDocumentAside)
#include "tst_document_aside.moc"
