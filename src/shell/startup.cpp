#include "shell/startup.h"

#include "shell/app_title.h"
#include "shell/constants.h"
#include "shell/file_exists.h"
#include "shell/locations.h"

#include <cmath>

namespace shell {

using platform::Control;

void ApplySkin(AppContext& context) {
  const QChar sep = platform::separator(context.pathStyle());
  const QString skinFile = context.programFolder() + sep + kSkinFolder + sep + kSkinFile;
  if (!context.fileSystem().searchFinds(skinFile)) return;
  // There is no skin engine here; the step does its recolouring only.
  for (Control c : {Control::Form, Control::Frame5, Control::Frame1, Control::Option1,
                    Control::Option2}) {
    context.view().setBackgroundColor(c, kButtonFaceColor);
  }
}

void OccasionalHomePageVisit(AppContext& context) {
  platform::Random& random = *context.services.random;
  random.seed(context.services.clock->secondsSinceMidnight());
  const int n = static_cast<int>(std::floor(random.next() * 100.0)) + 1;
  if (n == 7) context.services.desktop->openUrl(kHomePageAddress);
}

void FormLoad(AppContext& context, const StartupHooks& hooks) {
  Trap trap = context.trap(location::kFormLoad);
  platform::MainView& view = context.view();

  trap.run(100, [&] { ApplySkin(context); });
  const QString handFile = context.programFile(kHandPointerFile);
  if (trap.when(102, [&] { return FileExists(context.fileSystem(), handFile); })) {
    trap.run(104, [&] { view.loadMouseIcon(handFile); });
  }
  trap.run(106, [&] { OccasionalHomePageVisit(context); });
  trap.run(106, [&] {
    if (context.settings.get(QStringLiteral("Snapshot"), QString()).isEmpty() &&
        hooks.recordSampleFiles) {
      hooks.recordSampleFiles();
    }
  });
  trap.run(126, [&] { view.setCaption(kProductName); });
  trap.run(126, [&] { view.setApplicationIcon(); });
  trap.run(126, [&] {
    context.applicationTitle = deriveApplicationTitle(kProductName, kTitleLengthLimit);
  });
  trap.run(128, [&] { view.addListColumn(kListColumnHeader); });
  trap.run(130, [&] { view.setListColumnWidthTwips(1, kListColumnWidthTwips); });
  trap.run(132, [&] {
    // The default is worked out only when the key is missing, so a missing
    // desktop folder cannot fail a start whose folder is stored.
    const auto stored = context.services.settings->value(kSettingsApplication, kSettingsSection,
                                                         QStringLiteral("Folder"));
    view.setFolderText(stored ? *stored
                              : GetDesktopFolder(*context.services.desktop, context.pathStyle()));
  });
  trap.run(134, [&] {
    view.setOptionSelected(Control::Option1,
                           toBoolean(context.settings.get(QStringLiteral("Option1"),
                                                          QStringLiteral("1"))));
  });
  trap.run(136, [&] {
    view.setOptionSelected(Control::Option2,
                           toBoolean(context.settings.get(QStringLiteral("Option2"),
                                                          QStringLiteral("0"))));
  });
  if (trap.when(138, [&] { return view.isOptionSelected(Control::Option1); })) {
    trap.run(140, [&] { view.setFrame1Enabled(true); });
  } else {
    trap.run(142, [&] { view.setFrame1Enabled(false); });
  }
}

}  // namespace shell
