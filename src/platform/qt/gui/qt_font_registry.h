#pragma once
// The font registry of a Qt GUI process: availability is the font database's
// family list, temporary fonts are Qt application fonts. Needs a
// QGuiApplication.
#include "platform/font_registry.h"

#include <utility>
#include <vector>

namespace platform {

class QtFontRegistry final : public FontRegistry {
 public:
  QtFontRegistry() = default;
  ~QtFontRegistry() override;
  QtFontRegistry(const QtFontRegistry&) = delete;
  QtFontRegistry& operator=(const QtFontRegistry&) = delete;

  bool isFamilyAvailable(const QString& family) override;
  bool addTemporaryFont(const QString& path) override;
  void removeTemporaryFont(const QString& path) override;

 private:
  // Application-font ids by the path they were added from, oldest first.
  std::vector<std::pair<QString, int>> added_;
};

}  // namespace platform
