// ASCII letter-case folding from a table. Names, keywords and checksums fold
// only a-z, never through the C locale, so results do not depend on it.
#pragma once

#include <array>
#include <cstdint>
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

// Negative, zero or positive: bytes compare unsigned after folding a-z, and
// a prefix sorts before the longer text.
inline int Compare(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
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
