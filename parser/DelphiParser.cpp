// The parser created for each parse: comments are skipped by the scanner,
// then examined for conditional-compilation directives.
#include "parser/DelphiParser.h"

bool TDelphiParser::Comment() {
  const bool complete = TOp4Scanner::Comment();
  if (CommentFlag) {
    TDirectiveAct act = ObeyDirective(*this, Defines);
    if (act.Kind != TDirectiveAct::None) Acts.push_back(std::move(act));
  }
  return complete;
}

bool TDelphiParser::ReplayScanLog(size_t begin, size_t end) {
  return ReplayDirectiveActs(Acts.data() + begin, Acts.data() + end, Defines);
}

void TDelphiParser::TruncateScanLog(size_t size) {
  if (size < Acts.size()) Acts.resize(size);
}
