#pragma once
// The front door's calls fail with Error alone: failures that are not the
// engine's own (memory running out, a library's exception) are turned into
// Errors a user can read, so callers handle one kind of failure.
#include <string>

namespace engine {

// Rethrows the exception being handled as an Error: an Error unchanged,
// std::bad_alloc as `outOfMemory`, any other std::exception as an
// "Unexpected failure". Anything else passes through as it is. Call it only
// from a catch block.
[[noreturn]] void rethrowAsError(const std::string& outOfMemory);

// Runs `work`, whose failures reach the caller as Errors (rethrowAsError);
// `outOfMemory` says what there was not enough memory for.
template <typename Work>
auto guarded(const std::string& outOfMemory, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (...) {
    rethrowAsError(outOfMemory);
  }
}

}  // namespace engine
