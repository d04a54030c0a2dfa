// Grammar: blocks. Statements are never parsed: a body is a run of tokens
// that only follows the nesting of BEGIN, CASE, TRY and ASM blocks up to the
// END that closes it, so any statement syntax is accepted.
#include "parser/Op4Parser.h"

// Block = { DeclSection } ( CompoundBlock | AsmBlock )
void TOp4Parser::Block() {
  const TNesting nesting(*this);
  while (InSymSet(ssImplDecl, Sym)) ImplDeclSection(TTwin::Plain);
  if (Sym == kwBegin) CompoundBlock();
  else if (Sym == kwAsm) AsmBlock();
  else SynError(erBlock);
}

// CompoundBlock = BEGIN StatementList END
void TOp4Parser::CompoundBlock() {
  Expect(kwBegin);
  StatementList();
  Expect(kwEnd);
}

// AsmBlock = ASM { any token but END and tkEOF } END
void TOp4Parser::AsmBlock() {
  Expect(kwAsm);
  while (InSymSet(ssNotEofOrEnd, Sym)) GetSym();
  Expect(kwEnd);
}

// StatementList = { skipped token | NestedBlock }
// Stops before the end of text, END, EXCEPT, FINALLY and FINALIZATION.
void TOp4Parser::StatementList() {
  while (InSymSet(ssStatement, Sym)) {
    switch (Sym) {
      case kwBegin:
      case kwCase:
      case kwAsm:
      case kwTry: NestedBlock(); break;
      default: GetSym();
    }
  }
}

// NestedBlock = CompoundBlock | CaseBlock | AsmBlock | TryBlock
void TOp4Parser::NestedBlock() {
  const TNesting nesting(*this);
  switch (Sym) {
    case kwBegin: CompoundBlock(); break;
    case kwCase: CaseBlock(); break;
    case kwAsm: AsmBlock(); break;
    case kwTry: TryBlock(); break;
    default: SynError(erNestedBlock);
  }
}

// CaseBlock = CASE StatementList END
void TOp4Parser::CaseBlock() {
  Expect(kwCase);
  StatementList();
  Expect(kwEnd);
}

// TryBlock = TRY StatementList ( EXCEPT StatementList END | FINALLY StatementList END )
void TOp4Parser::TryBlock() {
  Expect(kwTry);
  StatementList();
  if (Sym == kwExcept || Sym == kwFinally) {
    GetSym();
    StatementList();
    Expect(kwEnd);
  } else {
    SynError(erTryBlock);
  }
}
