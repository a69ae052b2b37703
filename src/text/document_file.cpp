#include "text/document_file.h"

#include "text/result_buffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace text {

namespace {

WriteCalls& calls() {
    static WriteCalls installed = systemWriteCalls();
    return installed;
}

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool failWith(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Why a folder, a FIFO, a socket or a device is neither read nor replaced.
QString notRegularFile(mode_t mode) {
    return S_ISDIR(mode) ? systemError(EISDIR) : QStringLiteral("Not a regular file");
}

// The file a write replaces: the one a symbolic link names, so that the
// link stays a link.
QString targetOf(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

// The permissions a file made by the program gets when it replaces none.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes all bytes, going on after a short write; the error of the write
// that failed, or 0.
int writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = calls().write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;  // the disk takes nothing and says nothing
        data += written;
        size -= written;
    }
    return 0;
}

// A regular file opened for reading, with its size; -1 with the reason in
// *error otherwise. Opened without waiting, so a FIFO with no writer answers
// at once; the opened file itself is then checked, so nothing can swap it
// in between.
int openRegularFile(const QString& path, qint64* size, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failWith(error, systemError(errno));
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        failWith(error, systemError(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        failWith(error, notRegularFile(status.st_mode));
        return -1;
    }
    *size = status.st_size;
    return fd;
}

}  // namespace

WriteCalls systemWriteCalls() { return {::write, ::fsync, ::close, ::rename}; }

WriteCalls setWriteCalls(const WriteCalls& replacement) { return std::exchange(calls(), replacement); }

std::optional<QByteArray> readDocument(const QString& path, QString* error) {
    qint64 size = 0;
    const int fd = openRegularFile(path, &size, error);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failWith(error, file.errorString());
        return std::nullopt;
    }
    // Reserved once at the file's size, on huge pages where the kernel offers
    // them (see result_buffer.h): a large file is read straight into it.
    ResultBuffer room;
    room.reserve(size);
    QByteArray bytes = std::move(room).take();
    bytes.resize(size);
    bytes.resize(std::max<qint64>(file.read(bytes.data(), bytes.size()), 0));
    bytes += file.readAll();  // what the size did not tell: a file that grew meanwhile
    if (file.error() != QFileDevice::NoError) {
        failWith(error, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool readDocumentInPieces(const QString& path, const std::function<void(qint64 size)>& sized,
                          const std::function<void(QByteArrayView piece)>& piece, QString* error) {
    qint64 size = 0;
    const int fd = openRegularFile(path, &size, error);
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    sized(size);
    QByteArray buffer(kReadPieceBytes, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(fd, buffer.data(), size_t(buffer.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return failWith(error, systemError(errno));
        if (read == 0)
            return true;
        piece(QByteArrayView(buffer.constData(), read));
    }
}

bool writeDocument(const QString& path, const QByteArray& bytes, QString* error) {
    const QString target = targetOf(path);
    const QFileInfo targetInfo(target);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    // Only a file is replaced: a folder, a FIFO, a socket or a device keeps
    // its place (a new file renamed over a device that a link names would
    // take the device away from every program).
    if (replacing && !S_ISREG(old.st_mode))
        return failWith(error, notRegularFile(old.st_mode));
    // The new file takes the old one's name by a rename, which asks only
    // the folder; a file the user may not write is refused here, as writing
    // into it would have been.
    if (replacing && ::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
        return failWith(error, systemError(errno));
    // The new file lies beside the target, so that taking its name is one
    // rename within one file system.
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(error, systemError(errno));
    ::fchmod(fd, replacing ? old.st_mode & 07777 : newFileMode());
    if (replacing && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the owner or root may give it away; the bytes matter more.
    }

    int code = writeAll(fd, bytes.constData(), bytes.size());
    if (!code && calls().fsync(fd) != 0)
        code = errno;
    // Some file systems report a failed write only when the file is closed.
    if (calls().close(fd) != 0 && !code)
        code = errno;
    if (!code && calls().rename(temporary.constData(), targetName.constData()) != 0)
        code = errno;
    if (code) {
        ::unlink(temporary.constData());
        return failWith(error, systemError(code));
    }
    // The new name on disk too. The file has taken the target's place by
    // now, so a failure here cannot be undone and is not one of the write.
    const int folder =
        ::open(QFile::encodeName(targetInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace text
