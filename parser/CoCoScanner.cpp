// The language-neutral scanner base: source attachment, raw text access,
// the comment list and error counting.
#include "parser/CoCoScanner.h"

#include <algorithm>
#include <climits>

TCoCoScanner::TCoCoScanner(const TCharMap& charMap) : charMap_(&charMap) {
  SetSource(nullptr, 0);
}

// Starts the cursor one place before the text, so the NextCh call below loads the character at
// position 0 and applies the line-end step to it.
void TCoCoScanner::SetSource(const char* buffer, int32_t length) {
  Buf = buffer;
  // A null buffer is taken as an empty text, so CharAt never reads it.
  BufLen = buffer ? length : 0;
  Line = 1;
  LineStart = -2;
  Pos = -1;
  ErrorCount = 0;
  NextCh();
  SourceChanged();
}

void TCoCoScanner::Error(int32_t errNo, int32_t line, int32_t col, int32_t pos) {
  if (OnError) OnError(this, errNo, line, col, pos);
  ++ErrorCount;
}

std::string_view TCoCoScanner::GetString(int32_t pos, int32_t len) const {
  if (pos < 0 || pos >= BufLen || len <= 0) return {};
  // The sum is taken in 64 bits so that a large Len cannot overflow; the result is cut at BufLen.
  const int64_t end = std::min<int64_t>(int64_t{pos} + len, BufLen);
  return {Buf + pos, static_cast<size_t>(end - pos)};
}

std::string TCoCoScanner::GetComments() {
  std::string s;
  for (size_t i = CommentBase; i < Comments.size(); ++i)
    s += GetString(Comments[i].Start, Comments[i].End - Comments[i].Start + 1);
  ClearComments();
  return s;
}

void TCoCoScanner::RecordComment(int32_t start, int32_t end) {
  Comments.push_back({start, end});
  CommentFlag = true;
}
