/*
 * Runs the main window's start-up once, in order. The steps are: skin recolouring, the hand
 * pointer, the occasional home-page visit, the sample-recording hook, caption, icon and title, the
 * list column, the output folder, the two save options, and last the folder frame's state. Each
 * statement is its own trap step, so a failure is reported and the next statement still runs. The
 * frame step must follow the option steps, because it reads the option just set.
 */
#include "shell/startup.h"

#include "shell/app_title.h"
#include "shell/constants.h"
#include "shell/default_output_folder.h"
#include "shell/file_exists.h"
#include "shell/locations.h"
#include "shell/stored_values.h"

#include <cmath>

namespace shell {

using platform::Control;

void applySkin(AppContext& context) {
  const QChar sep = platform::separator(context.pathStyle());
  const QString skinFile = context.programFolder() + sep + kSkinFolder + sep + kSkinFile;
  // Without the skin file, no control is recoloured.
  if (!context.fileSystem().searchFinds(skinFile)) return;
  // There is no skin engine here; the step does its recolouring only.
  for (Control c : {Control::Window, Control::SaveOptionFrame, Control::OutputFolderFrame, Control::SaveToFolderOption,
                    Control::SaveBesideSourceOption}) {
    context.view().setBackgroundColor(c, kButtonFaceColor);
  }
}

void occasionalHomePageVisit(AppContext& context) {
  platform::Random& random = *context.services.random;
  random.seed(context.services.clock->secondsSinceMidnight());
  // For example, next() = 0.0612 gives floor(6.12) + 1 = 7, which opens the home page; any other
  // result does nothing.
  const int n = static_cast<int>(std::floor(random.next() * 100.0)) + 1;
  if (n == 7) context.services.desktop->openUrl(kHomePageAddress);
}

void runStartup(AppContext& context, const StartupHooks& hooks) {
  Trap trap = context.trap(location::kStartup);
  platform::MainView& view = context.view();

  trap.run(100, [&] { applySkin(context); });
  const QString handFile = context.programFile(kHandPointerFile);
  // A missing pointer file skips the load quietly. A load that fails is reported as step 104.
  if (trap.when(102, [&] { return fileExists(context.fileSystem(), handFile); })) {
    trap.run(104, [&] { view.loadMouseIcon(handFile); });
  }
  trap.run(106, [&] { occasionalHomePageVisit(context); });
  trap.run(106, [&] {
    // An absent and an empty "Snapshot" both count as empty, because the default is the empty
    // text. An unset hook is skipped.
    if (context.settings.get(QStringLiteral("Snapshot"), QString()).isEmpty() && hooks.recordSampleFiles) {
      hooks.recordSampleFiles();
    }
  });
  trap.run(126, [&] { view.setCaption(kProductName); });
  trap.run(126, [&] { view.setApplicationIcon(); });
  // This is the caption of every plain message box from now on.
  trap.run(126, [&] { context.applicationTitle = deriveApplicationTitle(kProductName, kTitleLengthLimit); });
  trap.run(128, [&] { view.addListColumn(kListColumnHeader); });
  trap.run(130, [&] { view.setListColumnWidthTwips(1, kListColumnWidthTwips); });
  trap.run(132, [&] {
    // The default is worked out only when the key is missing, so a missing
    // desktop folder cannot fail a start whose folder is stored.
    const auto stored = context.services.settings->value(kSettingsApplication, kSettingsSection, kOutputFolderKey);
    // A stored empty text is kept. If working out the default raises, step 132 is reported and the
    // box keeps its previous text.
    view.setFolderText(stored ? *stored : defaultOutputFolder(*context.services.desktop, context.pathStyle()));
  });
  trap.run(134, [&] {
    // A stored text that is neither True/False nor a number raises a type mismatch, reported as
    // the step, and the option keeps its state.
    view.setOptionSelected(Control::SaveToFolderOption,
                           toBoolean(context.settings.get(kSaveToFolderKey, QStringLiteral("1"))));
  });
  trap.run(136, [&] {
    view.setOptionSelected(Control::SaveBesideSourceOption,
                           toBoolean(context.settings.get(kSaveBesideSourceKey, QStringLiteral("0"))));
  });
  // If reading the option fails, the trap answers true and the frame is enabled.
  if (trap.when(138, [&] { return view.isOptionSelected(Control::SaveToFolderOption); })) {
    trap.run(140, [&] { view.setOutputFolderFrameEnabled(true); });
  } else {
    trap.run(142, [&] { view.setOutputFolderFrameEnabled(false); });
  }
}

}  // namespace shell
