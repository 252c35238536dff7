#pragma once
// The file-system queries of the logic, in the terms of the desktop's file
// attributes (see attributes below). Paths are full paths in the native
// style. Operations that can fail raise platform::Failure with a code of
// error_code (kPathNotFound, kPermissionDenied, kFileNotFound, ...).
#include "platform/folder_identity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

namespace attribute {
inline constexpr std::uint32_t kReadOnly = 1;
inline constexpr std::uint32_t kHidden = 2;
inline constexpr std::uint32_t kSystem = 4;
inline constexpr std::uint32_t kDirectory = 16;
inline constexpr std::uint32_t kArchive = 32;
inline constexpr std::uint32_t kReparsePoint = 1024;
}  // namespace attribute

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Attribute bits of a path. Raises Failure when the path cannot be examined.
  virtual std::uint32_t attributes(const QString& path) = 0;

  // Names (no folder part) of the entries of folder that match the wildcard
  // pattern, hidden and system entries included, folders excluded, in the
  // order the file system yields them. Raises Failure when the folder cannot
  // be listed.
  virtual QStringList findFiles(const QString& folder, const QString& pattern) = 0;

  // Does a directory search for the path (folders included) find it?
  virtual bool searchFinds(const QString& path) = 0;

  // Names of the immediate sub-folders of a folder, in the file system's
  // order. A name whose bytes are not valid text comes back with each invalid
  // byte as "?". Raises Failure (kPermissionDenied, kPathNotFound) when the
  // folder cannot be listed.
  virtual QStringList subFolderNames(const QString& folder) = 0;

  // Is the path the root folder of its file system ("/", "C:\")?
  virtual bool isRootFolder(const QString& path) = 0;

  // Identity of the folder the path leads to (symbolic links followed).
  virtual std::optional<FolderIdentity> folderIdentity(const QString& path) = 0;

  // Can the path be opened as an existing file (not a folder), for attribute
  // access only? Never raises.
  virtual bool canOpenExisting(const QString& path) = 0;

  // Last-modified time of a file or folder. Raises Failure when there is none.
  virtual QDateTime modificationTime(const QString& path) = 0;

  // The longest path and the longest name the platform accepts.
  virtual int maxPathLength() const = 0;
  virtual int maxNameLength() const = 0;
};

}  // namespace platform
