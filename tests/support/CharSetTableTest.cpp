// The Cyrillic tables against the system's own converter: every letter of
// code page 1251 lands where iconv puts it, and every other byte stays.
#include "support/CharSetTable.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>


namespace {

// Converts one byte between code pages; nothing when it has no single-byte
// counterpart or the system lacks the code page.
std::optional<unsigned char> ConvertByte(const char* from, const char* to, unsigned char byte) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || sizeof out - outLeft != 1) return std::nullopt;
  return static_cast<unsigned char>(out[0]);
}

bool IsCyrillicLetterIn1251(unsigned char byte) {
  return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

TEST(CharSetTable, LettersMapAsTheSystemMapsThemAndNothingElseMoves) {
  const struct {
    const char* codePage;
    const TCharTable& to;
    const TCharTable& back;
  } cases[] = {
      {"CP866", Win1251ToCp866, Cp866ToWin1251},
      {"ISO-8859-5", Win1251ToIso88595, Iso88595ToWin1251},
      {"KOI8-R", Win1251ToKoi8r, Koi8rToWin1251},
      {"MAC-CYRILLIC", Win1251ToMac, MacToWin1251},
  };
  if (!ConvertByte("CP1251", "KOI8-R", 0xC0)) GTEST_SKIP() << "iconv lacks the Cyrillic code pages";
  for (const auto& c : cases) {
    int letters = 0;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      if (!IsCyrillicLetterIn1251(byte)) continue;
      ++letters;
      EXPECT_EQ(c.to[byte], ConvertByte("CP1251", c.codePage, byte)) << c.codePage << " " << b;
      EXPECT_EQ(c.back[c.to[byte]], byte) << c.codePage << " " << b;
    }
    EXPECT_EQ(letters, 66);
    // Bytes that are no letter in either code page map to themselves.
    for (int b = 0; b < 128; ++b) {
      EXPECT_EQ(c.to[b], b) << c.codePage;
      EXPECT_EQ(c.back[b], b) << c.codePage;
    }
  }
  EXPECT_EQ(CyrillicTables[0], &Win1251ToCp866);
  EXPECT_EQ(CyrillicTables[7], &MacToWin1251);
}

TEST(CharSetTable, ConstantTexts) {
  ASSERT_EQ(CyrillicCapitals.size(), 33u);
  EXPECT_EQ(CyrillicCapitals[0], '\xC0');
  EXPECT_EQ(CyrillicCapitals[6], '\xA8');  // YO after YE
  EXPECT_EQ(CyrillicTransliteration[7], "ZH");
  EXPECT_EQ(Base64Alphabet.size(), 64u);
  EXPECT_EQ(SoundexCodes, "BFPV1CGJKQSXZ2DT3L4MN5R6");
}

}  // namespace
