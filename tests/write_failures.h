#pragma once
// A disk that fails the program's writes: through the writer's replaceable
// system calls anywhere, or for real on a small tmpfs where the test may
// mount one (as root, as CI runs). The calls also tell a test each moment
// at which the writer could be killed, and can act out a file system that
// makes no file without a name.

#include "text/document_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

namespace write_failures {

// Which call of the writer fails.
enum class Step { None, Write, Sync, Close, Rename };

struct Plan {
    Step failing = Step::None;
    qint64 room = 0;  // for Write: the bytes the disk still takes
    int error = ENOSPC;
    bool noUnnamedFiles = false;           // the file system refuses a file without a name
    std::function<void(Step)> after = {};  // told after each call of the writer that succeeded
};

inline Plan& plan() {
    static Plan current;
    return current;
}

inline int succeeded(Step step, int result) {
    if (result >= 0 && plan().after) {
        const int saved = errno;
        plan().after(step);
        errno = saved;
    }
    return result;
}

inline int openUnnamed(const char* folder, mode_t mode) {
    if (plan().noUnnamedFiles) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return text::systemWriteCalls().openUnnamed(folder, mode);
}

inline ssize_t write(int fd, const void* data, size_t size) {
    Plan& p = plan();
    if (p.failing == Step::Write) {
        if (p.room <= 0) {
            errno = p.error;
            return -1;
        }
        size = std::min<size_t>(size, size_t(p.room));
        p.room -= qint64(size);
    }
    const ssize_t written = ::write(fd, data, size);
    if (written >= 0)
        succeeded(Step::Write, 0);
    return written;
}

inline int fsync(int fd) {
    if (plan().failing == Step::Sync) {
        errno = plan().error;
        return -1;
    }
    return succeeded(Step::Sync, ::fsync(fd));
}

// Closes the file either way, as the system does, but may report an error.
inline int close(int fd) {
    const int closed = ::close(fd);
    if (plan().failing == Step::Close) {
        errno = plan().error;
        return -1;
    }
    return succeeded(Step::Close, closed);
}

inline int rename(const char* from, const char* to) {
    if (plan().failing == Step::Rename) {
        errno = plan().error;
        return -1;
    }
    return succeeded(Step::Rename, ::rename(from, to));
}

// The plan, for the scope.
class Failing {
public:
    explicit Failing(Plan p) : m_system(text::setWriteCalls({openUnnamed, write, fsync, close, rename})) {
        plan() = std::move(p);
    }
    ~Failing() {
        text::setWriteCalls(m_system);
        plan() = {};
    }
    Failing(const Failing&) = delete;
    Failing& operator=(const Failing&) = delete;

private:
    text::WriteCalls m_system;
};

// A tmpfs of 64 KiB mounted on a temporary folder for the scope. mounted()
// is false where that cannot be done; why says why.
class SmallTmpfs {
public:
    SmallTmpfs() {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=64k") != 0) {
            m_why = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes every byte left with one file.
    void fill() const {
        QFile filler(filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// Whether the file system of the folder makes files without a name, the
// writer's way of leaving nothing behind; empty, or why not.
inline QString whyNoUnnamedFiles(const QString& folder) {
    const int fd = text::systemWriteCalls().openUnnamed(QFile::encodeName(folder).constData(), 0600);
    if (fd < 0)
        return QStringLiteral(
                   "the file system of %1 makes no file without a name (%2): a save goes through a named "
                   "file there")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    return {};
}

// Where a test needs files without a name: skipped with the reason outside
// CI, a failure in CI, whose file system makes them.
#define WRITE_FAILURES_REQUIRE_UNNAMED_FILES(folder)                   \
    do {                                                               \
        const QString why = write_failures::whyNoUnnamedFiles(folder); \
        if (!why.isEmpty()) {                                          \
            if (qEnvironmentVariableIsSet("CI"))                       \
                QFAIL(qPrintable(why));                                \
            QSKIP(qPrintable(why));                                    \
        }                                                              \
    } while (false)

// Where a test needs the real full disk: skipped with the reason outside CI,
// a failure in CI, which runs as root and must run it.
#define WRITE_FAILURES_REQUIRE_MOUNTED(tmpfs)                                                                 \
    do {                                                                                                      \
        if (!(tmpfs).mounted()) {                                                                             \
            if (qEnvironmentVariableIsSet("CI"))                                                              \
                QFAIL(qPrintable((tmpfs).why()));                                                             \
            QSKIP(qPrintable((tmpfs).why() + QStringLiteral("; the rows through the write calls stand in"))); \
        }                                                                                                     \
    } while (false)

}  // namespace write_failures
