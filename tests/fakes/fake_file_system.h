#pragma once
// An in-memory file system with the desktop's attribute bits, for the cases
// a real disk (and a test run as root) cannot produce: protected folders,
// refused listings, vanishing paths, names that are not valid text.
#include "platform/file_system.h"
#include "platform/path_style.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace fakes {

class FakeFileSystem final : public platform::FileSystem {
 public:
  explicit FakeFileSystem(platform::PathStyle style = platform::PathStyle::Windows);

  // --- building the tree (paths without a trailing separator, except roots)
  void addFolder(const QString& path, std::uint32_t attributes = platform::attribute::kDirectory);
  void addFile(const QString& path, std::uint32_t attributes = platform::attribute::kArchive);
  void remove(const QString& path);
  // Listing the sub-folders or files of this folder raises a failure.
  void failListing(const QString& folder, int code);
  // Opening this file fails although it exists.
  void refuseOpen(const QString& path);
  // Reading the attributes of this path raises a failure although a
  // directory search finds it (a path that cannot be examined).
  void failAttributes(const QString& path, int code);
  void setRoot(const QString& path) { roots_.append(normal(path)); }

  // --- FileSystem
  std::uint32_t attributes(const QString& path) override;
  QStringList findFiles(const QString& folder, const QString& pattern) override;
  bool searchFinds(const QString& path) override;
  QStringList subFolderNames(const QString& folder) override;
  bool isRootFolder(const QString& path) override;
  std::optional<platform::FolderIdentity> folderIdentity(const QString& path) override;
  bool canOpenExisting(const QString& path) override;
  QDateTime modificationTime(const QString& path) override;
  int maxPathLength() const override { return maxPath; }
  int maxNameLength() const override { return maxName; }

  int maxPath = 260;
  int maxName = 255;
  int listings = 0;  // number of sub-folder listings made

 private:
  struct Node {
    bool folder = false;
    std::uint32_t attributes = 0;
    QStringList children;  // names, in the order they were added
    std::optional<int> listingFailure;
    bool openRefused = false;
    std::optional<int> attributesFailure;
    std::uint64_t inode = 0;
  };
  QString normal(const QString& path) const;
  QString parentOf(const QString& path) const;
  QString nameOf(const QString& path) const;
  QString childPath(const QString& folder, const QString& name) const;
  Node* find(const QString& path);
  Node& folderForListing(const QString& folder);

  platform::PathStyle style_;
  QHash<QString, Node> nodes_;
  QStringList roots_;
  std::uint64_t nextInode_ = 1;
};

}  // namespace fakes
