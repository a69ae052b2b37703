#pragma once
// What an operation on the main text gives back: the whole new text, or the
// text of the message box that reports its failure. On failure the caller
// leaves the main text as it was.

#include <QByteArray>
#include <QString>

#include <optional>

namespace text {

struct TextResult {
    std::optional<QByteArray> bytes;
    QString error;   // the message box text; empty on success
    QString detail;  // why it failed, for diagnostics; may be empty

    explicit operator bool() const { return bytes.has_value(); }
};

}  // namespace text
