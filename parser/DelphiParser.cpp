// The parser created for each parse: comments are skipped by the scanner,
// then examined for conditional-compilation directives.
#include "parser/DelphiParser.h"

bool TDelphiParser::Comment() {
  const bool complete = TOp4Scanner::Comment();
  const size_t symbols = Defines.size();
  if (CommentFlag) ObeyDirective(*this, Defines);
  // Every change of the symbols adds or removes one; text scanned before it
  // may scan differently now.
  if (Defines.size() != symbols) ForgetScannedTokens();
  return complete;
}
