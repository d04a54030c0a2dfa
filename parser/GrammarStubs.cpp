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

// Consumes a declaration section from its keyword up to the start of the
// next section after a ";", passing over record, class, object and
// interface bodies.
void TOp4Parser::SkipSectionStub() {
  static constexpr TSymSet kSectionEnd =
      SymSets[ssImplDecl] + SymSets[ssInterfaceDecl] +
      TSymSet{kwImplementation, kwBegin, kwInitialization, kwFinalization, kwExports, kwAsm, kwEnd};
  static constexpr TSymSet kClassLike{kwClass, kwObject, kwInterface, kwDispinterface};
  int32_t last = Sym;
  GetSym();
  int32_t brackets = 0;
  int32_t bodies = 0;
  bool maybeBody = false;  // after "= class" and its heritage: a body unless ";" or OF follows
  while (Sym > tkEOF) {
    if (maybeBody && brackets == 0 && Sym != tkLParen && Sym != tkLBrack) {
      if (Sym != tkSemicolon && Sym != kwOf) ++bodies;
      maybeBody = false;
    }
    if (!maybeBody && bodies == 0 && brackets == 0 && last == tkSemicolon && kSectionEnd.Contains(Sym))
      return;
    if (Sym == tkLParen || Sym == tkLBrack) ++brackets;
    else if ((Sym == tkRParen || Sym == tkRBrack) && brackets > 0) --brackets;
    else if (Sym == kwRecord) ++bodies;
    else if (Sym == kwEnd && bodies > 0) --bodies;
    else if (kClassLike.Contains(Sym) && last == tkEqual) maybeBody = true;
    last = Sym;
    GetSym();
  }
}
