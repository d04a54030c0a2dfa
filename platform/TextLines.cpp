// Splitting a file into lines with their ends, and writing lines back with
// the ends their file gave them.
#include "platform/TextLines.h"

#include <limits>
#include <stdexcept>

namespace {

// The index of an end in this table is its kind in TLineEndCount: 0 is LF, 1 is CR LF and 2 is CR.
// Common falls back to index 0 when nothing was counted.
constexpr std::string_view kEnds[3] = {"\n", "\r\n", "\r"};

// Calls End with each line end of Bytes from From on (CR LF, LF or CR, CR LF
// being one) and the offset just after it.
template <typename TEnd>
void ForEachLineEnd(std::string_view bytes, size_t from, TEnd end) {
  for (size_t at = bytes.find_first_of("\r\n", from); at != std::string_view::npos;
       at = bytes.find_first_of("\r\n", at)) {
    // A CR followed by LF is one end of two bytes. A CR at the last byte, or before any other
    // byte, is an end of its own. For "a\r\nb\rc" the ends come at 1 (length 2, next 3) and at 4
    // (length 1, next 5).
    const size_t length = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
    end(bytes.substr(at, length), at + length);
    at += length;
  }
}

}  // namespace

// --- TLineEndCount ---

void TLineEndCount::Add(std::string_view end) {
  size_t kind = 0;
  while (kind < 3 && kEnds[kind] != end) ++kind;
  if (kind == 3) return;
  // A kind gets its order only on its first count, and first_ numbers kinds from 1 in the order
  // they first appear.
  if (counts_[kind]++ == 0) order_[kind] = ++first_;
}

std::string_view TLineEndCount::Common() const {
  size_t best = 3;
  for (size_t kind = 0; kind < 3; ++kind) {
    if (counts_[kind] == 0) continue;
    // Ties go to the kind seen first. In "a\r\nb\nc" there is one CR LF and one LF, and CR LF wins
    // because its order_ is 1.
    if (best == 3 || counts_[kind] > counts_[best] ||
        (counts_[kind] == counts_[best] && order_[kind] < order_[best]))
      best = kind;
  }
  return best == 3 ? kEnds[0] : kEnds[best];
}

std::string CommonLineEnd(std::string_view text) {
  TLineEndCount count;
  ForEachLineEnd(text, 0, [&count](std::string_view end, size_t) { count.Add(end); });
  return std::string(count.Common());
}

TLineEndedText SplitTextLines(std::string_view bytes) { return TTextFileLines(std::string(bytes)).Split(); }

// --- TTextFileLines ---

TTextFileLines::TTextFileLines(std::string bytes) : bytes_(std::move(bytes)) { SplitLines(); }

TTextFileLines::TTextFileLines(TFileContent content) : read_(std::move(content.Block)), size_(content.Size) {
  SplitLines();
}

void TTextFileLines::SplitLines() {
  const std::string_view all = File();
  // Offsets are kept in 32 bits, so longer files are refused before any start could wrap.
  if (all.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text too long");
  bom_ = all.starts_with(kUtf8Bom);
  const size_t first = bom_ ? kUtf8Bom.size() : 0;
  // An empty file, or one holding only the mark, has no lines: starts_ stays empty and Count is 0.
  if (all.size() == first) return;
  starts_.push_back(static_cast<uint32_t>(first));
  ForEachLineEnd(all, first, [this](std::string_view end, size_t next) {
    ends_.Add(end);
    starts_.push_back(static_cast<uint32_t>(next));
  });
  // A line end at the very end starts no further line.
  if (starts_.back() != all.size()) starts_.push_back(static_cast<uint32_t>(all.size()));
  starts_.shrink_to_fit();
}

std::string TTextFileLines::TakeFile() && {
  // Bytes read from a file are copied out of their block; bytes that were made are moved.
  if (read_.Bytes) return std::string(File());
  return std::move(bytes_);
}

size_t TTextFileLines::EndLength(size_t i) const {
  const std::string_view all = File();
  const size_t start = starts_[i];
  const size_t next = starts_[i + 1];
  if (next == start) return 0;
  const char last = all[next - 1];
  // An end's length is read back from the bytes before the next start instead of being stored. The
  // check on next - start keeps the CR of a CR LF inside this line.
  if (last == '\n') return next - start >= 2 && all[next - 2] == '\r' ? 2 : 1;
  return last == '\r' ? 1 : 0;
}

std::string_view TTextFileLines::Line(size_t i) const {
  // For "ab\r\n" the starts are 0 and 4 and EndLength is 2, so the line is "ab".
  return File().substr(starts_[i], starts_[i + 1] - starts_[i] - EndLength(i));
}

std::string_view TTextFileLines::End(size_t i) const {
  return File().substr(starts_[i + 1] - EndLength(i), EndLength(i));
}

TLineEndedText TTextFileLines::Split() const {
  TLineEndedText text;
  text.Bom = bom_;
  text.Lines.reserve(Count());
  text.Ends.reserve(Count());
  for (size_t i = 0; i < Count(); ++i) {
    text.Lines.emplace_back(Line(i));
    text.Ends.emplace_back(End(i));
  }
  return text;
}

// --- TLinesWriter ---

TLinesWriter::TLinesWriter(const TTextFileLines& file)
    : TLinesWriter(file.Bom(), file.CommonEnd(), file.EndsLast()) {}

TLinesWriter::TLinesWriter(bool bom, std::string_view commonEnd, bool endsLast)
    : common_(commonEnd), endsLast_(endsLast) {
  lines_.bom_ = bom;
  // The mark goes into the bytes ahead of the first start, so no line includes it.
  if (bom) lines_.bytes_ = kUtf8Bom;
}

void TLinesWriter::EndPending(std::string_view end) {
  lines_.bytes_ += end;
  lines_.ends_.Add(end);
}

void TLinesWriter::Add(std::string_view line, std::string_view end) {
  // The line before is not the last: it ends, with the common end where its
  // file had none for it.
  if (any_) EndPending(pending_.empty() ? std::string_view(common_) : std::string_view(pending_));
  any_ = true;
  lines_.starts_.push_back(static_cast<uint32_t>(lines_.bytes_.size()));
  lines_.bytes_ += line;
  pending_ = end;
  // The size is checked after appending, so the text that was too long is already in bytes_ when
  // this throws.
  if (lines_.bytes_.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text too long");
}

TTextFileLines TLinesWriter::Finish() {
  // The last line keeps its end only when the file ended its last line. With endsLast false, a
  // last line added with "\r" is written without it.
  if (any_ && endsLast_) EndPending(pending_.empty() ? std::string_view(common_) : std::string_view(pending_));
  // One closing start after the last line makes Count equal the number of lines added; with no
  // lines, starts_ stays empty.
  if (any_) lines_.starts_.push_back(static_cast<uint32_t>(lines_.bytes_.size()));
  any_ = false;
  pending_.clear();
  return std::move(lines_);
}
