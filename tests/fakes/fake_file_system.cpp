/*
 * An in-memory tree held in a hash keyed by normalized path, where each folder node lists its
 * child names in the order they were added. Adding a path creates any missing ancestor folders,
 * and removing one deletes its key and every key beneath it. The listing queries go through
 * folderForListing, which counts each call and raises the configured failure. All other queries
 * look up the node for the normalized path directly. Separators and root forms follow the
 * PathStyle chosen at construction.
 */
#include "fakes/fake_file_system.h"

#include "platform/failure.h"
#include "platform/wildcard.h"

namespace fakes {

using namespace platform;

FakeFileSystem::FakeFileSystem(PathStyle style) : style_(style) {}

QString FakeFileSystem::normal(const QString& path) const {
  const QChar sep = separator(style_);
  // Doubled separators inside a path name the same entry, as the system
  // treats them (C:\\a is C:\a); a Windows network path keeps its leading
  // pair.
  const qsizetype keep = style_ == PathStyle::Windows && path.startsWith(QString(2, sep)) ? 2 : 0;
  QString p = path.left(keep);
  for (qsizetype i = keep; i < path.size(); ++i) {
    // A separator is dropped when the text built so far already ends in one past the kept prefix,
    // so C:\a\\b becomes C:\a\b.
    if (path[i] == sep && p.endsWith(sep) && p.size() > keep) continue;
    p.append(path[i]);
  }
  // A root keeps its separator ("C:\", "/"); anything else loses trailing ones.
  while (p.size() > 1 && p.endsWith(sep) &&
         !(style_ == PathStyle::Windows && p.size() == 3 && p[1] == QLatin1Char(':'))) {
    p.chop(1);
  }
  return p;
}

QString FakeFileSystem::parentOf(const QString& path) const {
  const QString p = normal(path);
  const qsizetype at = p.lastIndexOf(separator(style_));
  // A name with no separator, such as "a.psd", has no parent.
  if (at < 0) return {};
  QString parent = p.left(at);
  // Stripping the last part of "/a" leaves "" and of "C:\a" leaves "C:". Both get their separator
  // back, so they become the roots "/" and "C:\".
  if (parent.isEmpty() || (style_ == PathStyle::Windows && parent.endsWith(QLatin1Char(':')))) {
    parent.append(separator(style_));
  }
  // A root is its own computed parent ("C:\" yields "C:\"), so it reports none; this ends the
  // ancestor recursion in addFolder.
  return parent == p ? QString() : parent;
}

QString FakeFileSystem::nameOf(const QString& path) const {
  const QString p = normal(path);
  // With no separator, lastIndexOf returns -1 and mid(0) returns the whole path.
  return p.mid(p.lastIndexOf(separator(style_)) + 1);
}

QString FakeFileSystem::childPath(const QString& folder, const QString& name) const {
  const QString f = normal(folder);
  // After a root such as "C:\" the name is appended directly, so the separator is not doubled.
  return f.endsWith(separator(style_)) ? f + name : f + separator(style_) + name;
}

FakeFileSystem::Node* FakeFileSystem::find(const QString& path) {
  auto it = nodes_.find(normal(path));
  return it == nodes_.end() ? nullptr : &*it;
}

void FakeFileSystem::addFolder(const QString& path, std::uint32_t attributes) {
  const QString p = normal(path);
  const QString parent = parentOf(p);
  // Missing ancestors are created first, with default attributes, recursing until a root whose
  // parent is empty.
  if (!parent.isEmpty() && parent != p && !find(parent)) addFolder(parent);
  // The name is appended to the parent only for a new node, so re-adding a path adds no duplicate
  // child. Re-adding still overwrites its attributes and gives it a fresh inode.
  if (!nodes_.contains(p)) {
    if (!parent.isEmpty() && parent != p) nodes_[normal(parent)].children.append(nameOf(p));
  }
  Node& node = nodes_[p];
  node.folder = true;
  // kDirectory is always OR'd in, so a folder reports itself as a directory whatever attributes
  // were passed.
  node.attributes = attributes | attribute::kDirectory;
  node.inode = nextInode_++;
}

void FakeFileSystem::addFile(const QString& path, std::uint32_t attributes) {
  const QString p = normal(path);
  const QString parent = parentOf(p);
  if (!find(parent)) addFolder(parent);
  if (!nodes_.contains(p)) nodes_[normal(parent)].children.append(nameOf(p));
  Node& node = nodes_[p];
  node.folder = false;
  node.attributes = attributes;
  node.inode = nextInode_++;
}

void FakeFileSystem::remove(const QString& path) {
  const QString p = normal(path);
  if (Node* parent = find(parentOf(p))) parent->children.removeAll(nameOf(p));
  // The prefix is the path plus a separator, so removing C:\a removes C:\a\x but leaves C:\ab.
  const QString prefix = childPath(p, QString());
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it.key() == p || it.key().startsWith(prefix))
      it = nodes_.erase(it);
    else
      ++it;
  }
}

// For a path not yet added, operator[] inserts a default node that is not a folder and is not
// listed in any parent.
void FakeFileSystem::failListing(const QString& folder, int code) { nodes_[normal(folder)].listingFailure = code; }

void FakeFileSystem::refuseOpen(const QString& path) { nodes_[normal(path)].openRefused = true; }

void FakeFileSystem::failAttributes(const QString& path, int code) { nodes_[normal(path)].attributesFailure = code; }

FakeFileSystem::Node& FakeFileSystem::folderForListing(const QString& folder) {
  ++listings;
  Node* node = find(folder);
  // The listing is counted before any check, so failed listings count too. A missing path or a
  // file raises pathNotFound.
  if (!node || !node->folder) throw pathNotFound(folder);
  if (node->listingFailure) {
    // Permission-denied and path-not-found codes map to their dedicated failures; any other code
    // becomes a generic Failure carrying that code.
    if (*node->listingFailure == error_code::kPermissionDenied) throw permissionDenied(folder);
    if (*node->listingFailure == error_code::kPathNotFound) throw pathNotFound(folder);
    throw Failure(*node->listingFailure, QStringLiteral("Listing failed: %1").arg(folder));
  }
  return *node;
}

std::uint32_t FakeFileSystem::attributes(const QString& path) {
  Node* node = find(path);
  // An empty path is always not found, even if a node is stored under the empty key.
  if (!node || path.isEmpty()) throw fileNotFound(path);
  if (node->attributesFailure) {
    throw Failure(*node->attributesFailure, QStringLiteral("Cannot read the attributes of %1").arg(path));
  }
  return node->attributes;
}

QStringList FakeFileSystem::findFiles(const QString& folder, const QString& pattern) {
  Node& node = folderForListing(folder);
  QStringList names;
  const QString base = normal(folder);
  for (const QString& name : node.children) {
    const Node* child = find(childPath(base, name));
    // Only children that are still files and whose names match the wildcard are returned, in the
    // order they were added.
    if (child && !child->folder && wildcardMatch(pattern, name)) names.append(name);
  }
  return names;
}

// This ignores attributesFailure, which is how failAttributes models a path that a search finds
// but that cannot be examined.
bool FakeFileSystem::searchFinds(const QString& path) { return !path.isEmpty() && find(path); }

QStringList FakeFileSystem::subFolderNames(const QString& folder) {
  Node& node = folderForListing(folder);
  QStringList names;
  const QString base = normal(folder);
  for (const QString& name : node.children) {
    const Node* child = find(childPath(base, name));
    if (child && child->folder) names.append(name);
  }
  return names;
}

// Only paths registered through setRoot are roots, compared after normalizing.
bool FakeFileSystem::isRootFolder(const QString& path) { return roots_.contains(normal(path)); }

std::optional<FolderIdentity> FakeFileSystem::folderIdentity(const QString& path) {
  const Node* node = find(path);
  if (!node || !node->folder) return std::nullopt;
  // The first field is always 1 and the second is the node's inode, so re-adding a folder changes
  // its identity.
  return FolderIdentity{1, node->inode};
}

bool FakeFileSystem::canOpenExisting(const QString& path) {
  const Node* node = find(path);
  return node && !node->folder && !node->openRefused && !path.isEmpty();
}

QDateTime FakeFileSystem::modificationTime(const QString& path) {
  if (!find(path) || path.isEmpty()) throw fileNotFound(path);
  // Every existing path reports the same fixed modification time.
  return QDateTime::fromSecsSinceEpoch(1'600'000'000);
}

}  // namespace fakes
