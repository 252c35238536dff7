#pragma once
#include "platform/event_pump.h"
#include "platform/desktop.h"

namespace platform {

class QtDesktop final : public Desktop {
 public:
  bool openUrl(const QString& address) override;
  bool openFolder(const QString& path) override;
  QString desktopFolder() override;
  QString programFolder() override;
};

class QtEventPump final : public EventPump {
 public:
  void processEvents() override;
};

}  // namespace platform
