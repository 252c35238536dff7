/*
 * Backs the font inspector's tests with files kept in memory: a test fills a hash from path to
 * bytes and a set of folder paths, and the inspector reads them through attributes and
 * openForReading. Every other file-system query throws a Failure, so a test breaks at once if the
 * inspector starts relying on one.
 */
#pragma once
// Font files in memory for the inspector's tests: they answer the attribute
// query and open files for reading; the rest of the file system is never
// asked for by the inspector.
#include "platform/failure.h"
#include "platform/file_reader.h"
#include "platform/file_system.h"
#include "platform/memory_file.h"

#include <QHash>
#include <QSet>

namespace fontinfo_test {

class AttributesOnlyFileSystem : public platform::FileSystem {
 public:
  QStringList findFiles(const QString&, const QString&) override { return unused<QStringList>(); }
  bool searchFinds(const QString&) override { return unused<bool>(); }
  QStringList subFolderNames(const QString&) override { return unused<QStringList>(); }
  bool isRootFolder(const QString&) override { return unused<bool>(); }
  std::optional<platform::FolderIdentity> folderIdentity(const QString&) override {
    return unused<std::optional<platform::FolderIdentity>>();
  }
  bool canOpenExisting(const QString&) override { return unused<bool>(); }
  QDateTime modificationTime(const QString&) override { return unused<QDateTime>(); }
  int maxPathLength() const override { return 4096; }
  int maxNameLength() const override { return 255; }

 private:
  // One throwing helper serves all the unused queries; the template parameter lets it stand in the
  // return statement of each, whatever that query returns.
  template <typename T>
  static T unused() {
    throw platform::Failure(0, QStringLiteral("not used by the font inspector"));
  }
};

class MemoryFontFiles final : public AttributesOnlyFileSystem, public platform::FileReader {
 public:
  QHash<QString, QByteArray> files;
  QSet<QString> folders;

  std::uint32_t attributes(const QString& path) override {
    // Folders are checked first, so a path entered in both containers reports a directory.
    if (folders.contains(path)) return platform::attribute::kDirectory;
    if (files.contains(path)) return platform::attribute::kArchive;
    // An unknown path throws here, while openForReading below returns null for the same path.
    throw platform::fileNotFound(path);
  }

  std::unique_ptr<platform::RandomAccessFile> openForReading(const QString& path) override {
    if (!files.contains(path)) return nullptr;
    return std::make_unique<platform::MemoryFile>(files.value(path));
  }
};

}  // namespace fontinfo_test
