#include "shell/help_pointer.h"

namespace shell {

void HelpClick(AppContext&) {}

void PointerMoved(AppContext&, platform::Control) {}

}  // namespace shell
