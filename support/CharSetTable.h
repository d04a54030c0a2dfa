// Constant Cyrillic code-page data: tables mapping the letters of the Windows
// code page 1251 to the DOS (866), ISO 8859-5, KOI8-R and Mac Cyrillic code
// pages and back, and the letter, transliteration, Soundex and Base64 texts.
#pragma once

#include <array>
#include <string_view>

// Entry n is the byte n in the other code page. Only the 66 Cyrillic
// letters change; every other byte maps to itself.
using TCharTable = std::array<unsigned char, 256>;

extern const TCharTable Win1251ToCp866;
extern const TCharTable Cp866ToWin1251;
extern const TCharTable Win1251ToIso88595;
extern const TCharTable Iso88595ToWin1251;
extern const TCharTable Win1251ToKoi8r;
extern const TCharTable Koi8rToWin1251;
extern const TCharTable Win1251ToMac;
extern const TCharTable MacToWin1251;

// The eight tables above, in that order.
extern const std::array<const TCharTable*, 8> CyrillicTables;

// The 33 Cyrillic capitals in code page 1251, from A to YA with YO after YE,
// and the Latin transliteration of each, in the same order.
extern const std::string_view CyrillicCapitals;
extern const std::array<std::string_view, 33> CyrillicTransliteration;

// Soundex: each letter group followed by its digit.
extern const std::string_view SoundexCodes;

extern const std::string_view Base64Alphabet;
