#pragma once
// A splash window in memory: pictures have the sizes the test gives them,
// and the test clicks the check box.
#include "platform/failure.h"
#include "platform/splash_view.h"
#include "platform/splash_view_events.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace splash_test {

class FakeSplashView final : public platform::SplashView {
 public:
  void setEventSink(platform::SplashViewEvents* s) override { sink = s; }

  QSize loadPicture(const QString& path) override {
    loadedPictures.append(path);
    if (!pictureSizes.contains(path)) {
      throw platform::Failure(platform::error_code::kInvalidPicture, QStringLiteral("Invalid picture"));
    }
    return pictureSizes.value(path);
  }
  void applyLayout(const platform::SplashLayout& l) override { layout = l; }
  bool isChecked() const override { return checked; }
  void show() override {
    visible = true;
    ++shows;
  }
  void hide() override { visible = false; }

  // A user's click: the box changes, then the handler runs.
  void click() {
    checked = !checked;
    if (sink) sink->checkBoxClicked();
  }

  platform::SplashViewEvents* sink = nullptr;
  QHash<QString, QSize> pictureSizes;
  QStringList loadedPictures;
  std::optional<platform::SplashLayout> layout;
  bool checked = false;
  bool visible = false;
  int shows = 0;
};

}  // namespace splash_test
