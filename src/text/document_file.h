#pragma once
// Reading a document whole and writing one whole, byte for byte: no
// conversion, no byte-order mark, line ends as they are.

#include <QByteArray>
#include <QString>

#include <optional>

namespace text {

// The file's bytes, or nullopt with the reason in *error.
std::optional<QByteArray> readDocument(const QString& path, QString* error = nullptr);

// Writes the bytes through a temporary file that replaces the target only
// once everything is written, so a failed write leaves an existing file
// intact. False, with the reason in *error, on failure.
bool writeDocument(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace text
