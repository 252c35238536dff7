#include "shell/help_pointer.h"

#include "shell/constants.h"
#include "shell/locations.h"

namespace shell {

using platform::Control;

QString helpMessageText() {
  return QStringLiteral("Questions? Please contact Team Varnholt at ") + kContactPageAddress;
}

void HelpClick(AppContext& context) {
  Trap trap = context.trap(location::kHelp);
  trap.run(100, [&] { context.message(helpMessageText()); });
}

void SetPointerUnlessBusy(platform::MainView& view, int shape) {
  if (view.mousePointer() != platform::pointer::kHourglass) view.setMousePointer(shape);
}

void PointerMoved(AppContext& context, Control control) {
  switch (control) {
    case Control::PushButton1:
    case Control::PushButton4:
    case Control::PushButton5:
    case Control::PushButton6:
    case Control::PushButton7:
    case Control::PushButton9:
    case Control::PushButton16:
      SetPointerUnlessBusy(context.view(), platform::pointer::kCustom);
      break;
    case Control::Form:
    case Control::Frame5:
    case Control::Frame1:
      SetPointerUnlessBusy(context.view(), platform::pointer::kDefault);
      break;
    default:
      // The option buttons, the folder box, the progress bar and the list have
      // no pointer handler of this kind: what the pointer shows stays.
      break;
  }
}

}  // namespace shell
