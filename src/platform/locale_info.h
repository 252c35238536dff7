#pragma once
// The user's locale as a Windows locale identifier (LCID), the number that
// TrueType "name" records of platform 3 use as their language ID.
#include <cstdint>

namespace platform {

class LocaleInfo {
 public:
  virtual ~LocaleInfo() = default;
  // The system's default locale identifier, for example 0x0409 for en_US.
  virtual std::uint32_t systemLocaleId() = 0;
};

}  // namespace platform
