#pragma once
// A file opened for reading raw bytes at any offset. Parsers read through
// this rather than through a stream so that an offset taken from the file
// itself can be checked against the size before anything is read.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace platform {

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // Size of the file in bytes when it was opened.
  virtual qint64 size() const = 0;
  // Exactly length bytes from offset, or nothing when the range does not lie
  // inside the file or the read fails.
  virtual std::optional<QByteArray> readAt(qint64 offset, qint64 length) = 0;
};

}  // namespace platform
