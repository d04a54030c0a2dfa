// The difference report: what was deleted, added or changed between the old
// and the new model of one source file, as lines of text grouped by kind.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/PasSrc.h"

using TReportLines = std::vector<std::string>;

// Where the report's lines go, one at a time and in order, each given as the
// pieces it is made of: a report of millions of lines need be held neither
// as a list nor as a string per line.
class TReportSink {
 public:
  virtual void Add(std::initializer_list<std::string_view> pieces) = 0;

 protected:
  ~TReportSink() = default;
};

// Appends each line to a list.
class TReportLinesSink final : public TReportSink {
 public:
  explicit TReportLinesSink(TReportLines& lines) : lines_(lines) {}
  void Add(std::initializer_list<std::string_view> pieces) override;

 private:
  TReportLines& lines_;
};

// Appends the report of Old against New; lines already in Report stay in
// front. Both models must be sorted (filled by TPasSrc::Parse).
void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportLines& report);
// The same into Out, as though nothing had been reported before.
void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportSink& out);
