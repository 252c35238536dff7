/*
 * A family is available if it is installed or belongs to any font file currently registered. Each
 * successful add appends the path to the registered list, and each remove drops only its last
 * occurrence, so a path added twice stays registered until removed twice.
 */
#include "fakes/fake_font_registry.h"

namespace fakes {

bool FakeFontRegistry::isFamilyAvailable(const QString& family) {
  askedFamilies.append(family);
  if (installedFamilies.contains(family)) return true;
  for (const QString& path : registered_) {
    if (familiesOfFile.value(path).contains(family)) return true;
  }
  return false;
}

bool FakeFontRegistry::addTemporaryFont(const QString& path) {
  // A refused add records nothing and registers nothing.
  if (!acceptAdds) return false;
  addedPaths.append(path);
  registered_.append(path);
  return true;
}

void FakeFontRegistry::removeTemporaryFont(const QString& path) {
  removedPaths.append(path);
  const qsizetype at = registered_.lastIndexOf(path);
  if (at >= 0) registered_.removeAt(at);
}

}  // namespace fakes
