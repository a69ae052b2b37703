#pragma once
// Reading a document whole and writing one whole, byte for byte: no
// conversion, no byte-order mark, line ends as they are. Every file the
// program writes goes through writeDocument().

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>

namespace text {

// The file's bytes, or nullopt with the reason in *error. Regular files only:
// a FIFO, a device or a socket is refused at once, without waiting for a
// writer or reading without end.
std::optional<QByteArray> readDocument(const QString& path, QString* error = nullptr);

// The same file's bytes as they are read, for a reader that keeps them
// elsewhere: `sized` is told the size the file has when opened (it can still
// grow or shrink), then `piece` gets them in order, at most kReadPieceBytes
// at a time. False with the reason in *error when the file cannot be opened
// or a read fails, after the pieces read before the failure.
inline constexpr qsizetype kReadPieceBytes = qsizetype{1} << 20;
bool readDocumentInPieces(const QString& path, const std::function<void(qint64 size)>& sized,
                          const std::function<void(QByteArrayView piece)>& piece, QString* error = nullptr);

// Replaces the file at path (the file a symbolic link names) with the bytes
// only once all of them are on disk: they go into a new file in its folder,
// which is written, synced and closed, each step checked, before it takes
// the target's name. That file has no name until then, so a save killed
// midway leaves nothing beside the target (where the file system cannot
// make such a file, it is written under a hidden name beside the target).
// On any failure the target keeps its old bytes, the new file is gone, and
// *error says why ("No space left on device"). Only a regular file the user
// may write is replaced: a folder, a FIFO, a socket or a device, and a file
// without write permission for the user, are refused and kept as they are.
// An existing file's permissions carry over; a new one gets the usual ones.
// False on failure.
bool writeDocument(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The system calls writeDocument() makes on the new file, replaceable so
// that tests can fail each of them as a full or failing disk would.
struct WriteCalls {
    int (*openUnnamed)(const char* folder, mode_t mode);  // a file without a name in the folder
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

// Installs the calls and returns the ones they replace.
WriteCalls setWriteCalls(const WriteCalls& calls);
WriteCalls systemWriteCalls();

}  // namespace text
