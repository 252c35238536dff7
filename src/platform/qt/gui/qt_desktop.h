#pragma once
// The desktop around the program through Qt: the user's browser and file
// manager, the standard folders.
#include "platform/desktop.h"

namespace platform {

class QtDesktop final : public Desktop {
 public:
  bool openUrl(const QString& address) override;
  bool openFolder(const QString& path) override;
  QString desktopFolder() override;
  QString homeFolder() override;
  QString programFolder() override;
  QString sharedDataFolder() override;
};

}  // namespace platform
