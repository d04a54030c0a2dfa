// Finding the merged version's blocks: each version's conditional
// directives are paired over its whole text, then every coloured run grows
// until the pairs and comments it touches lie inside it.
#include "windowlogic/MergeBlocks.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/AsciiCase.h"

namespace {

using TStates = std::vector<TMergeLineState>;

// How comments are read: flat, a comment ends at its first closer; nested,
// an opener of its own kind inside it opens a further level.
enum class TReading : uint8_t { Flat, Nested };

enum class TComment : uint8_t { None, Brace, Paren };

// What a line ends in, for the line after it: code, or a comment that many
// levels deep.
struct TScanState {
  TComment Comment = TComment::None;
  int32_t Depth = 0;
};

enum class TDirective : uint8_t { Open, Else, Close };

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The conditional directive named by the word after "{$" or "(*$", if any.
std::optional<TDirective> DirectiveOf(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && IsLetter(text[length])) ++length;
  const std::string word = ascii::Upper(text.substr(0, length));
  if (word == "IF" || word == "IFDEF" || word == "IFNDEF" || word == "IFOPT") return TDirective::Open;
  if (word == "ELSE" || word == "ELSEIF") return TDirective::Else;
  if (word == "ENDIF" || word == "IFEND") return TDirective::Close;
  return std::nullopt;
}

// From P inside the comment State is in: just after the comment's end, or
// the end of the line. Read nested, "(*)" closes a level as Free Pascal
// reads it: its star belongs to the closer.
size_t SkipComment(std::string_view line, size_t p, TScanState& state, TReading reading) {
  const bool brace = state.Comment == TComment::Brace;
  const std::string_view opener = brace ? "{" : "(*";
  const std::string_view closer = brace ? "}" : "*)";
  while (p < line.size()) {
    const size_t close = line.find(closer, p);
    const size_t open = reading == TReading::Nested ? line.find(opener, p) : std::string_view::npos;
    if (open < close && (brace || open + 1 != close)) {
      ++state.Depth;
      p = open + opener.size();
      continue;
    }
    if (close == std::string_view::npos) return line.size();
    p = close + closer.size();
    if (--state.Depth == 0) {
      state.Comment = TComment::None;
      break;
    }
  }
  return p;
}

// Appends the conditional directives of Line to Found, as a compiler finds
// them: in comments that begin with "$", outside strings and other
// comments. State is what the line before ended in; returns what this one
// ends in.
TScanState ScanLine(std::string_view line, TScanState state, TReading reading, std::vector<TDirective>& found) {
  size_t p = 0;
  while (p < line.size()) {
    if (state.Comment != TComment::None) {
      p = SkipComment(line, p, state, reading);
      continue;
    }
    const char c = line[p];
    const std::string_view rest = line.substr(p);
    if (c == '\'') {
      const size_t end = line.find('\'', p + 1);
      if (end == std::string_view::npos) return state;  // strings end with their line
      p = end + 1;
    } else if (rest.starts_with("//")) {
      return state;
    } else if (c == '{' || rest.starts_with("(*")) {
      const size_t open = c == '{' ? 1 : 2;
      if (rest.size() > open && rest[open] == '$')
        if (const std::optional<TDirective> directive = DirectiveOf(rest.substr(open + 1)))
          found.push_back(*directive);
      state = {c == '{' ? TComment::Brace : TComment::Paren, 1};
      p += open;
    } else {
      ++p;
    }
  }
  return state;
}

bool InOld(TMergeLineState state) { return state != TMergeLineState::mlsNew; }
bool InNew(TMergeLineState state) { return state != TMergeLineState::mlsOld; }
bool IsColoured(TMergeLineState state) {
  return state == TMergeLineState::mlsOld || state == TMergeLineState::mlsNew;
}

// One version of the document (the lines In selects) in one reading of its
// comments: for each line the span of document lines that the pairs of
// directives it holds reach, and whether the version is outside every
// comment after it.
struct TVersionScan {
  bool (*In)(TMergeLineState);
  std::vector<int32_t> Reach;    // the first line of those pairs, the line itself when none
  std::vector<int32_t> ReachTo;  // the last line of those pairs, the line itself when none
  std::vector<bool> CodeAfter;

  TVersionScan(const TStates& states, const std::vector<std::string_view>& lines, bool (*in)(TMergeLineState),
               TReading reading)
      : In(in) {
    const auto count = static_cast<int32_t>(lines.size());
    Reach.resize(lines.size());
    ReachTo.resize(lines.size());
    CodeAfter.resize(lines.size());
    TScanState state;
    std::vector<TDirective> found;
    for (int32_t i = 0; i < count; ++i) {
      Reach[i] = ReachTo[i] = i;
      if (in(states[i])) {
        found.clear();
        state = ScanLine(lines[i], state, reading, found);
        for (const TDirective directive : found) Pair(directive, i);
      }
      CodeAfter[i] = state.Comment == TComment::None;
    }
    // What is still open has its partner in no line of this version.
  }

 private:
  // The lines of one {$IF...} ... {$ENDIF} whose {$ENDIF} has not come yet.
  struct TOpenPair {
    int32_t First;
    std::vector<int32_t> Lines;
  };

  void Pair(TDirective directive, int32_t line) {
    if (directive == TDirective::Open) {
      open_.push_back({line, {line}});
      return;
    }
    if (open_.empty()) return;  // its partner lies outside the text
    open_.back().Lines.push_back(line);
    if (directive == TDirective::Else) return;
    for (const int32_t member : open_.back().Lines) {
      Reach[member] = std::min(Reach[member], open_.back().First);
      ReachTo[member] = std::max(ReachTo[member], line);
    }
    open_.pop_back();
  }

  std::vector<TOpenPair> open_;
};

// The coloured runs, split where the colour turns a second time.
std::vector<TMergeBlock> ColouredRuns(const TStates& states) {
  std::vector<TMergeBlock> runs;
  const auto count = static_cast<int32_t>(states.size());
  for (int32_t i = 0; i < count;) {
    if (!IsColoured(states[i])) {
      ++i;
      continue;
    }
    TMergeBlock run{i, i + 1, false};
    bool turned = false;
    for (; run.End < count && IsColoured(states[run.End]); ++run.End) {
      if (states[run.End] == states[run.End - 1]) continue;
      if (turned) break;
      turned = true;
    }
    runs.push_back(run);
    i = run.End;
  }
  return runs;
}

// Grows Block until the pairs of directives its lines hold in either
// version and either reading lie inside it and no scan is inside a comment
// at its edges. A block that grows up to a coloured line takes in its whole
// run.
void Widen(TMergeBlock& block, const TStates& states, const std::vector<TVersionScan>& scans) {
  const auto count = static_cast<int32_t>(states.size());
  int32_t first = block.First, end = block.End;
  auto takeIn = [&](int32_t line) {
    for (const TVersionScan& scan : scans) {
      if (!scan.In(states[line])) continue;
      first = std::min(first, scan.Reach[line]);
      end = std::max(end, scan.ReachTo[line] + 1);
    }
  };
  auto codeAfter = [&](int32_t line) {
    return line < 0 || std::ranges::all_of(scans, [line](const TVersionScan& scan) { return scan.CodeAfter[line]; });
  };
  int32_t doneFirst = first, doneEnd = first;  // the lines taken in so far
  for (;;) {
    while (first < doneFirst || doneEnd < end) takeIn(first < doneFirst ? --doneFirst : doneEnd++);
    if (first > 0 && !codeAfter(first - 1)) --first;
    if (end < count && !codeAfter(end - 1)) ++end;
    if (first < block.First)
      while (first > 0 && IsColoured(states[first - 1])) --first;
    if (end > block.End)
      while (end < count && IsColoured(states[end])) ++end;
    if (first == doneFirst && end == doneEnd) break;
  }
  block.Widened = first != block.First || end != block.End;
  block.First = first;
  block.End = end;
}

}  // namespace

std::vector<TMergeBlock> MergeBlocks(const TStates& states, const std::vector<std::string_view>& lines) {
  const std::vector<TMergeBlock> runs = ColouredRuns(states);
  // A text without coloured lines needs no reading of its directives.
  if (runs.empty()) return {};
  std::vector<TVersionScan> scans;
  scans.reserve(4);
  for (bool (*in)(TMergeLineState) : {InOld, InNew})
    for (const TReading reading : {TReading::Flat, TReading::Nested}) scans.emplace_back(states, lines, in, reading);
  std::vector<TMergeBlock> blocks;
  for (TMergeBlock run : runs) {
    if (!blocks.empty() && run.End <= blocks.back().End) continue;  // taken in already
    Widen(run, states, scans);
    // A block that grew into the ones before it joins them.
    while (!blocks.empty() && run.First < blocks.back().End) {
      run.First = std::min(run.First, blocks.back().First);
      run.Widened = true;
      blocks.pop_back();
    }
    blocks.push_back(run);
  }
  return blocks;
}

void MergedBody(const TStates& states, const std::vector<std::string_view>& lines, TVersionWriter& version) {
  auto add = [&](int32_t line) { version.Add(lines[line], line); };
  int32_t next = 0;
  for (const TMergeBlock& block : MergeBlocks(states, lines)) {
    for (; next < block.First; ++next) add(next);
    if (block.Widened) {
      version.Add("{$IFNDEF NEW_VER}");
      for (int32_t i = block.First; i < block.End; ++i)
        if (InOld(states[i])) add(i);
      version.Add("{$ELSE}");
      for (int32_t i = block.First; i < block.End; ++i)
        if (InNew(states[i])) add(i);
    } else {
      version.Add(states[block.First] == TMergeLineState::mlsOld ? "{$IFNDEF NEW_VER}" : "{$IFDEF NEW_VER}");
      for (int32_t i = block.First; i < block.End; ++i) {
        if (i > block.First && states[i] != states[i - 1]) version.Add("{$ELSE}");
        add(i);
      }
    }
    version.Add("{$ENDIF}");
    next = block.End;
  }
  for (; next < static_cast<int32_t>(lines.size()); ++next) add(next);
}
