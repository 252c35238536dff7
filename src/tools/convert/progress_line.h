#pragma once
// The one-line progress display of tessavane-convert on a terminal:
//   [##########..........]  12/40  0:35 left  holiday/beach.psd
// Pure formatting, so the layout can be tested without a terminal.
#include <cstddef>
#include <string>

namespace convert_cli {

struct ProgressState {
  size_t done = 0;
  size_t total = 0;
  std::string current;  // the file most recently started
  double elapsedSeconds = 0;
};

// "0:07", "12:30", "1:02:03".
std::string formatDuration(double seconds);

// The line, at most `columns - 1` characters wide so the cursor never wraps;
// the file name is shortened from the left when space is short. The time
// left is estimated from the average time per finished file ("--:--" before
// the first one finishes).
std::string formatProgressLine(const ProgressState& state, size_t columns);

}  // namespace convert_cli
