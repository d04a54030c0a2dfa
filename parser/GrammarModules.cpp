// Grammar: the top of a module (program, unit, library, package), its
// sections and clauses, identifiers and identifier lists. It records the
// module name, the whole-text checksum and the initialization and
// finalization parts.
#include "parser/Op4Parser.h"

// Goal = ProgramModule | UnitModule | PackageModule | LibraryModule
void TOp4Parser::Goal() {
  switch (Sym) {
    case kwUnit: UnitModule(); break;
    case kwPackage: PackageModule(); break;
    case kwLibrary: LibraryModule(); break;
    case kwProgram:
    case kwBegin:
    case kwUses:
    case kwLabel:
    case kwConst:
    case kwResourcestring:
    case kwType:
    case kwClass:
    case kwFunction:
    case kwProcedure:
    case kwVar:
    case kwThreadvar:
    case kwAsm:
    case kwConstructor:
    case kwDestructor: ProgramModule(); break;
    default: SynError(erGoal);
  }
  FinishWholeTextChecksum();
}

// Keyword Ident ";" of a module heading: the identifier, as written, names
// the model.
void TOp4Parser::ModuleHeading(int32_t keyword) {
  Expect(keyword);
  Ident();
  if (Recording()) Sink->SetModuleName(TokenText());
  Expect(tkSemicolon);
}

// The "." that ends a module. One met right after a syntax error, with no
// token consumed since (as at the dot of a dotted name in a uses clause),
// is only where the productions gave up.
void TOp4Parser::ModuleEnd() {
  ModuleEnded = Sym == tkPeriod && ErrDist() > 0;
  Expect(tkPeriod);
}

// UnitModule = UNIT Ident ";" InterfaceSection ImplementationSection InitSection "."
void TOp4Parser::UnitModule() {
  ModuleHeading(kwUnit);
  InterfaceSection();
  ImplementationSection();
  InitSection();
  ModuleEnd();
}

// LibraryModule = LIBRARY Ident ";" [ UsesClause ] { DeclSection | ExportsClause }
//                 [ BEGIN StatementList ] END "."
void TOp4Parser::LibraryModule() {
  ModuleHeading(kwLibrary);
  if (Sym == kwUses) UsesClause();
  while (InSymSet(ssLibraryDecl, Sym)) {
    if (Sym == kwExports) ExportsClause();
    else ImplDeclSection(TTwin::Plain);
  }
  if (Sym == kwBegin) {
    GetSym();
    StatementList();
  }
  Expect(kwEnd);
  ModuleEnd();
}

// PackageModule = PACKAGE Ident ";" [ RequiresClause ] [ ContainsClause ] END "."
void TOp4Parser::PackageModule() {
  ModuleHeading(kwPackage);
  if (Sym == kwRequires) RequiresClause();
  if (Sym == kwContains) ContainsClause();
  Expect(kwEnd);
  ModuleEnd();
}

// ProgramModule = [ PROGRAM Ident [ "(" IdentList ")" ] ";" ] ProgramBlock "."
void TOp4Parser::ProgramModule() {
  if (Sym == kwProgram) {
    GetSym();
    Ident();
    if (Recording()) Sink->SetModuleName(TokenText());
    if (Sym == tkLParen) {
      GetSym();
      IdentList();
      Expect(tkRParen);
    }
    Expect(tkSemicolon);
  }
  ProgramBlock();
  ModuleEnd();
}

// ProgramBlock = [ UsesClause ] Block
void TOp4Parser::ProgramBlock() {
  if (Sym == kwUses) UsesClause();
  Block();
}

// InterfaceSection = INTERFACE [ UsesClause ] { InterfaceDecl }
void TOp4Parser::InterfaceSection() {
  Expect(kwInterface);
  if (Sym == kwUses) UsesClause();
  while (InSymSet(ssInterfaceDecl, Sym)) InterfaceDecl();
}

// ImplementationSection = IMPLEMENTATION [ UsesClause ] { ImplDeclSection }
void TOp4Parser::ImplementationSection() {
  Expect(kwImplementation);
  if (Sym == kwUses) UsesClause();
  while (InSymSet(ssImplDecl, Sym)) ImplDeclSection(TTwin::Record);
}

// The statements after the keyword just consumed make the model's Part: its
// lines run from the keyword to the last statement token, and its checksum
// counts the statement tokens alone.
void TOp4Parser::StatementPart(TStatementPart part) {
  const int32_t startLine = T.Line;
  const TChecksumPoint start = ChecksumPoint();
  StatementList();
  if (Recording()) Sink->SetStatementPart(part, startLine, T.Line, CrcSince(start));
}

// InitSection = END | BEGIN StatementList END
//             | INITIALIZATION StatementList [ FINALIZATION StatementList ] END
void TOp4Parser::InitSection() {
  switch (Sym) {
    case kwEnd: GetSym(); return;
    case kwBegin:
      GetSym();
      StatementPart(TStatementPart::Initialization);
      Expect(kwEnd);
      return;
    case kwInitialization:
      GetSym();
      StatementPart(TStatementPart::Initialization);
      if (Sym == kwFinalization) {
        GetSym();
        StatementPart(TStatementPart::Finalization);
      }
      Expect(kwEnd);
      return;
    default: SynError(erInitSection);
  }
}

// UsesClause = USES Ident [ IN StringLiteral ] { "," Ident [ IN StringLiteral ] } ";"
void TOp4Parser::UsesClause() {
  Expect(kwUses);
  for (;;) {
    Ident();
    if (Sym == kwIn) {
      GetSym();
      StringLiteral();
    }
    if (Sym != tkComma) break;
    GetSym();
  }
  Expect(tkSemicolon);
}

// RequiresClause = REQUIRES IdentList { IdentList } ";"
void TOp4Parser::RequiresClause() {
  Expect(kwRequires);
  IdentList();
  while (InSymSet(ssIdentLike, Sym)) IdentList();
  Expect(tkSemicolon);
}

// ContainsClause = CONTAINS { IdentList } ";"
void TOp4Parser::ContainsClause() {
  Expect(kwContains);
  while (InSymSet(ssIdentLike, Sym)) IdentList();
  Expect(tkSemicolon);
}

// ExportsClause = EXPORTS ExportsEntry { "," ExportsEntry } ";"
void TOp4Parser::ExportsClause() {
  Expect(kwExports);
  ExportsEntry();
  while (Sym == tkComma) {
    GetSym();
    ExportsEntry();
  }
  Expect(tkSemicolon);
}

// ExportsEntry = Ident [ INDEX Expr ] [ NAME StringLiteral ] [ RESIDENT ]
void TOp4Parser::ExportsEntry() {
  Ident();
  if (Sym == kwIndex) {
    GetSym();
    Expr();
  }
  if (Sym == kwName) {
    GetSym();
    StringLiteral();
  }
  if (Sym == kwResident) GetSym();
}

// IdentList = Ident { "," Ident }
void TOp4Parser::IdentList() {
  Ident();
  while (Sym == tkComma) {
    GetSym();
    Ident();
  }
}

// Ident = tkIdent | INDEX | NAME | FORWARD | EXTERNAL | CDECL .. ABSTRACT | PUBLIC .. NODEFAULT
// (the visibility words through Visibility)
void TOp4Parser::Ident() {
  if (kVisibilityWords.Contains(Sym)) Visibility();
  else if (InSymSet(ssIdentLike, Sym)) GetSym();
  else SynError(erIdent);
}
