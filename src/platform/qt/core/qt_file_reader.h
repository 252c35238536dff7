#pragma once
// Reads files as raw bytes at any offset through QFile.
#include "platform/file_reader.h"

namespace platform {

class QtFileReader final : public FileReader {
 public:
  std::unique_ptr<RandomAccessFile> openForReading(const QString& path) override;
};

}  // namespace platform
