// A parsed model flattened into comparable rows, one per record, so that a
// grammar test states what was recorded as a table: which record, its
// normalised text, the tokens its checksum covers, and its lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ParserTestHelpers.h"

// Kinds: "C" class-like type (Text is the kind and the ancestors, as the
// report shows them), "F" field, "M" method, "P" property, "R" routine, "I"
// the implementation record of the routine or method of that name, "T" type.
// Members and implementations of methods are named Class.Member.
struct TRow {
  std::string Kind;
  std::string Name;
  std::string Text;
  TTokenChecksum Crc = 0;
  int32_t StartLine = 0;
  int32_t EndLine = 0;
  bool operator==(const TRow&) const = default;
  bool operator<(const TRow& other) const {
    return std::tie(Kind, Name) < std::tie(other.Kind, other.Name);
  }
};

inline void PrintTo(const TRow& row, std::ostream* os) {
  *os << row.Kind << " " << row.Name << " '" << row.Text << "' crc " << row.Crc << " lines "
      << row.StartLine << "-" << row.EndLine;
}

// The checksum of the tokens written with a blank between each two.
inline TTokenChecksum TokensCrc(const std::string& tokens) {
  std::istringstream in(tokens);
  uint64_t h = 0;
  for (std::string token; in >> token;) h = Rolled(h, {token});
  return static_cast<TTokenChecksum>(h);
}

// An expected row; Tokens lists the tokens of its checksum, blank-separated.
inline TRow Row(std::string kind, std::string name, std::string text, const std::string& tokens,
                int32_t startLine, int32_t endLine) {
  return {std::move(kind), std::move(name), std::move(text), TokensCrc(tokens), startLine, endLine};
}

namespace model_rows_detail {
inline void AddProc(std::vector<TRow>& rows, const char* kind, const std::string& name,
                    const TidProc& proc) {
  rows.push_back({kind, name, proc.Text, proc.Crc, proc.StartLine, proc.EndLine});
  if (proc.Impl) rows.push_back({"I", name, "", proc.Impl->Crc, proc.Impl->StartLine, proc.Impl->EndLine});
}
}  // namespace model_rows_detail

// Every type, class-like type with its members, and routine of the model,
// sorted by kind and name.
inline std::vector<TRow> ModelRows(const TPasSrc& model) {
  std::vector<TRow> rows;
  for (const auto& t : model.Types) rows.push_back({"T", t->Name, t->Text, t->Crc, t->StartLine, t->EndLine});
  for (const auto& c : model.Classes) {
    const std::string kind = c->Kind + (c->Ancestors.empty() ? "" : "(" + c->Ancestors + ")");
    rows.push_back({"C", c->Name, kind, c->Crc, c->StartLine, c->EndLine});
    const std::string owner = c->Name + ".";
    for (const auto& f : c->Fields) rows.push_back({"F", owner + f->Name, f->Text, f->Crc, f->StartLine, f->EndLine});
    for (const auto& m : c->Methods) model_rows_detail::AddProc(rows, "M", owner + m->Name, *m);
    for (const auto& p : c->Properties)
      rows.push_back({"P", owner + p->Name, p->Text, p->Crc, p->StartLine, p->EndLine});
  }
  for (const auto& r : model.Routines) model_rows_detail::AddProc(rows, "R", r->Name, *r);
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline std::vector<TRow> Sorted(std::vector<TRow> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// One row of a grammar table: a text, the records its parse leaves, and the
// syntax errors reported on the way (error numbers, in order).
struct TRecordsCase {
  std::string Name;
  std::string Text;
  std::vector<TRow> Rows;
  std::vector<int32_t> Errors;
};

inline void CheckRecords(const TRecordsCase& c) {
  const TParsed parsed = ParseText(c.Text);
  EXPECT_EQ(ModelRows(*parsed.Model), Sorted(c.Rows)) << c.Name;
  EXPECT_EQ(parsed.ErrorNumbers, c.Errors) << c.Name;
}
