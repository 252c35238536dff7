#pragma once
// PackBits run-length encoding of one row, as the RLE compression of
// Photoshop documents stores it: a header byte n of 0..127 copies the next
// n + 1 bytes literally, 129..255 repeats the next byte 257 - n times, 128 is
// never written. A packet holds at most 128 bytes.
//
// `shortestRun` is the shortest run of equal bytes that gets a repeat packet
// of its own; shorter ones stay in the literal packets around them. The
// editor packs runs of two (the default); the sample maker and the benchmark
// documents pack runs of three, which is a little smaller on noisy rows.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace psdwriter {

// Appends the packed row to `out`.
void appendPackBits(const uint8_t* row, size_t length, std::vector<uint8_t>& out, unsigned shortestRun = 2);

std::vector<uint8_t> packBits(const uint8_t* row, size_t length, unsigned shortestRun = 2);

}  // namespace psdwriter
