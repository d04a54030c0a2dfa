// The language-neutral base of the scanner: a cursor over the caller's
// source buffer with line counting, the consumed and look-ahead token
// records, the list of skipped comments and the error entry.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a token stands: 1-based line, the start of that line as the
// scanner's LineStart gives it, length, and 0-based buffer position. The
// column is worked out only when asked for (errors want it), so that
// scanning a token does not.
struct TTokenPos {
  int32_t Line = 0;
  int32_t LineStart = 0;
  int32_t Len = 0;
  int32_t Pos = 0;
  int32_t Col() const;
  bool operator==(const TTokenPos&) const = default;
};

// One skipped comment: the buffer positions of its first and last character.
struct TCommentNode {
  int32_t Start = 0;
  int32_t End = 0;
};

class TCoCoScanner;
using TErrorProc = void (*)(TCoCoScanner* sender, int32_t errNo, int32_t line, int32_t col, int32_t pos);

// How a language reads one byte of its text: the character it stands for.
using TCharMap = std::array<char, 256>;

class TCoCoScanner {
 public:
  static constexpr char CR = '\r';
  static constexpr char LF = '\n';

  char Ch = 0;             // current character as CharAt reads it; #0 at and past the end
  int32_t Line = 0;        // 1-based line of Ch
  int32_t LineStart = 0;   // position of the CR (or lone LF) ending the previous line; -2 on line 1
  int32_t Pos = 0;         // position of Ch; -1 before the first character
  int32_t BufLen = 0;
  const char* Buf = nullptr;  // the caller's text: never copied, changed or freed here
  // The comment list is Comments[CommentBase..]: a trial detaches the
  // earlier part by moving the base, and reattaches it by moving it back.
  std::vector<TCommentNode> Comments;
  size_t CommentBase = 0;
  TErrorProc OnError = nullptr;
  TTokenPos T;   // the token consumed last
  TTokenPos La;  // the look-ahead token
  int32_t ErrorCount = 0;
  bool CommentFlag = false;  // a comment was recorded since the list was last emptied

  // CharMap is the language's reading of each byte (kept, not copied).
  explicit TCoCoScanner(const TCharMap& charMap);
  virtual ~TCoCoScanner() = default;
  TCoCoScanner(const TCoCoScanner&) = delete;
  TCoCoScanner& operator=(const TCoCoScanner&) = delete;

  // Skips one comment starting at Ch and records it; true when it was complete.
  virtual bool Comment() = 0;
  virtual void Error(int32_t errNo, int32_t line, int32_t col, int32_t pos);

  void SetSource(const char* buffer, int32_t length);

  // The column of a position on the line that starts at LineStart: Pos -
  // LineStart. Only the first line's start of -2 can take it past the
  // 32-bit range, in a text of nearly 2 GiB; it then stays at the largest
  // value.
  static int32_t ColumnAt(int32_t pos, int32_t lineStart) {
    const int64_t column = int64_t{pos} - lineStart;
    return column > INT32_MAX ? INT32_MAX : static_cast<int32_t>(column);
  }

  char CharAt(int32_t pos) const {
    return pos >= 0 && pos < BufLen ? (*charMap_)[static_cast<unsigned char>(Buf[pos])] : '\0';
  }

  // Advances one character, counting a line end as CountLineEnd does.
  void NextCh() {
    const char prev = Ch;
    Ch = CharAt(++Pos);
    CountLineEnd(Ch, prev, Pos, Line, LineStart);
  }

  // Advances as NextCh does, line count included, until Stop holds for Ch
  // or the text ends (#0); the cursor stays in locals meanwhile.
  template <class TStop>
  void AdvanceUntil(TStop stop) {
    int32_t pos = Pos;
    int32_t line = Line;
    int32_t lineStart = LineStart;
    char c = Ch;
    while (c != '\0' && !stop(c)) {
      const char prev = c;
      c = CharAt(++pos);
      CountLineEnd(c, prev, pos, line, lineStart);
    }
    Pos = pos;
    Line = line;
    LineStart = lineStart;
    Ch = c;
  }

  // Len bytes from Pos in source case, cut at the end of the buffer.
  std::string_view GetString(int32_t pos, int32_t len) const;
  std::string_view GetTokenText() const { return GetString(T.Pos, T.Len); }

  // The texts of all listed comments joined; empties the list.
  std::string GetComments();
  // Inline: it runs for every comment skipped.
  void ClearComments() {
    Comments.erase(Comments.begin() + static_cast<std::ptrdiff_t>(CommentBase), Comments.end());
    CommentFlag = false;
  }
  size_t CommentCount() const { return Comments.size() - CommentBase; }

 protected:
  // The line-end step of every move of the cursor onto C at Pos, Prev being
  // the character before it: a CR, or an LF that is not the second half of
  // a CR LF pair, starts a line there. So a pair counts one line end, at
  // its CR, and a token's line is that of its first character. The line
  // number stops at the largest value, which only a text of 2^31 - 1 line
  // ends would pass. LineEnd is whether C is CR or LF, given by a caller
  // with a table at hand that tells it, so that the common case takes one
  // test; a caller that moves from a character known to be no CR may give
  // any other Prev. Always inlined, as it runs for each character read one
  // at a time and on the scanner's common path.
  [[gnu::always_inline]] static void CountLineEnd(char c, char prev, int32_t pos, int32_t& line, int32_t& lineStart,
                                                  bool lineEnd) {
    if (lineEnd && !(c == LF && prev == CR)) {
      line += line < INT32_MAX;
      lineStart = pos;
    }
  }
  [[gnu::always_inline]] static void CountLineEnd(char c, char prev, int32_t pos, int32_t& line, int32_t& lineStart) {
    CountLineEnd(c, prev, pos, line, lineStart, c == CR || c == LF);
  }

  // Called when SetSource has attached a text: what a subclass keeps about
  // the text before goes.
  virtual void SourceChanged() {}

  // Appends a comment node and raises CommentFlag.
  void RecordComment(int32_t start, int32_t end);

 private:
  const TCharMap* charMap_;
};

inline int32_t TTokenPos::Col() const { return TCoCoScanner::ColumnAt(Pos, LineStart); }
