#pragma once
// The splash window: frameless, white, kept out of the task bar, with the
// picture at the top left, the "Hide this at next startup" check box and a
// one-pixel border. It places everything where the layout says and forwards
// the check box's clicks.
#include "platform/splash_view.h"
#include "platform/splash_view_events.h"

#include <QPixmap>
#include <QWidget>

class QCheckBox;

namespace platform {

class QtSplashView final : public QWidget, public SplashView {
  Q_OBJECT

 public:
  explicit QtSplashView(QWidget* parent = nullptr);

  void setEventSink(SplashViewEvents* sink) override { sink_ = sink; }
  QSize loadPicture(const QString& path) override;
  void applyLayout(const SplashLayout& layout) override;
  bool isChecked() const override;
  void show() override;
  void hide() override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SplashViewEvents* sink_ = nullptr;
  QCheckBox* check_ = nullptr;
  QPixmap picture_;
  SplashLayout layout_;
};

}  // namespace platform
