#include "platform/qt/gui/cursor_file.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace platform {
namespace {

// The hot spot of the first image of a .cur file (bytes 10..13 of the file:
// the directory entry's planes and bit-count fields hold it).
std::optional<QPoint> curHotSpot(const QByteArray& head) {
  if (head.size() < 22) return std::nullopt;
  const auto u16 = [&](int at) {
    return static_cast<int>(static_cast<unsigned char>(head[at]) | (static_cast<unsigned char>(head[at + 1]) << 8));
  };
  if (u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return std::nullopt;
  return QPoint(u16(10), u16(12));
}

}  // namespace

std::optional<QCursor> loadCursorFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray head = file.read(22);
  file.close();

  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  const std::optional<QPoint> hot = curHotSpot(head);
  return hot ? QCursor(QPixmap::fromImage(image), hot->x(), hot->y()) : QCursor(QPixmap::fromImage(image));
}

}  // namespace platform
