// ASCII letter-case folding from a table. Names, keywords and checksums fold
// only a-z, never through the C locale, so results do not depend on it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ascii {

inline constexpr std::array<unsigned char, 256> kUpper = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return t;
}();

inline constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t;
}();

inline constexpr char ToUpper(char c) {
  return static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

inline constexpr char ToLower(char c) {
  return static_cast<char>(kLower[static_cast<unsigned char>(c)]);
}

inline std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToUpper(c);
  return r;
}

inline std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToLower(c);
  return r;
}

namespace detail {

inline uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// Upper-cases the bytes a to z of Word, eight at a time; all others stay.
inline constexpr uint64_t UpperWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t low7 = word & (0x7F * kOnes);
  // The top bit of each byte tells whether its low seven bits reach 'a',
  // and whether they pass 'z'; no byte carries into the next.
  const uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = (fromA ^ pastZ) & ~word & (0x80 * kOnes);
  return word ^ (lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

}  // namespace detail

// Negative, zero or positive: bytes compare unsigned after folding a-z, and
// a prefix sorts before the longer text. A difference of letters or bytes
// is the difference of the first folded bytes that differ, else -1 or 1.
inline int Compare(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  // Most names that differ do so in their first letter.
  if (n > 0) {
    const int ca = kUpper[static_cast<unsigned char>(a[0])];
    const int cb = kUpper[static_cast<unsigned char>(b[0])];
    if (ca != cb) return ca - cb;
  }
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes a step; the lowest differing byte is the first.
    for (; i + 8 <= n; i += 8) {
      const uint64_t diff = detail::UpperWord(detail::Load8(a.data() + i)) ^
                            detail::UpperWord(detail::Load8(b.data() + i));
      if (diff != 0) {
        i += static_cast<size_t>(std::countr_zero(diff)) / 8;
        return kUpper[static_cast<unsigned char>(a[i])] - kUpper[static_cast<unsigned char>(b[i])];
      }
    }
  }
  for (; i < n; ++i) {
    const int ca = kUpper[static_cast<unsigned char>(a[i])];
    const int cb = kUpper[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline bool Equal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Compare(a, b) == 0;
}

}  // namespace ascii
