// Styled lines held one after the other, for the text document to read.
#include "controls/editor/RichLines.h"

#include <limits>
#include <stdexcept>

// Interns a format: the first time it is seen it is appended to formats_ and gets that index, so
// formats A, B, A get numbers 0, 1, 0.
uint32_t TRtfLinesSource::Number(const TRtfFormat& format) {
  const auto found = numbers_.find(format);
  if (found != numbers_.end()) return found->second;
  formats_.push_back(format);
  return numbers_[format] = static_cast<uint32_t>(formats_.size() - 1);
}

void TRtfLinesSource::Add(const TRtfLine& line) {
  for (const TRtfRun& run : line.Runs) {
    // Empty runs are dropped, so a line whose runs are all empty holds no runs.
    if (run.Text.empty()) continue;
    // Merging needs runs_.size() > firstRuns_.back(), so it never joins a run to the previous
    // line's last run.
    const uint32_t format = Number(run.Format);
    // Runs of one format are one, as they show.
    if (runs_.size() > firstRuns_.back() && runs_.back().Format == format) runs_.back().Length += run.Text.size();
    else runs_.push_back({static_cast<uint32_t>(run.Text.size()), format});
    bytes_ += run.Text;
  }
  if (bytes_.size() > std::numeric_limits<uint32_t>::max()) throw std::length_error("text too long");
  marks_.push_back(Number(line.Mark));
  // starts_ and firstRuns_ begin with 0, so line k spans entries k to k+1 of each.
  starts_.push_back(static_cast<uint32_t>(bytes_.size()));
  firstRuns_.push_back(static_cast<uint32_t>(runs_.size()));
}

std::string_view TRtfLinesSource::Bytes(size_t k) const {
  return std::string_view(bytes_).substr(starts_[k], starts_[k + 1] - starts_[k]);
}

void TRtfLinesSource::Runs(size_t k, std::vector<TSourceRun>& runs) const {
  runs.clear();
  for (uint32_t r = firstRuns_[k]; r < firstRuns_[k + 1]; ++r) runs.push_back({runs_[r].Length, formats_[runs_[r].Format]});
}

TRtfFormat TRtfLinesSource::FirstFormat(size_t k) const {
  // A line without runs takes its mark's format.
  return firstRuns_[k] < firstRuns_[k + 1] ? formats_[runs_[firstRuns_[k]].Format] : Mark(k);
}
