// Letter-case folding and the case-insensitive order: only a to z fold,
// bytes compare unsigned, and the value of a comparison is the difference
// of the first folded bytes that differ (callers pass it on).
#include "base/AsciiCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The order byte by byte, as the comparison is defined.
int ReferenceCompare(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int ca = ascii::kUpper[static_cast<unsigned char>(a[i])];
    const int cb = ascii::kUpper[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca - cb;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

TEST(AsciiCase, CompareValues) {
  struct Case { std::string a, b; int value; } cases[] = {
      {"", "", 0},
      {"abc", "ABC", 0},
      {"TidName", "TIDNAME", 0},
      {"a", "b", -1},
      {"b", "A", 1},
      {"a", "ab", -1},
      {"abcdefgh", "ABCDEFGH", 0},
      {"abcdefghij", "ABCDEFGHIK", 'J' - 'K'},
      {"abcdefgh_", "ABCDEFGHa", '_' - 'A'},
      {"abcdefgh", "abcdefghi", -1},
      {"compiler_x86_64_cpupara.pas", "COMPILER_X86_64_CPUINFO.PAS", 'P' - 'I'},
      {"same_prefix_\xE4", "SAME_PREFIX_\xC4", 0xE4 - 0xC4},
      {"@[`{", "@[`{", 0},
      {"`", "@", '`' - '@'},
      {"{", "[", '{' - '['},
      {std::string("a\0b", 3), std::string("A\0C", 3), 'B' - 'C'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii::Compare(c.a, c.b), c.value) << c.a << " ~ " << c.b;
    EXPECT_EQ(ascii::Compare(c.b, c.a), -c.value) << c.b << " ~ " << c.a;
    EXPECT_EQ(ascii::Equal(c.a, c.b), c.value == 0) << c.a << " ~ " << c.b;
  }
}

TEST(AsciiCase, CompareEveryBytePairAtEveryPlaceOfAWord) {
  // Each pair of bytes at each place in and past the first eight, with
  // texts of lengths around a word, against the byte-by-byte order.
  for (const size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u}) {
    for (size_t place = 0; place < length; ++place) {
      std::string a(length, 'q'), b(length, 'Q');
      for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
          a[place] = static_cast<char>(x);
          b[place] = static_cast<char>(y);
          const int expected = ReferenceCompare(a, b);
          const int got = ascii::Compare(a, b);
          if (got != expected) {
            ADD_FAILURE() << "length " << length << " place " << place << " bytes " << x << " " << y << ": "
                          << got << " instead of " << expected;
            return;
          }
          const std::string_view shorter = std::string_view(a).substr(0, place + 1);
          ASSERT_EQ(ascii::Compare(shorter, b), ReferenceCompare(shorter, b)) << length << " " << place;
        }
      }
    }
  }
}

TEST(AsciiCase, UpperAndLowerFoldOnlyLetters) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string upper = ascii::Upper(all), lower = ascii::Lower(all);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(static_cast<unsigned char>(upper[c]), c >= 'a' && c <= 'z' ? c - 32 : c) << c;
    EXPECT_EQ(static_cast<unsigned char>(lower[c]), c >= 'A' && c <= 'Z' ? c + 32 : c) << c;
  }
}

}  // namespace
