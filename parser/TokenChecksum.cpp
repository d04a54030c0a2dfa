// The powers of the token checksum's base, for the checksum of a run.
#include "parser/TokenChecksum.h"

#include <array>

namespace {

constexpr int kTableBytes = 4;  // a run of 2^32 tokens or more takes the slow way

// kPowers[k][b] = B^(b x 256^k).
constexpr auto kPowers = [] {
  std::array<std::array<uint64_t, 256>, kTableBytes> t{};
  uint64_t unit = kChecksumBase;  // B^(256^k)
  for (auto& row : t) {
    uint64_t power = 1;
    for (uint64_t& entry : row) {
      entry = power;
      power *= unit;
    }
    unit = power;  // B^(256^k x 256)
  }
  return t;
}();

}  // namespace

uint64_t ChecksumBasePower(uint64_t n) {
  if (n < 256) [[likely]] return kPowers[0][n];
  uint64_t result = 1;
  for (int k = 0; k < kTableBytes && n != 0; ++k, n >>= 8) result *= kPowers[k][n & 0xFF];
  // Beyond the tables: square and multiply.
  for (uint64_t base = kPowers[kTableBytes - 1][255] * kPowers[kTableBytes - 1][1]; n != 0; n >>= 1) {
    if (n & 1) result *= base;
    base *= base;
  }
  return result;
}
