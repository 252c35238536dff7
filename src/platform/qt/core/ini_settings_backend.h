#pragma once
// The per-user store as an INI file: one file per application name in the
// user's configuration folder, one group per section. Each write is synced to
// disk before it returns; the file is locked and merged on every sync, so two
// running copies keep each other's keys.
#include "platform/settings_backend.h"

#include <QString>

namespace platform {

class IniSettingsBackend final : public SettingsBackend {
 public:
  // folder: where the "<application>.ini" files live; the empty text means
  // the user's configuration folder.
  explicit IniSettingsBackend(QString folder = QString());

  std::optional<QString> value(const QString& application, const QString& section, const QString& key) override;
  void setValue(const QString& application, const QString& section, const QString& key, const QString& value) override;

  QString fileFor(const QString& application) const;

 private:
  QString folder_;
};

}  // namespace platform
