#pragma once
// The operation that opens a file for reading raw bytes at any offset.
#include "platform/random_access_file.h"

#include <QString>
#include <memory>

namespace platform {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // Opens an existing file for reading only; nullptr when it cannot be
  // opened (missing, a folder, no permission). Never raises.
  virtual std::unique_ptr<RandomAccessFile> openForReading(const QString& path) = 0;
};

}  // namespace platform
