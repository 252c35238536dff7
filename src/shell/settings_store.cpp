/*
 * Reads and writes text settings through the platform backend, keyed by application, section and
 * key.
 */
#include "shell/settings_store.h"

namespace shell {

QString SettingsStore::getSetting(const QString& application, const QString& section, const QString& key,
                                  const QString& defaultValue) {
  const std::optional<QString> stored = backend_.value(application, section, key);
  // The default is used only when the backend has no value. A stored empty text comes back empty,
  // not as the default.
  return stored ? *stored : defaultValue;
}

void SettingsStore::saveSetting(const QString& application, const QString& section, const QString& key,
                                const QString& value) {
  backend_.setValue(application, section, key, value);
}

}  // namespace shell
