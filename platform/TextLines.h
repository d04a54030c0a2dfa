// A text file as lines with the end each line had, so that a save writes
// back exactly the bytes the user did not change: the UTF-8 byte-order mark,
// each line's own end (LF, CR LF or CR) and a last line without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TLineEndedText {
  // The file started with the UTF-8 byte-order mark, which is not part of
  // the first line.
  bool Bom = false;
  // The lines without their ends.
  std::vector<std::string> Lines;
  // One per line: "\n", "\r\n", "\r", or "" for a last line without an end.
  std::vector<std::string> Ends;
};

// Splits the bytes of a file at CR LF, LF and CR. A line end at the very end
// starts no further line.
TLineEndedText SplitTextLines(std::string_view bytes);

// The most common line end of Text ("\n" when it has none); the first line's
// end among equally common ones.
std::string CommonLineEnd(const TLineEndedText& text);
// The same for the ends of a text's lines.
std::string CommonLineEnd(const std::vector<std::string>& ends);

// The ends for Lines, a later version of Read's lines: a line that is still
// there keeps its end, a line changed in place keeps the end of the line it
// replaces, and a line that is new gets the most common end. The last line
// stays without an end when Read's last line had none.
std::vector<std::string> LineEndsFor(const TLineEndedText& read, const std::vector<std::string>& lines);

// For each of Lines, a later version of Read, the index of the line of Read
// it stands for, or -1 for a new line: lines are matched by the longest
// common subsequence between the unchanged start and end, and between two
// matches the remaining lines pair up by position (a line changed in place).
std::vector<int64_t> LinePartners(const std::vector<std::string>& read, const std::vector<std::string>& lines);

// The bytes of a file: the mark when Bom, then each line with its end.
std::string JoinTextLines(const TLineEndedText& text);

// The same split of a file without a string per line: the file's bytes
// after the byte-order mark, and where each line starts. A large file costs
// little more than its bytes.
class TTextFileLines {
 public:
  TTextFileLines() = default;
  // Takes the file's bytes; splits as SplitTextLines does.
  explicit TTextFileLines(std::string bytes);
  // Text's lines and ends as they are, which need not be those a split of
  // their bytes would give (an empty last line without an end, a CR end
  // before a line that is empty and ends with LF). No line may hold a CR or
  // LF; every line needs its end.
  static TTextFileLines FromLines(const TLineEndedText& text);

  bool Bom() const { return bom_; }
  // The bytes after the mark.
  std::string_view Bytes() const { return bytes_; }
  size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Line I without its end, and its end ("\n", "\r\n", "\r", or "" for a
  // last line without one).
  std::string_view Line(size_t i) const;
  std::string_view End(size_t i) const;
  // As SplitTextLines gives it.
  TLineEndedText Split() const;

 private:
  size_t EndLength(size_t i) const;

  bool bom_ = false;
  std::string bytes_;
  // Where each line starts, and after the last one the end of the bytes.
  std::vector<uint32_t> starts_;
};
