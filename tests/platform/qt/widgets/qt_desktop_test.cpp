// The desktop's standard folders as Qt finds them for an account whose home
// is a temporary folder: no desktop folder until one is made.
#include "platform/qt/gui/qt_desktop.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QString& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name_, value.toLocal8Bit());
  }
  ~ScopedEnvironment() {
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST(QtDesktop, DesktopFolderOnlyWhenItExistsAndTheHomeFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // No user-dirs.dirs in this configuration folder: the desktop is "Desktop"
  // in the home folder.
  const ScopedEnvironment homeVariable("HOME", home.path());
  const ScopedEnvironment configVariable("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
  platform::QtDesktop desktop;

  EXPECT_EQ(desktop.homeFolder(), QDir::toNativeSeparators(home.path()));
  EXPECT_EQ(desktop.desktopFolder(), QString());

  ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
  EXPECT_EQ(desktop.desktopFolder(), QDir::toNativeSeparators(home.path() + QStringLiteral("/Desktop")));
}

}  // namespace
