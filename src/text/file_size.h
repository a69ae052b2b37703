#pragma once
// The byte size of a file that can be read, as the file system records it:
// the count a whole read of the file gives, without reading it.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace text {

// The size of the regular file at path, once it has opened for reading;
// nullopt, with the reason in *error, when it does not open or is no regular
// file (a folder, a device, a FIFO: a FIFO opens without waiting for a
// writer and is refused).
std::optional<qint64> readableFileSize(const QString& path, QString* error = nullptr);

}  // namespace text
