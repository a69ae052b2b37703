#include "text/document_file.h"

#include "text/result_buffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// What a write into a new file needs to know: where it goes, and the file
// it replaces, whose permissions and owner it takes (none for a new one).
struct NewFile {
    QByteArray target;
    QByteArray folder;
    const struct stat* old = nullptr;
};

// Gives the new file its permissions and owner, then writes all bytes into
// it, syncs and closes it, each step checked; the error, or 0.
int fillAndClose(int fd, const NewFile& file, const QByteArray& bytes) {
    ::fchmod(fd, file.old ? file.old->st_mode & 07777 : newFileMode());
    if (file.old && ::fchown(fd, file.old->st_uid, file.old->st_gid) != 0) {
        // Only the owner or root may give it away; the bytes matter more.
    }
    int code = writeAll(fd, bytes.constData(), bytes.size());
    if (!code && calls().fsync(fd) != 0)
        code = errno;
    // Some file systems report a failed write only when the file is closed.
    if (calls().close(fd) != 0 && !code)
        code = errno;
    return code;
}

// A name beside the target that nothing has yet, from this template: the
// new file lies beside it so that taking its name is one rename within one
// file system.
QByteArray besideTarget(const NewFile& file) {
    const QFileInfo target(QFile::decodeName(file.target));
    return file.folder + "/." + QFile::encodeName(target.fileName()) + ".XXXXXX";
}

// The template with its Xs replaced by letters and digits chosen at random.
QByteArray chosenName(QByteArray name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        name[i] = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

// Where a file system makes no file without a name (or the system cannot
// give one a name afterwards), the new file is written under a name.
constexpr int kNoUnnamedFiles = -1;

bool unnamedFilesRefused(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

bool linkRefused(int code) { return code == ENOENT || code == EPERM || code == EOPNOTSUPP; }

// The new file is written without a name and gets one only once all its
// bytes are on disk: the target's own where there is no target yet, else a
// name beside it that at once replaces the target. A save killed before
// that leaves nothing behind (the system frees a file without a name with
// its last descriptor); only one killed between those two calls leaves the
// name beside. The error, 0, or kNoUnnamedFiles.
int writeUnnamed(const NewFile& file, const QByteArray& bytes) {
    const int fd = calls().openUnnamed(file.folder.constData(), 0600);
    if (fd < 0)
        return unnamedFilesRefused(errno) ? kNoUnnamedFiles : errno;
    // A second descriptor keeps the file while the first one's close says
    // whether the write came through.
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        const int code = errno;
        ::close(fd);
        return code;
    }
    const auto closeKept = qScopeGuard([kept] { ::close(kept); });
    if (const int code = fillAndClose(fd, file, bytes))
        return code;
    // Named through its descriptor's entry in /proc: linking the descriptor
    // itself (AT_EMPTY_PATH) is for processes that may read any file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(kept);
    const auto linkAs = [&self](const QByteArray& name) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    };
    if (!file.old) {
        const int code = linkAs(file.target);
        if (code != EEXIST)  // else one came meanwhile, and is replaced as any other
            return linkRefused(code) ? kNoUnnamedFiles : code;
    }
    const QByteArray pattern = besideTarget(file);
    for (int tries = 0;; ++tries) {
        const QByteArray beside = chosenName(pattern);
        const int code = linkAs(beside);
        if (code == EEXIST && tries < 100)
            continue;
        if (code)
            return linkRefused(code) ? kNoUnnamedFiles : code;
        if (calls().rename(beside.constData(), file.target.constData()) != 0) {
            const int failed = errno;
            ::unlink(beside.constData());
            return failed;
        }
        return 0;
    }
}

// The same through a file that has a name beside the target from the
// start, where the file system cannot do otherwise: a save killed midway
// leaves that file. The error, or 0.
int writeNamed(const NewFile& file, const QByteArray& bytes) {
    QByteArray temporary = besideTarget(file);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int code = fillAndClose(fd, file, bytes);
    if (!code && calls().rename(temporary.constData(), file.target.constData()) != 0)
        code = errno;
    if (code)
        ::unlink(temporary.constData());
    return code;
}

int openUnnamed(const char* folder, mode_t mode) { return ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); }

}  // namespace

WriteCalls systemWriteCalls() { return {openUnnamed, ::write, ::fsync, ::close, ::rename}; }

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
    const QByteArray target = QFile::encodeName(targetOf(path));
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // Only a file is replaced: a folder, a FIFO, a socket or a device keeps
    // its place (a new file renamed over a device that a link names would
    // take the device away from every program).
    if (replacing && !S_ISREG(old.st_mode))
        return failWith(error, notRegularFile(old.st_mode));
    // The new file takes the old one's name by a rename, which asks only
    // the folder; a file the user may not write is refused here, as writing
    // into it would have been.
    if (replacing && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return failWith(error, systemError(errno));
    const NewFile file{target, QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath()),
                       replacing ? &old : nullptr};
    int code = writeUnnamed(file, bytes);
    if (code == kNoUnnamedFiles)
        code = writeNamed(file, bytes);
    if (code)
        return failWith(error, systemError(code));
    // The new name on disk too. The file has taken the target's place by
    // now, so a failure here cannot be undone and is not one of the write.
    const int folder = ::open(file.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace text
