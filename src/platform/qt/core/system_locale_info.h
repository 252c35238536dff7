#pragma once
// The system locale as Qt reports it (LC_ALL, LC_MESSAGES, LANG on Linux),
// turned into a locale identifier by localeIdFromName.
#include "platform/locale_info.h"

namespace platform {

class SystemLocaleInfo final : public LocaleInfo {
 public:
  std::uint32_t systemLocaleId() override;
};

}  // namespace platform
