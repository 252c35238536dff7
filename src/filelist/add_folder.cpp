#include "filelist/add_folder.h"

#include "fsutil/file_queries.h"
#include "fsutil/folder_picker.h"
#include "fsutil/path_text.h"
#include "shell/locations.h"

namespace filelist {
namespace {

const QString kExtensionKey = QStringLiteral("Extension");
const QString kLastFolderKey = QStringLiteral("LastFolder");
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r"
    "(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString kFolderPrompt = QStringLiteral("Please select folder:");

// Hidden plus archive: on this system, a dot-file. Only the exact value is
// skipped; a hidden file with any other attribute combination is listed.
constexpr std::uint32_t kHiddenArchive = platform::attribute::kHidden | platform::attribute::kArchive;

// The names in a folder that match the pattern, hidden and system files
// included, folders excluded, in the order the file system yields them: what
// listFilesInFolder gives, except that the names are not each tested with
// isExistingFile here. The caller tests every name it keeps anyway, one at a
// time with events let through in between, whereas a test of every name
// inside the listing would hold the window for a whole folder at once (more
// than a second for a folder of a hundred thousand files).
fsutil::FileNameList namesInFolder(platform::FileSystem& fs, const QString& folder, const QString& pattern,
                                   platform::PathStyle style) {
  QString base = folder;
  if (!base.endsWith(platform::separator(style))) base.append(platform::separator(style));
  return fsutil::FileNameList(fs.findFiles(base, pattern));
}

// Lets window events through while files are listed and appended, at most
// once per kInterval. Each pass of the event loop re-lays out the file list,
// whose cost grows with its length, so letting events through for every
// name would make a large add many times slower; a few times a second keeps
// the window responsive at a negligible cost. Without a clock, events are
// let through at every offer.
class ListingPump {
 public:
  explicit ListingPump(platform::Services& services) : pump_(*services.pump), clock_(services.clock) {
    if (clock_) last_ = clock_->secondsSinceMidnight();
  }

  void offer() {
    if (clock_) {
      const double now = clock_->secondsSinceMidnight();
      // A clock that went back has passed midnight.
      if (now - last_ < kInterval && now >= last_) return;
    }
    pump_.processEvents();
    if (clock_) last_ = clock_->secondsSinceMidnight();
  }

 private:
  static constexpr double kInterval = 0.05;  // seconds
  platform::EventPump& pump_;
  platform::Clock* clock_;
  double last_ = 0.0;
};

}  // namespace

fsutil::FolderWalkContext folderWalkContext(shell::AppContext& context) {
  return {context.services, [&context](const QString& description, const QString& location, int step) {
            context.errorReport.show(description, location, step);
          }};
}

void addFilesOfFolders(shell::AppContext& context, shell::Trap& trap, const QStringList& folders,
                       const QString& pattern) {
  platform::FileSystem& fs = context.fileSystem();
  const platform::PathStyle style = context.pathStyle();
  const QChar sep = platform::separator(style);
  ListingPump pump(context.services);
  // [120] Each folder of the list, in list order.
  for (const QString& item : folders) {
    trap.run(120, [&] { pump.offer(); });
    QString folder;
    trap.assign(122, folder, [&] { return item.chopped(1); });  // drop the trailing separator
    fsutil::FileNameList names;
    trap.assign(124, names, [&] { return namesInFolder(fs, folder, pattern, style); });
    for (int n = 1; n <= names.upperBound(); ++n) {  // [126]
      trap.run(126, [&] { pump.offer(); });
      const QString& name = names.at(n);
      if (trap.when(128, [&] { return name.startsWith(QLatin1Char('~')); })) continue;
      QString path;
      trap.assign(130, path, [&] { return folder + sep + name; });
      if (trap.when(134, [&] { return fsutil::isExistingFile(fs, path) && fs.attributes(path) != kHiddenArchive; })) {
        trap.run(134, [&] { context.view().listAdd(fsutil::collapseSeparators(path, style)); });
      }
    }  // [136]
  }
}

void addFolderClick(shell::AppContext& context) {
  shell::Trap trap = context.trap(shell::location::kAddFolder);
  platform::MainView& view = context.view();

  // [100] The extension, remembered as soon as one is given.
  QString extension;
  trap.assign(100, extension, [&] { return context.settings.get(kExtensionKey, QStringLiteral("psd")); });
  QString answer;
  trap.assign(100, answer,
              [&] { return context.dialogs().inputBox(kExtensionPrompt, context.applicationTitle, extension); });
  if (trap.when(100, [&] { return !answer.isEmpty(); })) {
    trap.run(100, [&] { context.settings.save(kExtensionKey, answer); });
  }
  // [102] An empty answer (also a cancelled box) ends the click.
  if (trap.when(102, [&] { return answer.isEmpty(); })) return;

  // [106] The folder, opened at the one chosen last time.
  QString lastFolder;
  trap.assign(106, lastFolder, [&] { return context.settings.get(kLastFolderKey, QString()); });
  QString chosen;
  trap.assign(106, chosen, [&] { return fsutil::browseForFolder(context.dialogs(), kFolderPrompt, lastFolder); });
  if (trap.when(108, [&] { return chosen.isEmpty(); })) return;
  trap.assign(333, lastFolder, [&] { return chosen; });
  trap.run(334, [&] { context.settings.save(kLastFolderKey, lastFolder); });

  trap.run(114, [&] { view.setMousePointer(platform::pointer::kHourglass); });
  QStringList folders;
  trap.run(116, [&] { folders = QStringList{chosen + platform::separator(context.pathStyle())}; });
  trap.run(118, [&] { fsutil::collectSubfolders(folderWalkContext(context), folders, true); });
  addFilesOfFolders(context, trap, folders, QStringLiteral("*.") + answer);
  trap.run(138, [&] { view.setMousePointer(platform::pointer::kDefault); });
}

}  // namespace filelist
