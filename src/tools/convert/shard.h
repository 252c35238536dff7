#pragma once
// One of N deterministic parts of a run's input, so N independent workers
// given the same arguments cover every document exactly once.
#include <cstddef>
#include <optional>
#include <string>

namespace convert_cli {

struct Shard {
  size_t index = 1;  // 1-based, 1 <= index <= count
  size_t count = 1;

  bool operator==(const Shard&) const = default;

  bool wholeInput() const { return count == 1; }
  // Whether the document at `position` (0-based, in the sorted input) is this
  // shard's: positions are dealt round-robin, so large folders spread evenly.
  bool owns(size_t position) const { return position % count == index - 1; }
};

// "K/N" with 1 <= K <= N; nothing for anything else.
std::optional<Shard> parseShard(const std::string& text);

}  // namespace convert_cli
