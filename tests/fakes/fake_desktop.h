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
    return opensFolders;
  }
  QString desktopFolder() override { return desktop; }
  QString homeFolder() override { return home; }
  QString programFolder() override { return program; }
  QString sharedDataFolder() override { return sharedData; }

  QStringList openedUrls;
  QStringList openedFolders;
  // False: a desktop without a file manager, where opening a folder fails.
  bool opensFolders = true;
  // Empty: the account has no desktop folder.
  QString desktop = QStringLiteral("C:\\Users\\ann\\Desktop");
  // Empty by default: a platform that knows no home folder either, so a
  // missing desktop folder leaves no folder to fall back on.
  QString home;
  QString program = QStringLiteral("C:\\Program Files\\Tessavane");
  // Empty: the files are looked up beside the program only.
  QString sharedData;
};

}  // namespace fakes
