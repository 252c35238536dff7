#pragma once
// A desktop that records what it was asked to open.
#include "platform/desktop.h"

#include <QStringList>

namespace fakes {

class FakeDesktop final : public platform::Desktop {
 public:
  bool openUrl(const QString& address) override {
    openedUrls.append(address);
    return true;
  }
  bool openFolder(const QString& path) override {
    openedFolders.append(path);
    return true;
  }
  QString desktopFolder() override { return desktop; }
  QString programFolder() override { return program; }

  QStringList openedUrls;
  QStringList openedFolders;
  QString desktop = QStringLiteral("C:\\Users\\ann\\Desktop");
  QString program = QStringLiteral("C:\\Program Files\\Tessavane");
};

}  // namespace fakes
