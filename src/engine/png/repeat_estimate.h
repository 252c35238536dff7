#pragma once
// A quick look at how much a full deflate match search would gain over
// run-length matching on some filtered bytes.
//
// Run-length matching (zlib's Z_RLE) only finds repeats of the byte just
// before; a match search also finds strings seen earlier in the window:
// repeated glyphs, icons, patterns. On photographs and grain such repeats
// barely exist, and the search is five to ten times slower for the same size
// or worse; on flat graphics they are the difference between 1.0x and 1.9x
// the size. This scan finds them with one hash probe per position (an
// LZ4-style single-entry table), which tells the two apart at a small
// fraction of the cost of either compressor. To keep that fraction small on
// large strips it looks at a few windows spread over the bytes, not all.
#include <cstddef>
#include <cstdint>

namespace engine {

struct RepeatEstimate {
  // Repeats are counted by how many of their bytes run-length matching would
  // write as literals; up to this many exactly, longer ones together.
  static constexpr unsigned kExactCounts = 32;

  uint64_t scannedBytes = 0;
  // Bytes that run-length matching writes as literals: those that differ
  // from the byte before them.
  uint64_t literals = 0;
  // Repeats found further back than one byte, by the literals they cover.
  uint64_t repeatsCovering[kExactCounts] = {};
  uint64_t longRepeats = 0;
  uint64_t longRepeatLiterals = 0;

  // The share of a run-length stream a match search would save, for bytes
  // of which these were a sample: `totalBytes` of them deflated to
  // `runLengthBytes` with run-length matching. Literals are taken to cost
  // what they cost there on average; a repeat pays only where its literals
  // cost more than its length and distance codes. 0 when nothing would pay.
  double savedShare(size_t runLengthBytes, size_t totalBytes) const;
};

// Scans all of `data` when it is at most `windows` x `windowBytes` long or
// `windows` is below 2, else `windows` windows of `windowBytes` spread evenly
// over it, the first at the start and the last at the end. Repeats are
// looked for within each window only.
RepeatEstimate estimateRepeats(const uint8_t* data, size_t size, size_t windowBytes, unsigned windows);

}  // namespace engine
