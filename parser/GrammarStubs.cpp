// Temporary token skipping for the productions that are still stubs, so that
// modules parse down to their sections meanwhile. Each stub says which of
// these it uses; this file goes when the last stub does.
#include "parser/Op4Parser.h"

// Consumes tokens up to one of Stops outside brackets, or to the end.
void TOp4Parser::SkipStub(const TSymSet& stops) {
  int32_t brackets = 0;
  while (Sym > tkEOF) {
    if (brackets == 0 && stops.Contains(Sym)) return;
    if (Sym == tkLParen || Sym == tkLBrack) ++brackets;
    else if ((Sym == tkRParen || Sym == tkRBrack) && brackets > 0) --brackets;
    GetSym();
  }
}

// Consumes a routine heading with its directives and, WithBody, its ending:
// FORWARD, an external clause or a block.
void TOp4Parser::SkipRoutineStub(bool withBody) {
  static constexpr TSymSet kSemicolon{tkSemicolon};
  if (Sym == kwClass) GetSym();
  GetSym();
  SkipStub(kSemicolon);
  Expect(tkSemicolon);
  while (InSymSet(ssDirective, Sym)) {
    SkipStub(kSemicolon);
    Expect(tkSemicolon);
  }
  if (!withBody) return;
  if (Sym == kwForward) GetSym();
  else if (Sym == kwExternal) SkipStub(kSemicolon);
  else if (kBodyStartTokens.Contains(Sym)) Block();
  else SynError(erProcedureImpl);
  Expect(tkSemicolon);
}
