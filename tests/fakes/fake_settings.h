/*
 * Keeps settings in a hash whose key joins application, section and key with slashes, so value()
 * and setValue() reach the same entries as the put() and get() helpers, which use the program's
 * fixed application and section. Setting failReads or failWrites makes the matching call throw a
 * platform::Failure before the store is touched. Each successful write is also appended to writes
 * as key=value, without application or section, so tests can check what was saved.
 */
#pragma once
// An in-memory settings store that can be told to fail.
#include "platform/failure.h"
#include "platform/settings_backend.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace fakes {

class FakeSettings final : public platform::SettingsBackend {
 public:
  std::optional<QString> value(const QString& application, const QString& section, const QString& key) override {
    if (failReads) throw platform::Failure(57, QStringLiteral("The settings file could not be read"));
    const auto it = values.constFind(fullKey(application, section, key));
    // A missing key gives nullopt, which callers can tell apart from a stored empty string.
    if (it == values.cend()) return std::nullopt;
    return *it;
  }
  void setValue(const QString& application, const QString& section, const QString& key, const QString& value) override {
    if (failWrites) throw platform::Failure(70, QStringLiteral("The settings file could not be saved"));
    values.insert(fullKey(application, section, key), value);
    writes.append(key + QLatin1Char('=') + value);
  }

  // The program's own entries.
  void put(const QString& key, const QString& value) {
    values.insert(fullKey(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"), key), value);
  }
  std::optional<QString> get(const QString& key) const {
    const auto it = values.constFind(fullKey(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"), key));
    if (it == values.cend()) return std::nullopt;
    return *it;
  }

  static QString fullKey(const QString& a, const QString& s, const QString& k) {
    return a + QLatin1Char('/') + s + QLatin1Char('/') + k;
  }

  QHash<QString, QString> values;
  QStringList writes;
  bool failReads = false;
  bool failWrites = false;
};

}  // namespace fakes
