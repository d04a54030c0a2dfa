// Offsets into the whole text of a document and back.
#include "controls/editor/TextOffsets.h"

#include <algorithm>
#include <climits>

// Reads every line's length once; later edits reach lengths_ through Changed, and summed_ = 0
// makes Sum compute all starts again.
void TTextOffsets::Build() const {
  if (built_) return;
  const int count = document_.Count();
  lengths_.resize(static_cast<size_t>(count));
  for (int line = 0; line < count; ++line) lengths_[static_cast<size_t>(line)] = document_.UnitsOf(line);
  summed_ = 0;
  built_ = true;
}

void TTextOffsets::Sum() const {
  Build();
  const size_t count = lengths_.size();
  // starts_[i + 1] is starts_[i] plus line i's length plus 1 for its "\n". Lines of 3 and 5 units
  // give starts 0, 4, 10, and Count then gives 10 - 1 = 9, since the last line has no line end.
  if (starts_.size() == count + 1 && summed_ == count + 1) return;
  starts_.resize(count + 1);
  if (summed_ == 0) {
    starts_[0] = 0;
    summed_ = 1;
  }
  // Starts below summed_ are still valid and are kept.
  for (size_t i = summed_; i <= count; ++i) starts_[i] = starts_[i - 1] + lengths_[i - 1] + 1;
  summed_ = count + 1;
}

int TTextOffsets::Count() const {
  Sum();
  return static_cast<int>(std::min<int64_t>(INT_MAX, starts_.back() - 1));
}

int TTextOffsets::Offset(TTextPos pos) const {
  Sum();
  const size_t line = static_cast<size_t>(std::clamp(pos.Line, 0, static_cast<int>(lengths_.size()) - 1));
  const int index = std::clamp(pos.Index, 0, lengths_[line]);
  return static_cast<int>(std::min<int64_t>(INT_MAX, starts_[line] + index));
}

TTextPos TTextOffsets::Position(int offset) const {
  Sum();
  offset = std::clamp(offset, 0, Count());
  // The last line starting at or before Offset.
  const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, int64_t{offset});
  const int line = static_cast<int>(after - starts_.begin()) - 1;
  return {line, static_cast<int>(offset - starts_[static_cast<size_t>(line)])};
}

void TTextOffsets::Changed(const TTextChange& change) {
  if (!built_) return;
  // Before Build there is nothing to follow, because Build reads the edited document itself.
  // Otherwise the Removed lengths at Line give way to the Inserted lines' lengths, read from the
  // document as it is now.
  const auto at = lengths_.begin() + change.Line;
  std::vector<int> inserted(static_cast<size_t>(change.Inserted));
  for (int i = 0; i < change.Inserted; ++i) inserted[static_cast<size_t>(i)] = document_.UnitsOf(change.Line + i);
  lengths_.erase(at, at + change.Removed);
  lengths_.insert(lengths_.begin() + change.Line, inserted.begin(), inserted.end());
  // starts_[Line] depends only on earlier lines, so the starts up to it stay valid.
  summed_ = std::min(summed_, static_cast<size_t>(change.Line) + 1);
}
