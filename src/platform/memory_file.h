#pragma once
// A RandomAccessFile over bytes held in memory: fuzzers and tests feed
// parsers through it.
#include "platform/random_access_file.h"

namespace platform {

class MemoryFile final : public RandomAccessFile {
 public:
  explicit MemoryFile(QByteArray bytes) : bytes_(std::move(bytes)) {}

  qint64 size() const override { return bytes_.size(); }

  std::optional<QByteArray> readAt(qint64 offset, qint64 length) override {
    if (offset < 0 || length < 0 || offset > bytes_.size() || length > bytes_.size() - offset) {
      return std::nullopt;
    }
    return bytes_.mid(offset, length);
  }

 private:
  QByteArray bytes_;
};

}  // namespace platform
