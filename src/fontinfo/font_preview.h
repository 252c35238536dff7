#pragma once
// FontPreview: given the path of a TrueType font file, reads the file's
// naming strings (name IDs 0 to 7) and style flags, and makes the font usable
// for previewing. When no font of the file's names is available yet, the file
// is registered as a temporary font, and that registration is removed again
// when another file is loaded or the object is destroyed.
//
// Changes of the process's fonts are announced through fontResourcesChanged()
// when broadcast() is true: once when a temporary font has been added, once
// when it is removed.
#include "fontinfo/font_tables.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace platform {
class FileSystem;
class FileReader;
class FontRegistry;
class LocaleInfo;
}  // namespace platform

namespace fontinfo {

class FontPreview : public QObject {
  Q_OBJECT

 public:
  // The locale identifier is taken from locale once, here.
  FontPreview(platform::FileSystem& fileSystem, platform::FileReader& files, platform::FontRegistry& fonts,
              platform::LocaleInfo& locale, QObject* parent = nullptr);
  ~FontPreview() override;

  FontPreview(const FontPreview&) = delete;
  FontPreview& operator=(const FontPreview&) = delete;

  // The properties, in the order of the component's interface. The text
  // properties raise platform::Failure kSubscriptOutOfRange while no "name"
  // table has ever been read.
  bool broadcast() const { return broadcast_; }
  void setBroadcast(bool broadcast) { broadcast_ = broadcast; }
  QString fontFile() const { return fontFile_; }
  // Loads a file: removes the previous temporary font, and for an existing
  // file (not a folder) stores the path, reads its tables and looks for its
  // face, adding the file as a temporary font when none is available yet.
  // A missing path or a folder changes nothing else and raises nothing. An
  // existing file on a fresh object whose "name" table could not be read
  // raises kSubscriptOutOfRange after the path was stored.
  void setFontFile(const QString& path);
  bool bold() const { return styleBit(5); }
  QString copyright() const { return nameString(0); }
  QString faceName() const { return faceName_; }
  QString familyName() const { return nameString(1); }
  QString fullName() const { return nameString(4); }
  bool installed() const { return installed_; }
  bool italic() const { return styleBit(0); }
  bool strikeOut() const { return styleBit(4); }
  QString subFamilyName() const { return nameString(2); }
  QString postscriptName() const { return nameString(6); }
  QString trademark() const { return nameString(7); }
  bool underlined() const { return styleBit(1); }
  QString uniqueIdentifier() const { return nameString(3); }
  bool validTrueTypeFile() const { return tables_.valid; }
  QString versionString() const { return nameString(5); }

 signals:
  // The set of fonts of the process changed (a temporary font was added or
  // removed) while broadcast() was true.
  void fontResourcesChanged();

 private:
  bool styleBit(int bit) const { return (tables_.styleBits & (1u << bit)) != 0; }
  QString nameString(std::uint16_t nameId) const;
  bool readFontTables(const QString& path);
  bool findFaceName();
  bool loadFontResource(const QString& path);
  void unloadFontResource();

  platform::FileSystem& fileSystem_;
  platform::FileReader& files_;
  platform::FontRegistry& fonts_;

  bool broadcast_ = false;
  QString fontFile_;
  QString faceName_;
  std::uint32_t localeId_ = 0;
  bool installed_ = false;
  FontTables tables_;
};

}  // namespace fontinfo
