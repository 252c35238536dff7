#include "fsutil/folder_walk.h"

#include "fsutil/file_queries.h"
#include "platform/failure.h"

#include <exception>
#include <new>
#include <optional>
#include <vector>

namespace fsutil {
namespace {

using platform::FileSystem;
using platform::FolderIdentity;

// Attribute values of the folders the system keeps to itself: directory,
// system and hidden; and those plus reparse point. Only the whole value
// counts: a folder that is merely hidden (18) is walked.
constexpr std::uint32_t kProtectedFolder = 22;
constexpr std::uint32_t kProtectedLinkedFolder = 1046;

// What the walk needs to know of a folder before listing it.
struct FolderObject {
  std::uint32_t attributes = 0;
  bool root = false;
};

FolderObject folderObject(FileSystem& fs, const QString& path) { return {fs.attributes(path), fs.isRootFolder(path)}; }

// A root folder is never protected, whatever its attributes.
bool isProtected(const FolderObject& folder) {
  return !folder.root && (folder.attributes == kProtectedFolder || folder.attributes == kProtectedLinkedFolder);
}

const FolderObject& require(const std::optional<FolderObject>& folder) {
  if (!folder) throw platform::objectNotSet();
  return *folder;
}

// Identities of the folders along a path: every prefix that ends at a
// separator, and the path itself. A sub-folder with one of these identities
// leads back onto its own path (a symbolic-link loop, or "." and ".."
// under another name) and would be walked forever.
std::vector<FolderIdentity> identitiesAlong(FileSystem& fs, const QString& folder, QChar sep) {
  std::vector<FolderIdentity> identities;
  for (qsizetype at = folder.indexOf(sep); at >= 0; at = folder.indexOf(sep, at + 1)) {
    if (const auto identity = fs.folderIdentity(folder.left(at + 1))) identities.push_back(*identity);
  }
  if (!folder.endsWith(sep)) {
    if (const auto identity = fs.folderIdentity(folder)) identities.push_back(*identity);
  }
  return identities;
}

bool leadsBack(const std::optional<FolderIdentity>& identity, const std::vector<FolderIdentity>& along) {
  if (!identity) return false;
  for (const FolderIdentity& ancestor : along) {
    if (ancestor == *identity) return true;
  }
  return false;
}

// One call of the walk: one level of the tree. It works under two regimes.
// Until the first folder has passed the protection test, and again from the
// end of the nested call on, a failing statement is reported with its step
// and the call goes on with the next statement ("reporting"). In between, a
// failure ends the handling of the current folder without a message and, for
// a refused permission or a path not found, takes that folder out of the list
// ("dropping"), so that a folder that cannot be read costs only itself and
// what lies below it.
class WalkCall {
 public:
  explicit WalkCall(const FolderWalkContext& context)
      : context_(context),
        fs_(*context.services.fileSystem),
        pump_(*context.services.pump),
        sep_(platform::separator(context.services.pathStyle)) {}

  void run(QStringList& folders, bool recurse) {
    QStringList level;  // [104] the sub-folders found by this call
    // [106] Only the entries present when the call began; nothing is appended
    // to folders before the merge below.
    qsizetype count = folders.size();
    QString current;
    for (qsizetype i = 0; i < count; ++i) {
      current = folders.at(i);
      try {
        examine(current, level);
      } catch (const platform::Failure& failure) {
        dropFailedFolder(folders, current, failure.code(), i, count);
      } catch (const std::exception&) {
        // Any other failure leaves the folder in the list.
      }
    }

    // [150] The next level down, appended to the level list by a nested call.
    if (recurse && !level.isEmpty()) {
      try {
        statement(150, [&] { WalkCall(context_).run(level, true); });
      } catch (const platform::Failure& failure) {
        qsizetype none = count;
        dropFailedFolder(folders, current, failure.code(), none, count);
      } catch (const std::exception&) {
      }
    }
    dropping_ = false;

    // [152] Merge the level list (deeper levels included) into folders.
    for (const QString& folder : std::as_const(level)) {
      if (!isFolder(fs_, folder)) continue;  // [154]
      statement(156, [&] { pump_.processEvents(); });
      if (condition(158, [&] { return !isProtected(folderObject(fs_, folder)); })) {
        statement(160, [&] { folders.append(folder); });
      }
    }
  }

 private:
  // Steps 108 to 136 for one folder F of the list: its accepted sub-folders
  // are appended to the level list, each followed by the separator.
  void examine(const QString& folder, QStringList& level) {
    if (!isFolder(fs_, folder)) return;                // [108]
    if (folder.size() >= fs_.maxPathLength()) return;  // [110]
    std::optional<FolderObject> object;
    statement(112, [&] { object = folderObject(fs_, folder); });
    statement(114, [&] { pump_.processEvents(); });
    if (condition(116, [&] { return isProtected(require(object)); })) return;
    dropping_ = true;  // still step 116

    QStringList names;
    statement(118, [&] { names = fs_.subFolderNames(folder); });
    std::optional<std::vector<FolderIdentity>> along;
    for (const QString& name : std::as_const(names)) {
      statement(120, [&] { pump_.processEvents(); });
      if (name.size() > fs_.maxNameLength()) continue;                          // [124]
      if (hasUnusableCharacters(name)) continue;                                // [126]
      if (name.contains(QLatin1Char('?'))) continue;                            // [128]
      if (name == QLatin1String(".") || name == QLatin1String("..")) continue;  // [130]
      const QString path = folder + name;                                       // [132]
      if (!along) along = identitiesAlong(fs_, folder, sep_);
      if (leadsBack(fs_.folderIdentity(path), *along)) continue;  // still [130]
      statement(134, [&] { level.append(path + sep_); });
    }
  }

  // [138 to 148] A folder whose handling failed under the dropping regime.
  // A refused permission or a path not found takes the first entry equal to
  // it out of the list; the loop then goes on with the entry that followed.
  static void dropFailedFolder(QStringList& folders, const QString& folder, int code, qsizetype& position,
                               qsizetype& count) {
    if (code != platform::error_code::kPermissionDenied && code != platform::error_code::kPathNotFound) {
      return;
    }
    const qsizetype at = folders.indexOf(folder);
    if (at < 0) return;
    folders.removeAt(at);
    if (at <= position) --position;
    if (at < count) --count;
  }

  // One statement of a step, under the regime in force (see the class).
  template <class Statement>
  void statement(int step, Statement&& run) {
    if (dropping_) {
      run();
      return;
    }
    try {
      run();
    } catch (const platform::Failure& failure) {
      report(failure.description(), step);
    } catch (const std::bad_alloc&) {
      report(QStringLiteral("Out of memory"), step);
    } catch (const std::exception& error) {
      report(QString::fromUtf8(error.what()), step);
    }
  }

  // The condition of an "if"; a reported failure answers true and goes on
  // into the then-branch.
  template <class Condition>
  bool condition(int step, Condition&& evaluate) {
    bool result = true;
    statement(step, [&] { result = evaluate(); });
    return result;
  }

  void report(const QString& description, int step) {
    if (context_.report) context_.report(description, kFolderWalkLocation, step);
  }

  const FolderWalkContext& context_;
  FileSystem& fs_;
  platform::EventPump& pump_;
  QChar sep_;
  bool dropping_ = false;
};

}  // namespace

bool hasUnusableCharacters(const QString& name) {
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      ++i;  // a character beyond the 16-bit range, carried as a pair
      continue;
    }
    if (c.isSurrogate()) return true;  // half a pair cannot be encoded
    const char16_t code = c.unicode();
    if (code < 32 || (code >= 127 && code <= 159) || code == u'?') return true;
  }
  return false;
}

void collectSubfolders(const FolderWalkContext& context, QStringList& folders, bool recurse) {
  WalkCall(context).run(folders, recurse);
}

}  // namespace fsutil
