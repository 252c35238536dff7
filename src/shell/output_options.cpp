/*
 * Mirrors the "Save Option" controls into the settings store as they change, and fills the folder
 * box from a browse dialog. Option states are written as "True"/"False", which toBoolean reads
 * back at start-up.
 */
#include "shell/output_options.h"

#include "fsutil/folder_picker.h"
#include "fsutil/path_text.h"
#include "shell/constants.h"
#include "shell/locations.h"
#include "shell/stored_values.h"

namespace shell {

using platform::Control;

void outputOptionClick(AppContext& context) {
  platform::MainView& view = context.view();
  // Both options are stored on a click on either one, so the pair in the store always matches the
  // controls.
  context.settings.save(kSaveToFolderKey, booleanText(view.isOptionSelected(Control::SaveToFolderOption)));
  context.settings.save(kSaveBesideSourceKey, booleanText(view.isOptionSelected(Control::SaveBesideSourceOption)));
  view.setOutputFolderFrameEnabled(view.isOptionSelected(Control::SaveToFolderOption));
}

// Called on every change of the box, so each keystroke rewrites the stored folder.
void outputFolderTextChange(AppContext& context) {
  context.settings.save(kOutputFolderKey, context.view().folderText());
}

void browseOutputFolderClick(AppContext& context) {
  Trap trap = context.trap(location::kBrowseOutput);
  const QString sep = platform::separatorText(context.pathStyle());
  QString folder;
  // If the dialog fails, the failure is reported and folder stays empty, so the next step returns.
  trap.assign(100, folder,
              [&] { return fsutil::browseForFolder(context.dialogs(), QStringLiteral("Select Folder"), QString()); });
  // An empty answer (the dialog cancelled) leaves the box and the store untouched. A failing check
  // also returns, because the trap answers true.
  if (trap.when(102, [&] { return folder.isEmpty(); })) return;
  // The box and the store get the same text: the separator is appended and the result is passed
  // through collapseSeparators. Because each step is trapped on its own, a failure at 104 still
  // lets step 106 store the folder.
  trap.run(104, [&] { context.view().setFolderText(fsutil::collapseSeparators(folder + sep, context.pathStyle())); });
  trap.run(106, [&] {
    context.settings.save(kOutputFolderKey, fsutil::collapseSeparators(folder + sep, context.pathStyle()));
  });
}

}  // namespace shell
