// Line keys and the line diff: which lines count as equal, the line maps and
// changed flags of small cases, and the line diff against the diagonal walk
// and against its sampling predecessor on texts edited in every way a merge
// meets, and on many random sequences.
#include "windowlogic/LineDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <utility>

#include "support/Crc1632.h"
#include "tests/windowlogic/LineDiffReference.h"
#include "tests/windowlogic/LineDiffSampling.h"
#include "tests/windowlogic/LineKeysOfStrings.h"

namespace {

// Tests line keys and the line diff. LineCrc must give equal keys exactly to lines that differ
// only in what the normalization drops, and LineKeys turns an inclusive range of lines into
// records that keep their line numbers. CompareTokens is checked on small hand-traced maps and
// flags. It is also checked against the two implementations in the test headers: the diagonal walk
// on short random and edited sequences, and the sampling search on generated code of thousands of
// lines, on random pairs, and when a stop is requested.
TEST(LineCrcTest, KnownValues) {
  // An empty line and a line of only blanks, tabs and a control character share one key, the same
  // start value LongLines begins its expected register with, so any two blank lines pair in the
  // diff.
  EXPECT_EQ(LineCrc(""), 0xFFFFFFFFu);
  EXPECT_EQ(LineCrc(" \t\x01 "), 0xFFFFFFFFu);
  EXPECT_EQ(LineCrc("  x  "), 0x484DC9B4u);  // the register after "X", not inverted
  EXPECT_EQ(LineCrc("\tbegin x := 1;"), 0x19B69284u);
}

// A long line's key is that of all its normalized bytes, whatever their
// number.
TEST(LineCrcTest, LongLines) {
  // The blank at length / 3 is dropped and the letters uppercased, so the expected key is
  // Crc32Update over length - 1 'A' bytes; for 257 that is 256 of them.
  for (const size_t length : {255u, 256u, 257u, 1000u, 70000u}) {
    std::string line(length, 'a');
    line[length / 3] = ' ';
    uint32_t expected = 0xFFFFFFFF;
    const std::string normalized(length - 1, 'A');
    Crc32Update(normalized.data(), static_cast<int32_t>(normalized.size()), expected);
    EXPECT_EQ(LineCrc(line), expected) << length;
  }
}

// Blanks and letter case count only inside strings and brace comments, and blanks also inside a
// string or brace comment still open at the line end; control characters count only inside the
// line.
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
  // Only whether two keys are equal is checked, not their values.
  for (const Case& c : cases) EXPECT_EQ(LineCrc(c.a) == LineCrc(c.b), c.equal) << c.name;
}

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
  // Each character's code is the key, Index counts up from first, and Changed starts clear.
  for (const char k : keys) records.push_back({static_cast<uint32_t>(k), first++, false});
  return records;
}

std::string MapText(const TDiffTokens& map) {
  std::ostringstream out;
  // Entries print as kind:index, with 0 for lines in both (the index is B's), 1 for lines only in
  // A and 2 for lines only in B; tellp() > 0 puts a blank before every entry after the first.
  for (const TLineMapRec& e : map) out << (out.tellp() > 0 ? " " : "") << int(e.Kind) << ":" << e.Index;
  return out.str();
}

std::string Flags(const TTokens& records) {
  std::string flags;
  for (const TLineRec& r : records) flags += r.Changed ? '*' : '.';
  return flags;
}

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
  // The maps follow the diagonal walk. For "swapped pair" xy against yx, the B-offset-0 diagonal
  // pairs x with y and y with x, so nothing matches. The B-offset-1 diagonal pairs A[0]=x with
  // B[1]=x, a run of 1. That splits the rest into left (no A, B[0]) giving 2:0, the run giving
  // 0:1, and right (A[1], no B) giving 1:1.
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
    // The flags of both sides are cleared before the map marks them, so only lines outside common
    // runs end up '*'.
    CompareTokens(a, b, map);
    EXPECT_EQ(MapText(map), c.map) << c.name;
    EXPECT_EQ(Flags(a), c.flagsA) << c.name;
    EXPECT_EQ(Flags(b), c.flagsB) << c.name;
  }
}

// The blank line of old and the "   " line of new have the same key, so they pair off center. The
// walk first takes begin at (0,0), then end at (3,3), and between them the blank pair, leaving y
// only in new and x only in old.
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

TEST(CompareTokensTest, CollidingKeysCountAsCommon) {
  // Equal keys are all the diff sees, so these lines pair whatever their text, and the Changed
  // flags set beforehand are cleared.
  TTokens a{{7, 0, true}};
  TTokens b{{7, 5, true}};
  TDiffTokens map;
  CompareTokens(a, b, map);
  EXPECT_EQ(MapText(map), "0:5");
  EXPECT_EQ(Flags(a) + Flags(b), "..");
}

TEST(SetTokenChangedTest, MarksTheRecordOfTheIndex) {
  // The records are numbered from 10. Indexes range from 9, one below the first, to 11 + count,
  // two past the last, so only indexes 10 to 9 + count may mark a record, and count 0 marks none.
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

// The line diff's map and flags against those of Reference: the diagonal
// walk itself, or the sampling search that came after it, which gives the
// same maps in less time on texts of thousands of lines.
using TCompare = void (*)(TTokens&, TTokens&, TDiffTokens&);
// The records come in by value, so the diff under test and the reference each change their own
// copy; ASSERT_EQ returns from this helper at the first mismatch.
void ExpectSameAs(TCompare reference, TTokens a, TTokens b, const std::string& what) {
  TTokens refA = a;
  TTokens refB = b;
  TDiffTokens map, refMap;
  CompareTokens(a, b, map);
  reference(refA, refB, refMap);
  ASSERT_EQ(MapText(map), MapText(refMap)) << what;
  ASSERT_EQ(Flags(a), Flags(refA)) << what;
  ASSERT_EQ(Flags(b), Flags(refB)) << what;
}

// Keys from a small alphabet make many runs of equal length, so the choice
// among them is exercised; edited copies give long runs and deep splits.
void ExpectSameAsReference(TTokens a, TTokens b, const std::string& what) {
  ExpectSameAs(reference::CompareTokens, std::move(a), std::move(b), what);
}

TTokens RandomRecords(std::mt19937& rng, int count, int alphabet) {
  TTokens records;
  // Line indexes start at a random offset up to 50, so Index differs from the position in the
  // vector.
  int index = std::uniform_int_distribution<int>(0, 50)(rng);
  for (int i = 0; i < count; ++i)
    records.push_back({std::uniform_int_distribution<uint32_t>(1, alphabet)(rng), index++, false});
  return records;
}

TTokens Edited(std::mt19937& rng, const TTokens& source, int edits, int alphabet) {
  std::vector<uint32_t> keys;
  for (const TLineRec& r : source) keys.push_back(r.Key);
  for (int e = 0; e < edits; ++e) {
    // The position may equal the size, so an insert can append; an erase or change drawn at the
    // end does nothing.
    const auto at = std::uniform_int_distribution<size_t>(0, keys.size())(rng);
    const uint32_t key = std::uniform_int_distribution<uint32_t>(1, alphabet)(rng);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
      case 0: keys.insert(keys.begin() + at, key); break;
      case 1: if (at < keys.size()) keys.erase(keys.begin() + at); break;
      default: if (at < keys.size()) keys[at] = key; break;
    }
  }
  TTokens records;
  // Indexes are renumbered from 3 and so again differ from positions.
  for (size_t i = 0; i < keys.size(); ++i) records.push_back({keys[i], static_cast<int32_t>(i) + 3, false});
  return records;
}

TEST(CompareTokensTest, SameAsDiagonalScanOnRandomSequences) {
  // Fixed seeds make every failing round repeat with its number in the message.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 4000; ++round) {
    // An alphabet of 1 makes every key equal, so one run covers the shorter side.
    const int alphabet = std::uniform_int_distribution<int>(1, 8)(rng);
    const TTokens a = RandomRecords(rng, std::uniform_int_distribution<int>(0, 40)(rng), alphabet);
    const TTokens b = RandomRecords(rng, std::uniform_int_distribution<int>(0, 40)(rng), alphabet);
    ExpectSameAsReference(a, b, "random round " + std::to_string(round));
  }
}

TEST(CompareTokensTest, SameAsDiagonalScanOnEditedCopies) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    // A larger alphabet with few edits leaves long common runs and deep splits.
    const int alphabet = std::uniform_int_distribution<int>(2, 400)(rng);
    const TTokens a = RandomRecords(rng, std::uniform_int_distribution<int>(0, 400)(rng), alphabet);
    const TTokens b = Edited(rng, a, std::uniform_int_distribution<int>(0, 30)(rng), alphabet);
    ExpectSameAsReference(a, b, "edited round " + std::to_string(round));
  }
}

void ExpectSameAsSampling(TTokens a, TTokens b, const std::string& what) {
  ExpectSameAs(sampling::CompareTokens, std::move(a), std::move(b), what);
}

using TLines = std::vector<std::string>;

// Lines that repeat as code does: blank lines, "begin", "end;" and a few
// other frequent lines among statements that are mostly of their own.
TLines CodeLines(size_t count) {
  // The fixed seed makes equal counts give equal text; CodeLines(2500) starts like CodeLines(2000)
  // only until the modulus of the statement numbers differs.
  std::mt19937 rng(3);
  const char* frequent[] = {"", "", "begin", "end;", "  end;", "  inherited;", "else", "  Result := nil;"};
  TLines lines;
  for (size_t i = 0; i < count; ++i) {
    // About four lines in ten come from the frequent list, where "" appears twice. The statement
    // numbers are drawn below count / 2, so statements repeat too.
    if (rng() % 10 < 4) lines.push_back(frequent[rng() % std::size(frequent)]);
    else lines.push_back("  V" + std::to_string(rng() % (count / 2)) + " := " + std::to_string(rng() % 7) + ";");
  }
  return lines;
}

// One line in every K changed, inserted, deleted, or each in turn.
enum TEdit { eChange, eInsert, eDelete, eEachInTurn };
TLines EditEvery(const TLines& lines, size_t k, TEdit edit) {
  TLines edited;
  for (size_t i = 0; i < lines.size(); ++i) {
    // For eEachInTurn the kind changes with each block of k lines, in the order of the enum:
    // change, insert, delete.
    const TEdit kind = edit == eEachInTurn ? static_cast<TEdit>(i / k % 3) : edit;
    if (i % k != k / 2) edited.push_back(lines[i]);
    else if (kind == eChange) edited.push_back(lines[i] + " // edited");
    else if (kind == eInsert) edited.insert(edited.end(), {"  Inserted" + std::to_string(i) + ";", lines[i]});
  }
  return edited;
}

TLines EditRandomly(const TLines& lines, unsigned every) {
  // Seeding with every makes the edits repeat; about one line in every is hit, and half of those
  // are replaced, the rest dropped.
  std::mt19937 rng(every);
  TLines edited;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (rng() % every != 0) edited.push_back(lines[i]);
    else if (rng() % 2 == 0) edited.push_back("  Changed" + std::to_string(i) + ";");
  }
  return edited;
}

// A tenth of the blocks of Size lines put elsewhere.
TLines MoveBlocks(const TLines& lines, size_t size) {
  std::vector<TLines> blocks;
  for (size_t i = 0; i < lines.size(); i += size)
    blocks.emplace_back(lines.begin() + i, lines.begin() + std::min(lines.size(), i + size));
  std::mt19937 rng(5);
  // blocks.size() / 10 + 1 moves, so even a text of fewer than ten blocks gets one; the last block
  // may be short.
  for (size_t m = 0; m < blocks.size() / 10 + 1; ++m) {
    const size_t from = rng() % blocks.size();
    TLines block = std::move(blocks[from]);
    blocks.erase(blocks.begin() + from);
    blocks.insert(blocks.begin() + rng() % (blocks.size() + 1), std::move(block));
  }
  TLines moved;
  for (const TLines& block : blocks) moved.insert(moved.end(), block.begin(), block.end());
  return moved;
}

TLines Same(size_t count, const std::string& line) { return TLines(count, line); }

TLines Joined(TLines first, const TLines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TLines Cycle(size_t count, size_t period) {
  TLines lines;
  // Only period distinct lines occur, so runs of every length repeat at each multiple of the
  // period.
  for (size_t i = 0; i < count; ++i) lines.push_back("Line" + std::to_string(i % period) + ";");
  return lines;
}

// The whole text as records whose Index is the line number.
TTokens Keys(const TLines& lines) { return LineKeys(lines, 0, static_cast<int32_t>(lines.size()) - 1); }

// The shapes of change a merge meets, each from texts long enough that the
// line diff takes none of its shortcuts for small ranges.
TEST(CompareTokensTest, SameAsSamplingOnEveryShapeOfChange) {
  const TLines code = CodeLines(2000);
  // Appending " {2}" changes the text of every line, so each key differs from the key of its
  // source line.
  TLines different = code;
  for (std::string& line : different) line += " {2}";
  struct Case {
    const char* name;
    TLines oldLines;
    TLines newLines;
  };
  // Blank-only and cyclic texts give many runs of equal length far apart, the case where choosing
  // the first in walk order matters most.
  const Case cases[] = {
      {"one line in 2 changed", code, EditEvery(code, 2, eChange)},
      {"one line in 10 changed", code, EditEvery(code, 10, eChange)},
      {"one line in 100 changed", code, EditEvery(code, 100, eChange)},
      {"one line in 2 inserted", code, EditEvery(code, 2, eInsert)},
      {"one line in 3 inserted", code, EditEvery(code, 3, eInsert)},
      {"one line in 10 inserted", code, EditEvery(code, 10, eInsert)},
      {"one line in 2 deleted", code, EditEvery(code, 2, eDelete)},
      {"one line in 5 deleted", code, EditEvery(code, 5, eDelete)},
      {"one line in 10 deleted", code, EditEvery(code, 10, eDelete)},
      {"changed, inserted, deleted in turn, one in 2", code, EditEvery(code, 2, eEachInTurn)},
      {"changed, inserted, deleted in turn, one in 10", code, EditEvery(code, 10, eEachInTurn)},
      {"changed, inserted, deleted in turn, one in 100", code, EditEvery(code, 100, eEachInTurn)},
      {"one line in 2 at random", code, EditRandomly(code, 2)},
      {"one line in 10 at random", code, EditRandomly(code, 10)},
      {"blocks of 50 moved", code, MoveBlocks(code, 50)},
      {"blocks of 300 moved", code, MoveBlocks(code, 300)},
      {"every line different", code, different},
      {"unrelated texts", code, CodeLines(2500)},
      {"lines in reverse", code, TLines(code.rbegin(), code.rend())},
      {"identical", code, code},
      {"blank lines, one in 10 changed", Same(2000, ""), EditEvery(Same(2000, ""), 10, eChange)},
      {"blank lines, one in 3 inserted", Same(2000, ""), EditEvery(Same(2000, ""), 3, eInsert)},
      {"blank lines against fewer", Same(2000, ""), Same(1300, "")},
      {"blank lines moved far, one in 10 changed", Joined(code, Same(1000, "")),
       Joined(EditEvery(Same(1000, ""), 10, eChange), different)},
      {"blank lines moved far the other way", Joined(EditEvery(Same(1000, ""), 10, eChange), different),
       Joined(code, Same(1000, ""))},
      {"five lines repeated, one in 10 changed", Cycle(2000, 5), EditEvery(Cycle(2000, 5), 10, eChange)},
      {"five lines repeated, one in 7 inserted", Cycle(2000, 5), EditEvery(Cycle(2000, 5), 7, eInsert)},
      {"five lines repeated, moved", Cycle(2000, 5), MoveBlocks(Cycle(2000, 5), 37)},
  };
  for (const Case& c : cases) ExpectSameAsSampling(Keys(c.oldLines), Keys(c.newLines), c.name);
}

// Moves, and a few keys repeated in runs, make many runs of one length.
TTokens Rearranged(std::mt19937& rng, const TTokens& source, int edits, int alphabet) {
  TTokens records = Edited(rng, source, edits, alphabet);
  // Up to three blocks, each up to half the records, are moved after the edits, so many equal runs
  // lie on different diagonals.
  for (int m = std::uniform_int_distribution<int>(0, 3)(rng); m > 0 && records.size() > 2; --m) {
    const size_t length = 1 + rng() % (records.size() / 2);
    const size_t from = rng() % (records.size() - length + 1);
    TTokens block(records.begin() + from, records.begin() + from + length);
    records.erase(records.begin() + from, records.begin() + from + length);
    records.insert(records.begin() + rng() % (records.size() + 1), block.begin(), block.end());
  }
  // Indexes are renumbered after the moves so they stay ascending from 3.
  for (size_t i = 0; i < records.size(); ++i) records[i].Index = static_cast<int32_t>(i) + 3;
  return records;
}

TTokens Periodic(std::mt19937& rng, int count) {
  // Periods of 1 to 6 give keys that repeat at fixed distances.
  const int period = std::uniform_int_distribution<int>(1, 6)(rng);
  TTokens records;
  for (int i = 0; i < count; ++i) records.push_back({static_cast<uint32_t>(i % period) + 1, i, false});
  return records;
}

TEST(CompareTokensTest, SameAsSamplingOnRandomPairs) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 300; ++round) {
    // Odd rounds draw from at most 6 keys and even rounds from up to 3000.
    const int alphabet = std::uniform_int_distribution<int>(1, round % 2 ? 6 : 3000)(rng);
    const int count = std::uniform_int_distribution<int>(0, 1500)(rng);
    // Every fifth A is periodic, and every seventh B is unrelated to A instead of an edited and
    // rearranged copy.
    const TTokens a = round % 5 == 0 ? Periodic(rng, count) : RandomRecords(rng, count, alphabet);
    const TTokens b = round % 7 == 0 ? RandomRecords(rng, std::uniform_int_distribution<int>(0, 1500)(rng), alphabet)
                                     : Rearranged(rng, a, std::uniform_int_distribution<int>(0, count / 3)(rng), alphabet);
    ExpectSameAsSampling(a, b, "random round " + std::to_string(round));
  }
}

TEST(CompareTokensTest, StopsWhenAsked) {
  const TLines code = CodeLines(3000);
  TTokens a = Keys(code);
  TTokens b = Keys(EditEvery(code, 10, eEachInTurn));
  a[5].Changed = true;  // kept as it was
  std::stop_source stop;
  // The stop is requested before the call, so the diff must give up and return false.
  stop.request_stop();
  TDiffTokens map{{lmSecond, 99}};
  EXPECT_FALSE(CompareTokens(a, b, map, stop.get_token()));
  // A stopped call leaves the map empty rather than keeping the entry put there or writing a
  // partial map.
  EXPECT_TRUE(map.empty());
  // A stopped call leaves the flags as they came: a keeps its one set flag and b none.
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const TLineRec& r) { return r.Changed; }), 1);
  EXPECT_TRUE(std::none_of(b.begin(), b.end(), [](const TLineRec& r) { return r.Changed; }));

  // Not stopped, it is the plain line diff.
  TTokens plainA = a, plainB = b;
  TDiffTokens plain;
  CompareTokens(plainA, plainB, plain);
  // A fresh stop_source never has a stop requested, so the call runs to the end, returns true and
  // must match the overload without a token.
  EXPECT_TRUE(CompareTokens(a, b, map, std::stop_source().get_token()));
  EXPECT_EQ(map, plain);
  EXPECT_EQ(Flags(a) + Flags(b), Flags(plainA) + Flags(plainB));
}

}  // namespace
