/*
 * Opens files as read-only QFile objects wrapped in RandomAccessFile, reading byte ranges at any
 * offset. Every read checks its range against the file size, so a short or failed read gives no
 * bytes rather than a partial buffer.
 */
#include "platform/qt/core/qt_file_reader.h"

#include <QFile>
#include <QFileInfo>

namespace platform {
namespace {

class QFileRandomAccess final : public RandomAccessFile {
 public:
  explicit QFileRandomAccess(const QString& path) : file_(path) {}

  // A sequential device cannot seek, so it is refused at open.
  bool open() { return file_.open(QIODevice::ReadOnly) && !file_.isSequential(); }

  qint64 size() const override { return file_.size(); }

  std::optional<QByteArray> readAt(qint64 offset, qint64 length) override {
    // The range is checked against the size before anything is allocated.
    if (offset < 0 || length < 0 || offset > file_.size() || length > file_.size() - offset) {
      return std::nullopt;
    }
    if (!file_.seek(offset)) return std::nullopt;
    QByteArray bytes = file_.read(length);
    // A short read counts as a failure. A zero-length read at the end of the file gives an empty
    // array.
    if (bytes.size() != length) return std::nullopt;
    return bytes;
  }

 private:
  QFile file_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> QtFileReader::openForReading(const QString& path) {
  // A folder path gives null without trying to open it.
  if (QFileInfo(path).isDir()) return nullptr;
  auto file = std::make_unique<QFileRandomAccess>(path);
  if (!file->open()) return nullptr;
  return file;
}

}  // namespace platform
