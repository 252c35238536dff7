// The one PackBits encoder of the document writer, packing runs of three like
// the sample maker or of two like the editor: what it writes unpacks to the
// row it was given, in packets a reader accepts.
#include "psd_writer/packbits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unpacks while checking the packet rules: no header 128, nothing past the end.
std::vector<uint8_t> unpack(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i < packed.size()) {
    const uint8_t n = packed[i++];
    EXPECT_NE(n, 128);
    if (n < 128) {
      EXPECT_LE(i + n + 1, packed.size());
      out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n + 1));
      i += n + 1;
    } else {
      EXPECT_LT(i, packed.size());
      out.insert(out.end(), 257 - n, packed[i++]);
    }
  }
  return out;
}

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PackBits, EveryRowUnpacksToItself) {
  std::vector<std::vector<uint8_t>> rows = {
      {},
      bytes("a"),
      bytes("ab"),
      bytes("aab"),
      bytes("aaab"),
      bytes("abbbbbbbbbbbc"),
      std::vector<uint8_t>(128, 7),
      std::vector<uint8_t>(129, 7),
      std::vector<uint8_t>(1000, 0),
  };
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 700; ++i) ramp.push_back(static_cast<uint8_t>(i * 7));
  rows.push_back(ramp);  // literal runs longer than one packet
  std::vector<uint8_t> mixed = ramp;
  mixed.insert(mixed.begin() + 300, 200, 9);
  rows.push_back(mixed);
  for (const unsigned shortestRun : {2u, 3u})
    for (const auto& row : rows) {
      const std::vector<uint8_t> packed = psdwriter::packBits(row.data(), row.size(), shortestRun);
      EXPECT_EQ(unpack(packed), row) << "row of " << row.size() << " bytes, runs from " << shortestRun;
    }
}

TEST(PackBits, RunsShrink) {
  const std::vector<uint8_t> flat(320, 200);
  for (const unsigned shortestRun : {2u, 3u})
    EXPECT_EQ(psdwriter::packBits(flat.data(), flat.size(), shortestRun).size(), 6u);  // 128 + 128 + 64
}

TEST(PackBits, RunsShorterThanTheShortestRunStayLiteral) {
  // "aab": a repeat packet for "aa" and a literal "b", or one literal packet.
  const std::vector<uint8_t> row = bytes("aab");
  EXPECT_EQ(psdwriter::packBits(row.data(), row.size(), 2), (std::vector<uint8_t>{255, 'a', 0, 'b'}));
  EXPECT_EQ(psdwriter::packBits(row.data(), row.size(), 3), (std::vector<uint8_t>{2, 'a', 'a', 'b'}));
}

}  // namespace
