// Line keys and the line diff: which lines count as equal, the line maps and
// changed flags of small cases, and the fast diff against the straightforward
// one on many random sequences.
#include "app/core/LineDiff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "support/Crc1632.h"
#include "tests/app/core/LineDiffReference.h"

namespace {

// A line left with nothing after normalization keys to 0xFFFFFFFF, the start value LongLines gives
// Crc32Update, so an empty line and one of blanks, a tab and a control character share that key.
TEST(LineCrcTest, KnownValues) {
  EXPECT_EQ(LineCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(LineCrc(" \t\x01 "), 0xFFFFFFFFu);
  EXPECT_EQ(LineCrc("  x  "), 0x484DC9B4u);  // the register after "X", not inverted
  EXPECT_EQ(LineCrc("\tbegin x := 1;"), 0x19B69284u);
}

// A long line's key is that of all its normalized bytes, whatever their
// number.
TEST(LineCrcTest, LongLines) {
  // The lengths lie on both sides of 256, and one passes 65535; at each of them the key must still
  // cover every byte.
  for (const size_t length : {255u, 256u, 257u, 1000u, 70000u}) {
    std::string line(length, 'a');
    // One blank goes inside the line, e.g. at index 85 for length 255. Blanks in code are dropped
    // and letters upper-cased, so the normalized text is length - 1 copies of 'A'.
    line[length / 3] = ' ';
    // Crc32Update runs from 0xFFFFFFFF with no final inversion, the same form LineCrc returns.
    uint32_t expected = 0xFFFFFFFF;
    const std::string normalized(length - 1, 'A');
    Crc32Update(normalized.data(), static_cast<int32_t>(normalized.size()), expected);
    EXPECT_EQ(LineCrc(line), expected) << length;
  }
}

// Each case says whether two lines get equal keys. Outside strings, blanks, tabs and letter case
// are ignored; inside a string only case is. A brace comment keeps its blanks, while parenthesis
// and line comments lose them. A doubled apostrophe stays in the string, and an unclosed string or
// brace comment runs to the line end. A control character counts inside the line but not at its
// ends.
TEST(LineCrcTest, WhatCounts) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"indentation and trailing blanks", "    x := 1;  ", "x := 1;", true},
      {"blanks and tabs in code", "x\t:=  1 ;", "x:=1;", true},
      {"letter case in code", "BEGIN", "begin", true},
      {"letter case in a string", "s := 'Abc';", "s := 'aBC';", true},
      {"blanks in a string", "s := 'a b';", "s := 'a  b';", false},
      {"blanks in a brace comment", "{ a b }", "{ a  b }", false},
      {"blanks in a parenthesis comment", "(* a b *)", "(*a b*)", true},
      {"blanks in a line comment", "// a b", "//ab", true},
      {"blanks after a closed string", "'a' + b", "'a'+b", true},
      {"doubled apostrophe stays in the string", "'it''s a'", "'it''s  a'", false},
      {"string open at the line end", "'a b", "'a  b", false},
      {"brace comment open at the line end", "{ a b", "{ a  b", false},
      {"control character inside the line", "a\x01" "b", "ab", false},
      {"control characters at the ends", "\x01" "ab\x02", "ab", true},
      {"different text", "x := 1;", "x := 2;", false},
  };
  // Only whether the two keys match is checked, never their values.
  for (const Case& c : cases) EXPECT_EQ(LineCrc(c.a) == LineCrc(c.b), c.equal) << c.name;
}

// LineKeys takes lines First to Last inclusive and keeps each line's index; an empty line gets the
// empty key.
TEST(LineKeysTest, RangeOfLines) {
  const std::vector<std::string> lines{"a", "b", "", "d"};
  const TTokens keys = LineKeys(lines, 1, 2);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].Index, 1);
  EXPECT_EQ(keys[0].Key, LineCrc("b"));
  EXPECT_EQ(keys[1].Index, 2);
  EXPECT_EQ(keys[1].Key, 0xFFFFFFFFu);
  EXPECT_TRUE(LineKeys(lines, -1, 3).empty());
  EXPECT_EQ(LineKeys(lines, 2, 10).size(), 2u);
  EXPECT_EQ(LineKeys(lines, 0, 3).size(), 4u);
}

// Records whose keys are the letters of Keys, line indexes from First on.
TTokens Records(const std::string& keys, int first = 0) {
  TTokens records;
  // Each key is the character's code, and each flag starts clear.
  for (const char k : keys) records.push_back({static_cast<uint32_t>(k), first++, false});
  return records;
}

std::string MapText(const TDiffTokens& map) {
  std::ostringstream out;
  // The stream position tells whether an entry is already written, so blanks go only between
  // entries.
  for (const TLineMapRec& e : map) out << (out.tellp() > 0 ? " " : "") << int(e.Kind) << ":" << e.Index;
  return out.str();
}

std::string Flags(const TTokens& records) {
  std::string flags;
  for (const TLineRec& r : records) flags += r.Changed ? '*' : '.';
  return flags;
}

// Kind 0 is a line in both, with B's index; kind 1 is a line only in A, with A's index; kind 2 is
// a line only in B, with B's index. In the pane case, x at A 10 and B 20 gives 1:10 2:20, then b
// and c give 0:21 0:22. Lines in one sequence only get their Changed flag set. In "longest run
// first" the run ab beats the single x, so x is both deleted and inserted.
TEST(CompareTokensTest, LineMaps) {
  struct Case {
    const char* name;
    const char* a;
    int firstA;
    const char* b;
    int firstB;
    const char* map;
    const char* flagsA;
    const char* flagsB;
  };
  const Case cases[] = {
      {"both empty", "", 0, "", 0, "", "", ""},
      {"first empty", "", 0, "abc", 0, "2:0 2:1 2:2", "", "***"},
      {"second empty", "ab", 0, "", 0, "1:0 1:1", "**", ""},
      {"identical", "abc", 0, "abc", 0, "0:0 0:1 0:2", "...", "..."},
      {"swapped pair", "xy", 0, "yx", 0, "2:0 0:1 1:1", ".*", "*."},
      {"nothing in common", "ab", 0, "cd", 0, "1:0 1:1 2:0 2:1", "**", "**"},
      {"pane line indexes", "abc", 10, "xbc", 20, "1:10 2:20 0:21 0:22", "*..", "*.."},
      {"inserted line", "ac", 0, "abc", 0, "0:0 2:1 0:2", "..", ".*."},
      {"deleted line", "abc", 0, "ac", 0, "0:0 1:1 0:1", ".*.", ".."},
      {"changed line", "abc", 0, "axc", 0, "0:0 1:1 2:1 0:2", ".*.", ".*."},
      {"tie: first B offset wins", "ab", 0, "abab", 0, "0:0 0:1 2:2 2:3", "..", "..**"},
      {"tie: first A offset wins", "abab", 0, "ab", 0, "0:0 0:1 1:2 1:3", "..**", ".."},
      {"tie: B offsets before A offsets", "xa", 0, "ax", 0, "2:0 0:1 1:1", ".*", "*."},
      {"longest run first", "xab", 0, "abx", 0, "1:0 0:0 0:1 2:2", "*..", "..*"},
  };
  for (const Case& c : cases) {
    TTokens a = Records(c.a, c.firstA);
    TTokens b = Records(c.b, c.firstB);
    TDiffTokens map{{lmSecond, 99}};  // replaced, not appended to
    CompareTokens(a, b, map);
    EXPECT_EQ(MapText(map), c.map) << c.name;
    EXPECT_EQ(Flags(a), c.flagsA) << c.name;
    EXPECT_EQ(Flags(b), c.flagsB) << c.name;
  }
}

// Both blank lines key to 0xFFFFFFFF, so the old empty line pairs with the new "   ". The map
// reads: begin, y only in B, the blank pair at B index 2, x only in A at index 2, then end.
TEST(CompareTokensTest, BlankLinesPairWithAnyBlankLine) {
  const std::vector<std::string> oldLines{"begin", "", "  x;", "end;"};
  const std::vector<std::string> newLines{"begin", "  y;", "   ", "end;"};
  TTokens a = LineKeys(oldLines, 0, 3);
  TTokens b = LineKeys(newLines, 0, 3);
  TDiffTokens map;
  CompareTokens(a, b, map);
  EXPECT_EQ(MapText(map), "0:0 2:1 0:2 1:2 0:3");
  EXPECT_EQ(Flags(a), "..*.");
  EXPECT_EQ(Flags(b), ".*..");
}

// Two records with equal keys count as one line whatever their text. Flags preset to true are
// cleared for common lines, and the entry carries B's index 5.
TEST(CompareTokensTest, CollidingKeysCountAsCommon) {
  TTokens a{{7, 0, true}};
  TTokens b{{7, 5, true}};
  TDiffTokens map;
  CompareTokens(a, b, map);
  EXPECT_EQ(MapText(map), "0:5");
  EXPECT_EQ(Flags(a) + Flags(b), "..");
}

// Records carry indexes from 10 on. Indexes from 9 to two past the last, over counts from none to
// nine, check that only the record whose Index matches is marked.
TEST(SetTokenChangedTest, MarksTheRecordOfTheIndex) {
  for (int count = 0; count <= 9; ++count) {
    for (int index = 9; index <= 11 + count; ++index) {
      TTokens records = Records(std::string(count, 'k'), 10);
      SetTokenChanged(records, index);
      std::string expected(count, '.');
      if (index >= 10 && index < 10 + count) expected[index - 10] = '*';
      EXPECT_EQ(Flags(records), expected) << count << " records, index " << index;
    }
  }
}

// Keys from a small alphabet make many runs of equal length, so the choice
// among them is exercised; edited copies give long runs and deep splits.
void ExpectSameAsReference(TTokens a, TTokens b, const std::string& what) {
  // The copies are taken first because CompareTokens writes Changed flags into its inputs, and
  // both versions must start from the same clear flags.
  TTokens refA = a;
  TTokens refB = b;
  TDiffTokens map, refMap;
  CompareTokens(a, b, map);
  reference::CompareTokens(refA, refB, refMap);
  ASSERT_EQ(MapText(map), MapText(refMap)) << what;
  ASSERT_EQ(Flags(a), Flags(refA)) << what;
  ASSERT_EQ(Flags(b), Flags(refB)) << what;
}

// Indexes start at a random value up to 50, and keys are drawn from 1 to Alphabet.
TTokens RandomRecords(std::mt19937& rng, int count, int alphabet) {
  TTokens records;
  int index = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int i = 0; i < count; ++i)
    records.push_back({std::uniform_int_distribution<uint32_t>(1, alphabet)(rng), index++, false});
  return records;
}

TTokens Edited(std::mt19937& rng, const TTokens& source, int edits, int alphabet) {
  std::vector<uint32_t> keys;
  for (const TLineRec& r : source) keys.push_back(r.Key);
  for (int e = 0; e < edits; ++e) {
    // Positions run up to the size itself, so an insertion may append, while a deletion or
    // replacement drawn there leaves the keys unchanged.
    const auto at = std::uniform_int_distribution<size_t>(0, keys.size())(rng);
    const uint32_t key = std::uniform_int_distribution<uint32_t>(1, alphabet)(rng);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
      case 0: keys.insert(keys.begin() + at, key); break;
      case 1: if (at < keys.size()) keys.erase(keys.begin() + at); break;
      default: if (at < keys.size()) keys[at] = key; break;
    }
  }
  TTokens records;
  for (size_t i = 0; i < keys.size(); ++i) records.push_back({keys[i], static_cast<int32_t>(i) + 3, false});
  return records;
}

TEST(CompareTokensTest, SameAsDiagonalScanOnRandomSequences) {
  // A fixed seed draws the same sequences on every run with one standard library, so a failing
  // round can be repeated.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4000; ++round) {
    const int alphabet = std::uniform_int_distribution<int>(1, 8)(rng);
    const TTokens a = RandomRecords(rng, std::uniform_int_distribution<int>(0, 40)(rng), alphabet);
    const TTokens b = RandomRecords(rng, std::uniform_int_distribution<int>(0, 40)(rng), alphabet);
    ExpectSameAsReference(a, b, "random round " + std::to_string(round));
  }
}

TEST(CompareTokensTest, SameAsDiagonalScanOnEditedCopies) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    const int alphabet = std::uniform_int_distribution<int>(2, 400)(rng);
    const TTokens a = RandomRecords(rng, std::uniform_int_distribution<int>(0, 400)(rng), alphabet);
    const TTokens b = Edited(rng, a, std::uniform_int_distribution<int>(0, 30)(rng), alphabet);
    ExpectSameAsReference(a, b, "edited round " + std::to_string(round));
  }
}

}  // namespace
