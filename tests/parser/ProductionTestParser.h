// Shared by the grammar tests: runs one production of the declaration
// parser over a snippet and tells what it consumed and which syntax errors
// it reported.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "parser/Op4Parser.h"

class TProductionParser : public TOp4Parser {
 public:
  std::string Text;
  std::vector<int32_t> Reported;

  // The snippet starts after one blank: the token consumed before the first
  // one is the all-zero record at position 0, and a first token at that
  // position would look to the recursion guard like the same token.
  explicit TProductionParser(std::string_view snippet) : Text(" " + std::string(snippet)) {
    static thread_local std::vector<int32_t>* reported = nullptr;
    reported = &Reported;
    OnError = [](TCoCoScanner*, int32_t errNo, int32_t, int32_t, int32_t) { reported->push_back(errNo); };
    Start(Text.data(), static_cast<int32_t>(Text.size()));
  }

  // The source from the first token to the end of the last consumed one.
  std::string Consumed() const { return std::string(GetString(1, T.Pos + T.Len - 1)); }
};

struct TProductionRun {
  std::string Consumed;
  std::vector<int32_t> Errors;
  bool operator==(const TProductionRun&) const = default;
};

inline TProductionRun RunProduction(void (TOp4Parser::*production)(), std::string_view snippet) {
  TProductionParser p(snippet);
  (p.*production)();
  return {p.Consumed(), p.Reported};
}

// For failure messages.
inline std::ostream& operator<<(std::ostream& os, const TProductionRun& run) {
  os << "consumed \"" << run.Consumed << "\", errors {";
  for (const int32_t e : run.Errors) os << ' ' << e;
  return os << " }";
}
