/*
 * Opens the path for reading to prove that it can be read, then takes type and size from that same
 * descriptor, so both answers concern one file even if the path changes meanwhile.
 */
#include "text/file_size.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace text {

namespace {

std::optional<qint64> failure(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<qint64> readableFileSize(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(error, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    const bool statted = ::fstat(fd, &status) == 0;
    // Kept before close(), which may overwrite errno.
    const int statError = errno;
    ::close(fd);
    if (!statted)
        return failure(error, QString::fromLocal8Bit(std::strerror(statError)));
    if (!S_ISREG(status.st_mode))
        return failure(error, QStringLiteral("not a regular file"));
    return qint64(status.st_size);
}

}  // namespace text
