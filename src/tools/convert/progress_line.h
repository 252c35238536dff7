#pragma once
// The one-line progress display of tessavane-convert on a terminal:
//   [##########..........]  12/40  0:35 left  holiday/beach.psd
// Pure formatting, so the layout can be tested without a terminal.
#include "tools/convert/progress_state.h"

#include <cstddef>
#include <string>

namespace convert_cli {

// "0:07", "12:30", "1:02:03".
std::string formatDuration(double seconds);

// The line, at most `columns - 1` characters wide so the cursor never wraps;
// the file name is shortened from the left when space is short. The time
// left is estimated from the average time per finished file ("--:--" before
// the first one finishes).
std::string formatProgressLine(const ProgressState& state, size_t columns);

}  // namespace convert_cli
