#pragma once
// A FIFO for the tests that must never see it opened for reading. A reader
// that reached it would wait in open() for a writer for ever (and with it a
// test, or the web engine's loader and the program's end). The probe asks
// without waiting: opening the FIFO for writing without blocking succeeds
// only while a reader has it open, and closing it at once lets that reader
// go on, to an empty file, so a test that finds one ends all the same.

#include <QFile>
#include <QString>
#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoProbe {
public:
    explicit FifoProbe(QString path) : m_path(std::move(path)) {
        m_made = ::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
    }
    ~FifoProbe() { readerCame(); }
    FifoProbe(const FifoProbe&) = delete;
    FifoProbe& operator=(const FifoProbe&) = delete;

    bool isMade() const { return m_made; }
    const QString& path() const { return m_path; }

    // True when a reader has the FIFO open now; lets it go on.
    bool readerCame() const {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    // True once `ended` holds (what named the FIFO has run its course: the
    // navigation to it ended, refused) and no reader has come by then.
    // False as soon as a reader comes, or where nothing ends within ten
    // seconds: a reader held in open() keeps its load from ending.
    bool noReaderBy(const std::function<bool()>& ended) const {
        bool came = false;
        const bool settled = QTest::qWaitFor(
            [&] {
                came = readerCame();
                return came || ended();
            },
            10'000);
        return settled && !came && !readerCame();
    }

private:
    QString m_path;
    bool m_made = false;
};
