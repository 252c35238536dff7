#pragma once
// A locale whose identifier the test chooses.
#include "platform/locale_info.h"

namespace fakes {

class FakeLocaleInfo final : public platform::LocaleInfo {
 public:
  explicit FakeLocaleInfo(std::uint32_t localeId = 0x0409) : id(localeId) {}
  std::uint32_t systemLocaleId() override { return id; }
  std::uint32_t id;
};

}  // namespace fakes
