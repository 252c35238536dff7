#include "fontinfo/font_preview.h"

#include "platform/failure.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/font_registry.h"
#include "platform/locale_info.h"

#include <array>

namespace fontinfo {
namespace {
constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kSubFamilyNameId = 2;
constexpr std::uint16_t kFullNameId = 4;
}  // namespace

FontPreview::FontPreview(platform::FileSystem& fileSystem, platform::FileReader& files, platform::FontRegistry& fonts,
                         platform::LocaleInfo& locale, QObject* parent)
    : QObject(parent), fileSystem_(fileSystem), files_(files), fonts_(fonts), localeId_(locale.systemLocaleId()) {}

FontPreview::~FontPreview() { unloadFontResource(); }

void FontPreview::setFontFile(const QString& path) {
  unloadFontResource();
  try {
    if (fileSystem_.attributes(path) & platform::attribute::kDirectory) return;
  } catch (const platform::Failure&) {
    return;  // nothing at that path: the previous file's values stay
  }
  fontFile_ = path;
  readFontTables(path);  // a file that cannot be read keeps the previous values
  installed_ = findFaceName();
  if (!installed_) {
    loadFontResource(path);
    // Finds the face when the added file made one of its names available.
    findFaceName();
  }
}

QString FontPreview::nameString(std::uint16_t nameId) const { return fontinfo::nameString(tables_, nameId, localeId_); }

bool FontPreview::readFontTables(const QString& path) {
  const std::unique_ptr<platform::RandomAccessFile> file = files_.openForReading(path);
  if (!file) return false;
  return fontinfo::readFontTables(*file, tables_);
}

// The face is the first of the file's candidate names that the system offers,
// compared exactly. The face name keeps its value when none is offered.
bool FontPreview::findFaceName() {
  const QString family = nameString(kFamilyNameId);
  const std::array candidates{family, family + QLatin1Char(' ') + nameString(kSubFamilyNameId),
                              nameString(kFullNameId)};
  for (const QString& candidate : candidates) {
    if (fonts_.isFamilyAvailable(candidate)) {
      faceName_ = candidate;
      return true;
    }
  }
  return false;
}

bool FontPreview::loadFontResource(const QString& path) {
  const bool added = fonts_.addTemporaryFont(path);
  if (added && broadcast_) emit fontResourcesChanged();
  return added;
}

// Only a font that this object added, and for which a face was found, is
// removed; a font that was available beforehand is never touched.
void FontPreview::unloadFontResource() {
  if (faceName_.isEmpty() || installed_) return;
  fonts_.removeTemporaryFont(fontFile_);
  if (broadcast_) emit fontResourcesChanged();
  faceName_.clear();
  tables_.valid = false;
}

}  // namespace fontinfo
