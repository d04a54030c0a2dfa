// The parser created for each parse: comments are skipped by the scanner,
// then examined for conditional-compilation directives.
#include "parser/DelphiParser.h"

bool TDelphiParser::Comment() {
  const bool complete = TOp4Scanner::Comment();
  if (CommentFlag) ObeyDirective(*this, Defines);
  return complete;
}
