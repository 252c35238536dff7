#pragma once
// What the start-up sequence calls back into above the shell.
#include <functional>

namespace shell {

struct StartupHooks {
  // Records the sample documents; run when "Snapshot" is still empty.
  std::function<void()> recordSampleFiles;
};

}  // namespace shell
