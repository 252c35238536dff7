#include "tools/make_icon/icon_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace make_icon {
namespace {

// One layer sheet: a slanted rounded card, as a layer looks in a 3-D stack.
QPainterPath sheet(double left, double top, double width, double height, double slant) {
  QPainterPath path;
  path.moveTo(left + slant, top);
  path.lineTo(left + width + slant, top);
  path.lineTo(left + width, top + height);
  path.lineTo(left, top + height);
  path.closeSubpath();
  return path;
}

}  // namespace

QImage paintIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything is drawn on a 64-unit grid and scaled, so the sizes agree.
  painter.scale(size / 64.0, size / 64.0);

  QLinearGradient tile(0, 2, 0, 62);
  tile.setColorAt(0, QColor(0x2a, 0x7f, 0xe0));
  tile.setColorAt(1, QColor(0x10, 0x3c, 0x8c));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

  // Three layers, back to front, each lighter than the one behind it.
  const QColor layers[] = {QColor(255, 255, 255, 110), QColor(255, 255, 255, 170), QColor(255, 255, 255, 245)};
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(layers[i]);
    painter.drawPath(sheet(10, 14 + i * 9, 30, 14, 8));
  }

  // The result: a round green badge with a downward arrow into it.
  painter.setBrush(QColor(0x2e, 0xb8, 0x5c));
  painter.drawEllipse(QPointF(47, 47), 12, 12);
  QPainterPath arrow;
  arrow.moveTo(44.5, 38.5);
  arrow.lineTo(49.5, 38.5);
  arrow.lineTo(49.5, 45.5);
  arrow.lineTo(53.5, 45.5);
  arrow.lineTo(47, 53.5);
  arrow.lineTo(40.5, 45.5);
  arrow.lineTo(44.5, 45.5);
  arrow.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(arrow);
  painter.end();
  return image;
}

}  // namespace make_icon
