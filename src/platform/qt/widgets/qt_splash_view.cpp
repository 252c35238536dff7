#include "platform/qt/widgets/qt_splash_view.h"

#include "platform/failure.h"
#include "platform/qt/widgets/twips.h"

#include <QCheckBox>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace platform {
namespace {

QPoint toPixels(QPoint twips) { return {twipsToPixels(twips.x()), twipsToPixels(twips.y())}; }

QRect toPixels(const QRect& twips) { return twipsRect(twips.left(), twips.top(), twips.width(), twips.height()); }

void makeWhite(QWidget* widget) {
  QPalette palette = widget->palette();
  // Window is the form's background; a check box paints its own with Button.
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
    palette.setColor(role, Qt::white);
  }
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

}  // namespace

QtSplashView::QtSplashView(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  makeWhite(this);
  // The size the window has before a picture fits it.
  resize(twipsToPixels(4560), twipsToPixels(3030));

  check_ = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
  check_->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  makeWhite(check_);
  check_->setGeometry(twipsRect(120, 1200, 4215, 375));
  connect(check_, &QCheckBox::clicked, this, [this] {
    if (sink_) sink_->checkBoxClicked();
  });
}

QSize QtSplashView::loadPicture(const QString& path) {
  QImageReader reader(path);
  const QImage image = reader.read();
  if (image.isNull()) {
    throw Failure(error_code::kInvalidPicture,
                  QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString()));
  }
  picture_ = QPixmap::fromImage(image);
  return image.size();
}

void QtSplashView::applyLayout(const SplashLayout& layout) {
  layout_ = layout;
  setWindowTitle(layout.caption);
  setFixedSize(twipsToPixels(layout.clientSize.width()), twipsToPixels(layout.clientSize.height()));
  check_->setGeometry(toPixels(layout.checkBox));
  // Centred with its fitted size.
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  update();
}

bool QtSplashView::isChecked() const { return check_->isChecked(); }

void QtSplashView::show() {
  QWidget::show();
  raise();
}

void QtSplashView::hide() { QWidget::hide(); }

void QtSplashView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The picture keeps its natural size; what its control adds below it is
  // background.
  painter.drawPixmap(toPixels(layout_.picture.topLeft()), picture_);
  // The border goes over the picture, so it frames it on every side.
  painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
  for (const SplashLine& line : layout_.lines) {
    painter.drawLine(toPixels(line.from), toPixels(line.to));
  }
}

}  // namespace platform
