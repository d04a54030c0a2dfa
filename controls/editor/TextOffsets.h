// Places in a text document as offsets into its whole text (its lines
// joined by "\n", in UTF-16 units as QString counts them), which is how
// assistive technology addresses a text control. The lines' lengths are
// read once, when first asked for, and kept with the edits, so that no
// request copies the document.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/editor/TextDocument.h"

class TTextOffsets {
 public:
  explicit TTextOffsets(const TTextDocument& document) : document_(document) {}

  // Units of the whole text, line ends included.
  int Count() const;
  int Offset(TTextPos pos) const;
  // The place of Offset, clamped to the text.
  TTextPos Position(int offset) const;

  // The document changed (after it did): the lengths follow.
  void Changed(const TTextChange& change);
  void Replaced() { lengths_.clear(), starts_.clear(), built_ = false; }

 private:
  void Build() const;
  // Makes the starts of the lines valid up to the end.
  void Sum() const;

  const TTextDocument& document_;
  mutable bool built_ = false;
  mutable std::vector<int> lengths_;
  // Where each line starts, for the lines before the first change not yet
  // summed up again; starts_[count] is past the last line's end.
  mutable std::vector<int64_t> starts_;
  mutable size_t summed_ = 0;
};
