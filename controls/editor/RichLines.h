// Lines of styled runs held compactly as the source of a text document
// with formats: a workspace or any text read through the RTF reader. The
// lines' bytes lie one after the other, each run is a length and a format
// number, so a text of millions of short lines costs a few bytes a line
// beside its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "windowlogic/RtfDocument.h"
#include "controls/editor/TextDocument.h"

class TRtfLinesSource : public TLineSource {
 public:
  // Appends Line.
  void Add(const TRtfLine& line);

  size_t Count() const override { return marks_.size(); }
  std::string_view Bytes(size_t k) const override;
  bool HasFormats() const override { return true; }
  void Runs(size_t k, std::vector<TSourceRun>& runs) const override;
  TRtfFormat Mark(size_t k) const override { return formats_[marks_[k]]; }
  TRtfFormat FirstFormat(size_t k) const override;

 private:
  struct TRun {
    uint32_t Length;
    uint32_t Format;
  };
  uint32_t Number(const TRtfFormat& format);

  std::string bytes_;
  // Per line: where its bytes and its runs start, and its mark's format.
  std::vector<uint32_t> starts_{0};
  std::vector<uint32_t> firstRuns_{0};
  std::vector<uint32_t> marks_;
  std::vector<TRun> runs_;
  std::vector<TRtfFormat> formats_;
  std::unordered_map<TRtfFormat, uint32_t, TRtfFormatHash> numbers_;
};
