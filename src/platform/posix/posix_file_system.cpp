/*
 * Implements the file system over POSIX calls. Paths go to the system as bytes through
 * QFile::encodeName, and errno values become user-worded Failures through failureFor. Folder
 * listings hold their DIR stream in a unique_ptr, so the stream is closed on return and on a throw
 * alike. Names read back from the disk go through decodeFileName.
 */
#include "platform/posix/posix_file_system.h"

#include "platform/failure.h"
#include "platform/wildcard.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <memory>

namespace platform {
namespace {

QByteArray encode(const QString& path) { return QFile::encodeName(path); }

// A failure for an errno value, worded for a user.
Failure failureFor(int error, const QString& path) {
  // ENOENT and ENOTDIR both mean that some part of the path is missing. ENAMETOOLONG takes the
  // path-not-found code but keeps its own wording.
  switch (error) {
    case ENOENT:
    case ENOTDIR: return pathNotFound(path);
    case EACCES:
    case EPERM: return permissionDenied(path);
    case ENAMETOOLONG: return Failure(error_code::kPathNotFound, QStringLiteral("Path too long: %1").arg(path));
    default:
      return Failure(
          75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(error))));
  }
}

QString lastComponent(const QString& path) {
  QString trimmed = path;
  while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
  return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle openFolder(const QString& folder) {
  // The returned handle closes the stream however the caller leaves.
  DirHandle dir(opendir(encode(folder).constData()));
  if (!dir) throw failureFor(errno, folder);
  return dir;
}

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool isDirectoryEntry(const QString& folder, const dirent* entry) {
  // d_type usually answers without a stat call. Only links, and file systems that report
  // DT_UNKNOWN, need stat, and stat follows the link, so a link to a folder counts as a folder.
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
  struct stat st {};
  const QByteArray full = encode(joined(folder, decodeFileName(entry->d_name)));
  return stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isDotOrDotDot(const char* name) {
  // name[2] is read only when name[1] is '.', so the check never reads past the terminator.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

QString decodeFileName(const char* bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString name = decoder(QByteArrayView(bytes));
  // Only a failed decode changes the name: each replacement character becomes '?'.
  if (decoder.hasError()) name.replace(QChar::ReplacementCharacter, QLatin1Char('?'));
  return name;
}

std::uint32_t PosixFileSystem::attributes(const QString& path) {
  if (path.isEmpty()) throw fileNotFound(path);
  const QByteArray native = encode(path);
  struct stat linkInfo {};
  // lstat looks at the link itself, so a link is reported even when its target is gone.
  if (lstat(native.constData(), &linkInfo) != 0) throw failureFor(errno, path);

  std::uint32_t bits = 0;
  struct stat target = linkInfo;
  if (S_ISLNK(linkInfo.st_mode)) {
    bits |= attribute::kReparsePoint;
    // For a dangling link the type bits below come from the link, which is neither a folder nor a
    // regular file, so it gets no directory or archive bit.
    if (stat(native.constData(), &target) != 0) target = linkInfo;  // dangling link
  }
  if (S_ISDIR(target.st_mode)) bits |= attribute::kDirectory;
  if (S_ISREG(target.st_mode)) bits |= attribute::kArchive;
  // "." and ".." start with a dot but name folders, not hidden entries.
  if (lastComponent(path).startsWith(QLatin1Char('.')) && lastComponent(path) != QLatin1String(".") &&
      lastComponent(path) != QLatin1String("..")) {
    bits |= attribute::kHidden;
  }
  // access follows links and checks whether the real user may write.
  if (access(native.constData(), W_OK) != 0) bits |= attribute::kReadOnly;
  return bits;
}

QStringList PosixFileSystem::findFiles(const QString& folder, const QString& pattern) {
  DirHandle dir = openFolder(folder);
  QStringList names;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    const QString name = decodeFileName(entry->d_name);
    // The pattern is tested first, so the possible stat in isDirectoryEntry runs only for matching
    // names.
    if (!wildcardMatch(pattern, name)) continue;
    if (isDirectoryEntry(folder, entry)) continue;
    names.append(name);
  }
  return names;
}

bool PosixFileSystem::searchFinds(const QString& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link still counts as found.
  return !path.isEmpty() && lstat(encode(path).constData(), &st) == 0;
}

QStringList PosixFileSystem::subFolderNames(const QString& folder) {
  DirHandle dir = openFolder(folder);
  QStringList names;
  while (const dirent* entry = readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    if (isDirectoryEntry(folder, entry)) names.append(decodeFileName(entry->d_name));
  }
  return names;
}

bool PosixFileSystem::isRootFolder(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p == QLatin1String("/");
}

std::optional<FolderIdentity> PosixFileSystem::folderIdentity(const QString& path) {
  struct stat st {};
  // stat follows links, so two paths that lead to one folder give the same device and inode pair.
  if (stat(encode(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool PosixFileSystem::canOpenExisting(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray native = encode(path);
  // A name that does not survive the trip to bytes and back is not the name
  // of anything on disk.
  if (QFile::decodeName(native) != path) return false;
  // Opening for attribute access only (O_PATH) needs nothing of the file
  // itself: it succeeds exactly when the path resolves, as stat does. One
  // stat call instead of open, fstat and close matters when a folder add
  // asks this for a hundred thousand files.
  struct stat st {};
  return stat(native.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

QDateTime PosixFileSystem::modificationTime(const QString& path) {
  if (path.isEmpty()) throw fileNotFound(path);
  struct stat st {};
  if (stat(encode(path).constData(), &st) != 0) throw failureFor(errno, path);
  // Only whole seconds are kept; the nanoseconds of st_mtim are dropped.
  return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

int PosixFileSystem::maxPathLength() const { return PATH_MAX; }
int PosixFileSystem::maxNameLength() const { return NAME_MAX; }

}  // namespace platform
