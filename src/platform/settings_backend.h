#pragma once
// The per-user store of named text values.
#include <QString>
#include <optional>

namespace platform {

class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;
  // The stored value, or nothing when the entry does not exist. Raises
  // Failure when the store cannot be read.
  virtual std::optional<QString> value(const QString& application, const QString& section, const QString& key) = 0;
  // Stores the value durably before returning; raises Failure otherwise.
  virtual void setValue(const QString& application, const QString& section, const QString& key,
                        const QString& value) = 0;
};

}  // namespace platform
