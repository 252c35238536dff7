#pragma once
// The sample documents kept in the "Samples" folder beside the program.
//
// The first start records their full paths, joined by "|" and scrambled, in
// the setting "Snapshot"; "Load Sample/Example Files" adds the recorded paths
// that still exist and are not listed yet, and offers to show the folder.
#include "shell/app_context.h"

#include <QString>

namespace samples {

inline const QString kSnapshotKey = QStringLiteral("Snapshot");
inline const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// Records the sample documents beside the program under "Snapshot". A
// missing Samples folder records the empty text.
void recordSampleFiles(shell::AppContext& context);

// Adds the recorded samples to the file list and asks whether to show the
// Samples folder; when the desktop cannot show it, a plain message names the
// folder instead. Raises the first failure to the caller.
void loadSampleFiles(shell::AppContext& context);

// What the user is told when the desktop cannot show the Samples folder.
QString cannotOpenSamplesFolderText(const QString& folder);

// The "Load Sample/Example Files" button.
void loadSampleFilesClick(shell::AppContext& context);

// Is the exact text (letter case included) the text of an entry of the list?
bool isListed(platform::MainView& view, const QString& text);

}  // namespace samples
