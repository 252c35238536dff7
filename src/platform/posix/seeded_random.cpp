/*
 * Seeds a 64-bit Mersenne Twister with the bit pattern of a double, and draws numbers in [0, 1).
 */
#include "platform/posix/seeded_random.h"

#include <cstdint>
#include <cstring>

namespace platform {

void SeededRandom::seed(double seed) {
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof seed);
  // Seeds 0.5 and 0.75 give different sequences.
  std::memcpy(&bits, &seed, sizeof bits);
  engine_.seed(bits);
}

double SeededRandom::next() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

}  // namespace platform
