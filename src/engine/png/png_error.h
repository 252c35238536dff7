#pragma once
// Failures of the PNG writer: an image description it cannot encode, rows
// that do not add up, or a destination that refused the bytes.
#include "engine/base/error.h"

namespace engine {

class PngError : public Error {
 public:
  using Error::Error;
};

}  // namespace engine
