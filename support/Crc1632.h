// The CRC-32 register step behind the token and line checksums.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// The standard table of the reflected polynomial 0xEDB88320, as constant data.
extern const std::array<uint32_t, 256> Crc32Table;
// The table extended to eight bytes a step: Crc32Slices[k][b] is the
// register change of byte b followed by k zero bytes (Crc32Slices[0] is
// Crc32Table).
extern const std::array<std::array<uint32_t, 256>, 8> Crc32Slices;

// Advances the register over the N bytes (1 to 8) in the low-order bytes
// of Bytes, the first byte lowest; the other bytes of Bytes are ignored.
// No inversion on entry or exit.
inline uint32_t Crc32UpdateWord(uint32_t crc, uint64_t bytes, int n) {
  // Moved to the top of the word, the N bytes are the last of eight whose
  // first ones are zero and change nothing; what the register held beyond
  // N bytes (when N is below 4) passes on, shifted.
  const uint64_t x = (crc ^ bytes) << (64 - 8 * n);
  const auto rest = static_cast<uint32_t>((uint64_t{crc} >> (8 * n - 1)) >> 1);  // two shifts: 8 * N may be 64
  const auto& s = Crc32Slices;
  return rest ^ s[7][x & 0xFF] ^ s[6][(x >> 8) & 0xFF] ^ s[5][(x >> 16) & 0xFF] ^ s[4][(x >> 24) & 0xFF] ^
         s[3][(x >> 32) & 0xFF] ^ s[2][(x >> 40) & 0xFF] ^ s[1][(x >> 48) & 0xFF] ^ s[0][x >> 56];
}

// The eight bytes at P as one word, the first in the low-order byte.
inline uint64_t LoadLittleWord(const void* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Advances the register over Length bytes, eight a step; no inversion on
// entry or exit.
inline void Crc32Update(const void* buffer, int32_t length, uint32_t& crc) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  for (; length >= 8; p += 8, length -= 8) crc = Crc32UpdateWord(crc, LoadLittleWord(p), 8);
  for (int32_t i = 0; i < length; ++i) crc = Crc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
}
