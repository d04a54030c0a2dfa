// A text file as lines with the end each line had, and the one rule by
// which a save writes lines back: the UTF-8 byte-order mark, each line with
// its own end (LF, CR LF or CR), a line the file does not have with the
// file's most common end, and a last line without an end where the file's
// had none. Which line came from where is the caller's to know; nothing
// here matches texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileReading.h"

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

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

// Counts line ends; the most common one is what a line a file does not have
// gets. Among equally common ends the one counted first wins; LF when none
// was counted (text that came from no file).
class TLineEndCount {
 public:
  // An empty end (a last line without one) counts nothing.
  void Add(std::string_view end);
  std::string_view Common() const;
  bool Any() const { return first_ != 0; }

 private:
  // Counts of "\n", "\r\n" and "\r", and the order they first came in.
  size_t counts_[3] = {0, 0, 0};
  uint8_t order_[3] = {0, 0, 0};
  uint8_t first_ = 0;
};

// The most common line end of a text that is not split into lines, split
// as SplitTextLines splits it.
std::string CommonLineEnd(std::string_view text);

// The lines of a file without a string per line: its bytes and where each
// line starts, so that a large file costs little more than its bytes.
class TTextFileLines {
 public:
  TTextFileLines() = default;
  // Takes the file's bytes; splits as SplitTextLines does.
  explicit TTextFileLines(std::string bytes);
  // The same for the bytes of a file as it was read, without a copy.
  explicit TTextFileLines(TFileContent content);
  bool Bom() const { return bom_; }
  // The bytes after the mark.
  std::string_view Bytes() const { return File().substr(bom_ ? kUtf8Bom.size() : 0); }
  // The whole file, the mark included.
  std::string_view File() const { return read_.Bytes ? std::string_view(read_.Bytes.get(), size_) : bytes_; }
  // The same, given up by the lines.
  std::string TakeFile() &&;
  size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Line I without its end, and its end ("\n", "\r\n", "\r", or "" for a
  // last line without one).
  std::string_view Line(size_t i) const;
  std::string_view End(size_t i) const;
  // Its most common line end (TLineEndCount); for a file without any, LF.
  std::string_view CommonEnd() const { return ends_.Common(); }
  bool HasLineEnds() const { return ends_.Any(); }
  // Its last line has an end (an empty file counts as ending it).
  bool EndsLast() const { return Count() == 0 || !End(Count() - 1).empty(); }
  // As SplitTextLines gives it.
  TLineEndedText Split() const;

 private:
  friend class TLinesWriter;
  size_t EndLength(size_t i) const;
  void SplitLines();

  bool bom_ = false;
  // The file's bytes, the mark included: as a file was read, or else made.
  TReadBlock read_;
  size_t size_ = 0;
  std::string bytes_;
  // Where each line starts in bytes_, and after the last one the end of the
  // bytes.
  std::vector<uint32_t> starts_;
  TLineEndCount ends_;
};

// Writes a file's lines as a save writes them: the mark, each line with the
// end it had in its file, a line the file does not have with the file's
// most common end, and no end after the last line where the file's last
// line had none. A line that was the file's last without an end and is no
// longer last gets the common end.
class TLinesWriter {
 public:
  // As File was: its mark, its most common end and whether it ended its
  // last line.
  explicit TLinesWriter(const TTextFileLines& file);
  TLinesWriter(bool bom, std::string_view commonEnd, bool endsLast);

  // Appends Line; End is its end in the file, empty for a line the file
  // does not have.
  void Add(std::string_view line, std::string_view end = {});
  // The file as written, its lines those added with the ends they got.
  // Raises std::length_error past 4 GiB.
  TTextFileLines Finish();

 private:
  void EndPending(std::string_view end);

  TTextFileLines lines_;
  std::string common_;
  bool endsLast_;
  // The end of the last line added, written once it is known not to be the
  // last.
  std::string pending_;
  bool any_ = false;
};
