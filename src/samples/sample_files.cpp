#include "samples/sample_files.h"

#include "fsutil/file_queries.h"
#include "samples/scramble.h"
#include "shell/constants.h"
#include "shell/file_exists.h"
#include "shell/locations.h"

#include <QStringList>

namespace samples {
namespace {

constexpr QChar kPathSeparatorInList = QLatin1Char('|');

// Stored when "Snapshot" was never written; it unscrambles to no path.
const QString kMissingSnapshot = QStringLiteral("False");

}  // namespace

void recordSampleFiles(shell::AppContext& context) {
  const QString sep = platform::separatorText(context.pathStyle());
  const QString samplesFolder = context.programFile(shell::kSamplesFolder);
  // A missing folder holds no samples; a folder that exists but cannot be
  // listed is a failure for the start-up to report.
  fsutil::FileNameList names;
  if (fsutil::isFolder(context.fileSystem(), samplesFolder)) {
    names = fsutil::listFilesInFolder(context.fileSystem(), samplesFolder, QStringLiteral("*.*"), context.pathStyle());
  }
  QString list;
  for (int i = 1; i <= names.upperBound(); ++i) {
    list += samplesFolder + sep + names.at(i) + kPathSeparatorInList;
  }
  if (!list.isEmpty()) list.chop(1);
  context.settings.save(kSnapshotKey, scrambleText(list, kScrambleKey, context.services.pump));
}

QString cannotOpenSamplesFolderText(const QString& folder) {
  return QStringLiteral(
             "The folder of the sample files could not be opened on this desktop. You will find them in:\n") +
         folder;
}

bool isListed(platform::MainView& view, const QString& text) {
  const int count = view.listCount();
  for (int i = 1; i <= count; ++i) {
    if (view.listText(i) == text) return true;
  }
  return false;
}

void loadSampleFiles(shell::AppContext& context) {
  platform::MainView& view = context.view();
  const QString stored = context.settings.get(kSnapshotKey, kMissingSnapshot);
  const QString list = unscrambleText(stored, kScrambleKey, context.services.pump);
  const QStringList pieces = list.isEmpty() ? QStringList() : list.split(kPathSeparatorInList);
  for (const QString& piece : pieces) {
    if (shell::fileExists(context.fileSystem(), piece) && !isListed(view, piece)) {
      view.listAdd(piece);
    }
  }
  const platform::MessageResult answer = context.dialogs().messageBox(
      kOpenSamplesQuestion, platform::MessageButtons::YesNo, platform::MessageIcon::None, context.applicationTitle);
  if (answer == platform::MessageResult::Yes) {
    const QString folder = context.programFile(shell::kSamplesFolder);
    // A desktop without a file manager opens nothing; say where to look.
    if (!context.services.desktop->openFolder(folder)) context.message(cannotOpenSamplesFolderText(folder));
  }
}

void loadSampleFilesClick(shell::AppContext& context) {
  shell::Trap trap = context.trap(shell::location::kLoadSamples);
  trap.run(100, [&] { loadSampleFiles(context); });
}

}  // namespace samples
