#pragma once
// The desktop around the program: opening addresses and folders, the
// desktop folder, the program's own folder.
#include <QString>

namespace platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a web address in the user's browser; false when nothing opened it.
  virtual bool openUrl(const QString& address) = 0;
  // Shows a folder in the user's file manager; false when nothing opened it.
  virtual bool openFolder(const QString& path) = 0;
  // The user's desktop folder without a trailing separator; the empty text
  // when the platform has none or the folder does not exist (an account on a
  // fresh or headless machine often has no desktop folder yet).
  virtual QString desktopFolder() = 0;
  // The user's home folder without a trailing separator; the empty text when
  // the platform has none.
  virtual QString homeFolder() = 0;
  // The folder of the program's executable, without a trailing separator.
  virtual QString programFolder() = 0;
  // Where an installed program keeps the files that a build keeps beside the
  // program (pointer images, Samples, Splash), without a trailing separator;
  // the empty text when there is no such folder.
  virtual QString sharedDataFolder() = 0;
};

}  // namespace platform
