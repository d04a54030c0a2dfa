// The parser that is created for each parse: the declaration parser with
// the symbol list of conditional compilation, whose directives it obeys in
// every comment it skips.
#pragma once

#include <vector>

#include "parser/Conditionals.h"
#include "parser/Op4Parser.h"

class TDelphiParser final : public TOp4Parser {
 public:
  // Symbols that count as defined; the text's {$DEFINE} and {$UNDEF} change
  // this list for the rest of the parse. Not part of a trial's snapshot, so
  // text scanned again after a rewind decides its branches afresh.
  TDefines Defines;

  bool Comment() override;

 protected:
  bool ReplayScanLog(TScannedToken& token) override;
  void TruncateScanLog(size_t size) override;

 private:
  // Repeating one act costs about as much as scanning this many bytes.
  static constexpr int64_t kActWork = 64;

  // What the directives met while scanning did with Defines, in order.
  std::vector<TDirectiveAct> Acts;
};
