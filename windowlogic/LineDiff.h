// Line keys and the line diff behind the Diff View, the changed-line marks of
// the source panes and the merge document: every line becomes a 32-bit key,
// and two key sequences are compared by repeatedly taking their longest
// common run.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// One line of a pane: its key, its 0-based line index and whether the
// comparison found it outside every common run.
struct TLineRec {
  uint32_t Key = 0;
  int32_t Index = 0;
  bool Changed = false;
};

// Line records in ascending order of line index.
using TTokens = std::vector<TLineRec>;

// What a line-map entry stands for.
enum TLineMapKind : uint8_t {
  lmBoth = 0,    // a line of a common run; Index is the second sequence's line
  lmFirst = 1,   // a line only in the first sequence; Index is its line there
  lmSecond = 2,  // a line only in the second sequence; Index is its line there
};

struct TLineMapRec {
  uint8_t Kind = lmBoth;
  int32_t Index = 0;
  bool operator==(const TLineMapRec&) const = default;
};

// The merged order of two line sequences, one entry per displayed line.
using TDiffTokens = std::vector<TLineMapRec>;

// The key of one source line: letter case never counts, blanks and tabs only
// inside '...' strings and {...} comments; every blank line gets 0xFFFFFFFF.
uint32_t LineCrc(std::string_view s);

// Records for Lines[First..Last] (clipped to the lines there are), with
// their keys and their line indexes; none when First is negative.
TTokens LineKeys(const std::vector<std::string_view>& lines, int32_t first, int32_t last);
// The same over a text of LineCount lines that Line reads one by one (a
// source pane), so that only the lines of the range are read.
using TLineReader = std::function<std::string(int32_t index)>;
TTokens LineKeys(int32_t lineCount, const TLineReader& line, int32_t first, int32_t last);

// Replaces Map by the line map of A against B and sets the changed flag of
// every record of A and B that is not part of a common run (clearing the
// others). Among common runs of the greatest length the one found first by
// a scan of the diagonals wins: those starting at A's first record with B
// offsets 0, 1, 2..., then those starting at B's first record with A offsets
// 1, 2...; within a diagonal, the run nearest its start.
void CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map);
// The same, unless Stop is requested before it is done: then false, with
// Map empty and the changed flags as they were.
bool CompareTokens(TTokens& a, TTokens& b, TDiffTokens& map, std::stop_token stop);

// Sets the changed flag of the record whose line index is LineIndex, found
// by binary search; an index that no record has marks nothing.
void SetTokenChanged(TTokens& records, int32_t lineIndex);
