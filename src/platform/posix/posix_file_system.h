#pragma once
// The file system of a POSIX system, in the desktop's attribute terms:
// read-only when the user may not write, hidden for dot-names, directory when
// the path leads to a folder (links followed), archive for every regular
// file, reparse point for a symbolic link.
#include "platform/file_system.h"

namespace platform {

class PosixFileSystem final : public FileSystem {
 public:
  std::uint32_t attributes(const QString& path) override;
  QStringList findFiles(const QString& folder, const QString& pattern) override;
  bool searchFinds(const QString& path) override;
  QStringList subFolderNames(const QString& folder) override;
  bool isRootFolder(const QString& path) override;
  std::optional<FolderIdentity> folderIdentity(const QString& path) override;
  bool canOpenExisting(const QString& path) override;
  QDateTime modificationTime(const QString& path) override;
  int maxPathLength() const override;
  int maxNameLength() const override;
};

// Decodes a file name from its bytes. Bytes that are not valid UTF-8 become
// "?", so such a name is recognisably one that cannot round-trip.
QString decodeFileName(const char* bytes);

}  // namespace platform
