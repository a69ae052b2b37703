#include "text/document_file.h"

#include "text/result_buffer.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace text {

std::optional<QByteArray> readDocument(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Reserved once at the file's size, on huge pages where the kernel offers
    // them (see result_buffer.h): a large file is read straight into it.
    ResultBuffer room;
    room.reserve(file.size());
    QByteArray bytes = std::move(room).take();
    bytes.resize(file.size());
    bytes.resize(std::max<qint64>(file.read(bytes.data(), bytes.size()), 0));
    bytes += file.readAll();  // what the size did not tell: a file that grew, or one that tells none
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool writeDocument(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // commit() does not see a failure of the last buffered write (a full
    // disk, a file size limit) and would put a cut-off file in place: the
    // flush is checked first, and a file not committed is discarded.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

}  // namespace text
