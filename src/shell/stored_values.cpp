/*
 * Converts stored texts to numbers and Booleans, raising a type mismatch on anything else.
 */
#include "shell/stored_values.h"

#include "platform/failure.h"

namespace shell {

double toNumber(const QString& text) {
  bool ok = false;
  // Blanks around the number are allowed: " 12 " gives 12, while "12a" raises.
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) throw platform::typeMismatch();
  return value;
}

bool toBoolean(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  // For example, "1" or "-3" gives true, "0" gives false, and "yes" raises.
  return toNumber(trimmed) != 0.0;
}

}  // namespace shell
