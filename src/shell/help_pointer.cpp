#include "shell/help_pointer.h"

#include "shell/constants.h"
#include "shell/locations.h"

namespace shell {

using platform::Control;

QString helpMessageText() {
  return QStringLiteral("Questions? Please contact Team Varnholt at ") + kContactPageAddress;
}

void helpClick(AppContext& context) {
  Trap trap = context.trap(location::kHelp);
  trap.run(100, [&] { context.message(helpMessageText()); });
}

void setPointerUnlessBusy(platform::MainView& view, int shape) {
  if (view.mousePointer() != platform::pointer::kHourglass) view.setMousePointer(shape);
}

void pointerMoved(AppContext& context, Control control) {
  switch (control) {
    case Control::AddFilesButton:
    case Control::BrowseButton:
    case Control::ClearListButton:
    case Control::AddFolderButton:
    case Control::StartButton:
    case Control::LoadSamplesButton:
    case Control::HelpButton: setPointerUnlessBusy(context.view(), platform::pointer::kCustom); break;
    case Control::Window:
    case Control::SaveOptionFrame:
    case Control::OutputFolderFrame: setPointerUnlessBusy(context.view(), platform::pointer::kDefault); break;
    default:
      // The option buttons, the folder box, the progress bar and the list have
      // no pointer handler of this kind: what the pointer shows stays.
      break;
  }
}

}  // namespace shell
