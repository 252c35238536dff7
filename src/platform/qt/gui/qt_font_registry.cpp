/*
 * Reports font families from Qt's font database and adds or removes application fonts. Each added
 * font is kept as a path and id pair in added_, so removal by path and cleanup in the destructor
 * know which Qt ids to drop.
 */
#include "platform/qt/gui/qt_font_registry.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

namespace platform {

// Fonts this registry added do not outlive it.
QtFontRegistry::~QtFontRegistry() {
  for (const auto& entry : added_) QFontDatabase::removeApplicationFont(entry.second);
}

bool QtFontRegistry::isFamilyAvailable(const QString& family) {
  // An empty family is never available.
  if (family.isEmpty()) return false;
  // The match is exact and case-sensitive against the font database's family list.
  return QFontDatabase::families().contains(family, Qt::CaseSensitive);
}

bool QtFontRegistry::addTemporaryFont(const QString& path) {
  // A negative id means Qt could not load the font, and nothing is recorded.
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return false;
  // The same path added twice gets two entries with their own ids.
  added_.emplace_back(path, id);
  return true;
}

void QtFontRegistry::removeTemporaryFont(const QString& path) {
  // The search runs from the newest entry, so removing a path added twice drops only its latest
  // registration.
  const auto latest =
      std::find_if(added_.rbegin(), added_.rend(), [&](const auto& entry) { return entry.first == path; });
  if (latest == added_.rend()) return;
  QFontDatabase::removeApplicationFont(latest->second);
  // std::next(latest).base() is the forward iterator to the same element the reverse iterator
  // points at.
  added_.erase(std::next(latest).base());
}

}  // namespace platform
