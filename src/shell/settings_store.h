#pragma once
// Reading and saving settings in the platform's per-user store. Every value is
// text; a read names its default; a write is durable when it returns.
#include "platform/settings_backend.h"
#include "shell/constants.h"

#include <QString>

namespace shell {

class SettingsStore {
 public:
  explicit SettingsStore(platform::SettingsBackend& backend) : backend_(backend) {}

  QString getSetting(const QString& application, const QString& section, const QString& key,
                     const QString& defaultValue);
  void saveSetting(const QString& application, const QString& section, const QString& key, const QString& value);

  // The program's own application name and section.
  QString get(const QString& key, const QString& defaultValue) {
    return getSetting(kSettingsApplication, kSettingsSection, key, defaultValue);
  }
  void save(const QString& key, const QString& value) {
    saveSetting(kSettingsApplication, kSettingsSection, key, value);
  }

 private:
  platform::SettingsBackend& backend_;
};

}  // namespace shell
