// The token checksum's arithmetic: powers of its base, the checksum of a run
// between two running values, and why a swap of two tokens always shows.
#include "parser/TokenChecksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

uint64_t PowerBySquaring(uint64_t n) {
  uint64_t result = 1;
  for (uint64_t base = kChecksumBase; n != 0; n >>= 1, base *= base)
    if (n & 1) result *= base;
  return result;
}

uint64_t Rolled(uint64_t start, const std::vector<uint32_t>& registers) {
  for (const uint32_t r : registers) start = ChecksumStep(start, r);
  return start;
}

TEST(TokenChecksum, PowersOfTheBase) {
  for (const uint64_t n : {0ULL, 1ULL, 2ULL, 255ULL, 256ULL, 257ULL, 65535ULL, 65536ULL, 0x123456ULL, 0xFFFFFFFFULL,
                           0x100000000ULL, 0x100000005ULL, 0xFEDCBA9876543210ULL, ~0ULL})
    EXPECT_EQ(ChecksumBasePower(n), PowerBySquaring(n)) << n;
}

// A run's checksum is the same whatever came before it: as for a
// declaration whose text moved, or whose neighbours changed.
TEST(TokenChecksum, ARunDoesNotDependOnWhatCameBefore) {
  std::mt19937 random(36);
  std::vector<uint32_t> run(5);
  for (uint32_t& r : run) r = static_cast<uint32_t>(random());
  const TTokenChecksum alone = static_cast<TTokenChecksum>(Rolled(0, run));
  for (size_t before : {0u, 1u, 300u}) {
    std::vector<uint32_t> prefix(before);
    for (uint32_t& r : prefix) r = static_cast<uint32_t>(random());
    const uint64_t start = Rolled(0xFFFFFFFF, prefix);
    EXPECT_EQ(ChecksumOfRun(start, before, Rolled(start, run), before + run.size()), alone) << before;
  }
}

// Swapping two different registers D tokens apart changes the running value
// by (C1 - C2) x B^k x (B^D - 1). Below 2^64 the factors 2 of C1 - C2 (31 at
// most) and of B^D - 1 (2 + those of D) never add up to 64 for a distance
// below 2^31: the worst pair, 2^31 apart, at the distances richest in
// factors 2.
TEST(TokenChecksum, ASwapOfTwoDifferentTokensAlwaysChangesTheChecksum) {
  const uint64_t worstDifference = uint64_t{1} << 31;
  for (int k = 0; k <= 30; ++k) {
    const uint64_t distance = uint64_t{1} << k;
    EXPECT_NE(worstDifference * (ChecksumBasePower(distance) - 1), 0u) << distance;
    EXPECT_NE(worstDifference * (ChecksumBasePower(3 * distance) - 1), 0u) << 3 * distance;
  }
  // And every swap within a run of registers that differ in their lowest
  // bit, their highest or both: at 32 bits a swap of two that differ in the
  // highest alone would be missed at every distance.
  std::mt19937 random(7);
  std::vector<uint32_t> run(64);
  for (uint32_t& r : run) r = static_cast<uint32_t>(random()) & 0x80000001;
  const uint64_t original = Rolled(0, run);
  for (size_t i = 0; i < run.size(); ++i)
    for (size_t j = i + 1; j < run.size(); ++j) {
      if (run[i] == run[j]) continue;
      std::vector<uint32_t> swapped = run;
      std::swap(swapped[i], swapped[j]);
      EXPECT_NE(Rolled(0, swapped), original) << i << " " << j;
    }
}

}  // namespace
