// Line ends kept across an edit: the lines of the edit are matched with the
// lines that were read (longest common subsequence between the unchanged
// start and end), and each takes the end of its partner.
#include "platform/TextLines.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Matches beyond this many cells of the table are not looked for: the
// lines of the middle part are then paired by position.
constexpr size_t kMaxTableCells = size_t{1} << 22;

}  // namespace

std::vector<int64_t> LinePartners(const std::vector<std::string>& read, const std::vector<std::string>& lines) {
  std::vector<int64_t> partner(lines.size(), -1);
  size_t head = 0;
  while (head < read.size() && head < lines.size() && read[head] == lines[head]) {
    partner[head] = static_cast<int64_t>(head);
    ++head;
  }
  size_t tail = 0;
  while (tail < read.size() - head && tail < lines.size() - head &&
         read[read.size() - 1 - tail] == lines[lines.size() - 1 - tail]) {
    partner[lines.size() - 1 - tail] = static_cast<int64_t>(read.size() - 1 - tail);
    ++tail;
  }
  const size_t n = read.size() - head - tail;  // the middle part of Read
  const size_t m = lines.size() - head - tail;
  // The matched pairs of the middle, in order; between two of them the
  // remaining lines are paired by position (a line edited in place).
  std::vector<std::pair<size_t, size_t>> matched;
  if (n > 0 && m > 0 && n * m <= kMaxTableCells) {
    // Length of the longest common subsequence of the suffixes from (i, j).
    std::vector<uint32_t> table((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& { return table[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
      for (size_t j = m; j-- > 0;)
        at(i, j) = read[head + i] == lines[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    for (size_t i = 0, j = 0; i < n && j < m;) {
      if (read[head + i] == lines[head + j]) {
        matched.emplace_back(i++, j++);
      } else if (at(i + 1, j) >= at(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  matched.emplace_back(n, m);  // the end of the middle closes the last gap
  size_t i = 0, j = 0;
  for (const auto& [mi, mj] : matched) {
    for (; i < mi && j < mj; ++i, ++j) partner[head + j] = static_cast<int64_t>(head + i);
    i = mi + 1;
    j = mj + 1;
    if (mj < m) partner[head + mj] = static_cast<int64_t>(head + mi);
  }
  return partner;
}

TLineEndedText SplitTextLines(std::string_view bytes) { return TTextFileLines(std::string(bytes)).Split(); }

std::string CommonLineEnd(const TLineEndedText& text) { return CommonLineEnd(text.Ends); }

std::string CommonLineEnd(const std::vector<std::string>& ends) {
  // Counted in the order the ends first come, so that the first one wins a tie.
  std::vector<std::pair<std::string_view, size_t>> counts;
  for (const std::string& end : ends) {
    if (end.empty()) continue;
    auto known = std::find_if(counts.begin(), counts.end(), [&end](const auto& c) { return c.first == end; });
    if (known == counts.end()) known = counts.insert(counts.end(), {end, 0});
    ++known->second;
  }
  std::string_view common = "\n";
  size_t best = 0;
  for (const auto& [end, count] : counts) {
    if (count <= best) continue;
    best = count;
    common = end;
  }
  return std::string(common);
}

std::vector<std::string> LineEndsFor(const TLineEndedText& read, const std::vector<std::string>& lines) {
  const std::string common = CommonLineEnd(read);
  const std::vector<int64_t> partner = LinePartners(read.Lines, lines);
  std::vector<std::string> ends(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    ends[i] = partner[i] >= 0 ? read.Ends[static_cast<size_t>(partner[i])] : common;
    if (ends[i].empty()) ends[i] = common;  // the read last line is no longer last
  }
  if (!ends.empty() && !read.Ends.empty() && read.Ends.back().empty()) ends.back().clear();
  return ends;
}

std::string JoinTextLines(const TLineEndedText& text) {
  std::string bytes = text.Bom ? std::string(kUtf8Bom) : std::string();
  for (size_t i = 0; i < text.Lines.size(); ++i) {
    bytes += text.Lines[i];
    if (i < text.Ends.size()) bytes += text.Ends[i];
  }
  return bytes;
}

TTextFileLines::TTextFileLines(std::string bytes) : bytes_(std::move(bytes)) {
  if (std::string_view(bytes_).starts_with(kUtf8Bom)) {
    bom_ = true;
    bytes_.erase(0, kUtf8Bom.size());
  }
  if (bytes_.empty()) return;
  starts_.push_back(0);
  for (size_t at = bytes_.find_first_of("\r\n"); at != std::string::npos; at = bytes_.find_first_of("\r\n", at)) {
    at += bytes_[at] == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n' ? 2 : 1;
    starts_.push_back(static_cast<uint32_t>(at));
  }
  // A line end at the very end starts no further line.
  if (starts_.back() != bytes_.size()) starts_.push_back(static_cast<uint32_t>(bytes_.size()));
  starts_.shrink_to_fit();
}

size_t TTextFileLines::EndLength(size_t i) const {
  const size_t start = starts_[i];
  const size_t next = starts_[i + 1];
  if (next == start) return 0;
  const char last = bytes_[next - 1];
  if (last == '\n') return next - start >= 2 && bytes_[next - 2] == '\r' ? 2 : 1;
  return last == '\r' ? 1 : 0;
}

std::string_view TTextFileLines::Line(size_t i) const {
  return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i] - EndLength(i));
}

std::string_view TTextFileLines::End(size_t i) const {
  return std::string_view(bytes_).substr(starts_[i + 1] - EndLength(i), EndLength(i));
}

TTextFileLines TTextFileLines::FromLines(const TLineEndedText& text) {
  TTextFileLines lines;
  lines.bom_ = text.Bom;
  size_t size = 0;
  for (size_t i = 0; i < text.Lines.size(); ++i) size += text.Lines[i].size() + text.Ends.at(i).size();
  if (size > std::numeric_limits<uint32_t>::max()) throw std::length_error("text too long");
  lines.bytes_.reserve(size);
  lines.starts_.reserve(text.Lines.size() + 1);
  for (size_t i = 0; i < text.Lines.size(); ++i) {
    lines.starts_.push_back(static_cast<uint32_t>(lines.bytes_.size()));
    lines.bytes_ += text.Lines[i];
    lines.bytes_ += text.Ends[i];
  }
  if (!text.Lines.empty()) lines.starts_.push_back(static_cast<uint32_t>(lines.bytes_.size()));
  return lines;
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
