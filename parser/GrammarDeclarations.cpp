// Grammar: declaration sections (constants, resource strings, types,
// variables, labels) and the dispatchers of interface, implementation and
// nested declaration parts. Records constants, resource strings, non-class
// types and variables of a unit's interface and implementation sections.
#include "parser/Op4Parser.h"

namespace {

// Decl ";" { Decl ";" }: the declarations of a section, one after the other
// while a name follows.
void DeclarationList(TOp4Parser& parser, TTwin twin, void (TOp4Parser::*declaration)(TTwin)) {
  do {
    (parser.*declaration)(twin);
    parser.Expect(tkSemicolon);
  } while (InSymSet(ssIdentLike, parser.Sym));
}

}  // namespace

// InterfaceDecl = ConstSection | ResStringSection | TypeSection | InterfaceRoutine | VarSection
void TOp4Parser::InterfaceDecl() {
  switch (Sym) {
    case kwConst: ConstSection(TTwin::Record); break;
    case kwResourcestring: ResStringSection(); break;
    case kwType: TypeSection(TTwin::Record); break;
    case kwFunction:
    case kwProcedure: InterfaceRoutine(); break;
    case kwVar:
    case kwThreadvar: VarSection(TTwin::Record); break;
    default: SynError(erInterfaceDecl);
  }
}

// ImplDeclSection = LabelSection | ConstSection | ResStringSection | TypeSection
//                 | VarSection | ImplRoutineDecl
// DeclSection (Plain) = LabelSection | ConstSectionPlain | ResStringSection
//                 | TypeSectionPlain | VarSectionPlain | ImplRoutineDeclPlain
// Resource strings have no twin: they are recorded wherever they stand.
void TOp4Parser::ImplDeclSection(TTwin twin) {
  switch (Sym) {
    case kwLabel: LabelSection(); break;
    case kwConst: ConstSection(twin); break;
    case kwResourcestring: ResStringSection(); break;
    case kwType: TypeSection(twin); break;
    case kwVar:
    case kwThreadvar: VarSection(twin); break;
    case kwClass:
    case kwFunction:
    case kwProcedure:
    case kwConstructor:
    case kwDestructor: ImplRoutineDecl(twin); break;
    default: SynError(ForTwin(twin, erImplDeclSection, erDeclSection));
  }
}

// ConstSection = CONST ConstDecl ";" { ConstDecl ";" }
// (Plain: ConstDeclPlain)
void TOp4Parser::ConstSection(TTwin twin) {
  Expect(kwConst);
  DeclarationList(*this, twin, &TOp4Parser::ConstDecl);
}

// ConstDecl = Ident ( "=" Expr | ":" Type "=" TypedConst )
// Records the name; for a typed constant the type's text and checksum; and
// the value's checksum, which in the typed form counts the "=" too. A name
// with neither form after it is still recorded.
void TOp4Parser::ConstDecl(TTwin twin) {
  const int32_t startLine = La.Line;
  Ident();
  const std::string_view name = Recording(twin) ? GetTokenText() : std::string_view();
  std::string_view text;
  TTokenChecksum crc = 0;
  TChecksumPoint valueStart = ChecksumPoint();
  if (Sym == tkEqual) {
    GetSym();
    valueStart = ChecksumPoint();
    Expr();
  } else if (Sym == tkColon) {
    GetSym();
    const TMark type = Mark();
    Type();
    if (Recording(twin)) text = TextSince(type);
    crc = CrcSince(type);
    valueStart = ChecksumPoint();
    Expect(tkEqual);
    TypedConst();
  } else {
    SynError(ForTwin(twin, erConstDecl, erConstDeclPlain));
  }
  if (Recording(twin)) Sink->AddConst(name, text, crc, CrcSince(valueStart), startLine, T.Line);
}

// ResStringSection = RESOURCESTRING ResStringDecl { ResStringDecl }
// Resource strings have no Plain twin: they are recorded wherever they stand.
void TOp4Parser::ResStringSection() {
  Expect(kwResourcestring);
  do ResStringDecl();
  while (InSymSet(ssIdentLike, Sym));
}

// ResStringDecl = Ident "=" StringLiteral { "+" StringLiteral } ";"
// Recorded as a constant whose text is "resourcestring" and whose value
// checksum counts the literals and the "+" signs.
void TOp4Parser::ResStringDecl() {
  const int32_t startLine = La.Line;
  Ident();
  const std::string_view name = Recording() ? GetTokenText() : std::string_view();
  Expect(tkEqual);
  const TChecksumPoint valueStart = ChecksumPoint();
  StringLiteral();
  while (Sym == tkPlus) {
    GetSym();
    StringLiteral();
  }
  if (Recording()) Sink->AddConst(name, "resourcestring", 0, CrcSince(valueStart), startLine, T.Line);
  Expect(tkSemicolon);
}

// TypeSection = TYPE TypeDecl ";" { TypeDecl ";" }
// (Plain: TypeDeclPlain)
void TOp4Parser::TypeSection(TTwin twin) {
  Expect(kwType);
  DeclarationList(*this, twin, &TOp4Parser::TypeDecl);
}

// TypeDecl = Ident "=" [ TYPE ] ( Type | ClassLikeType | trial point 166 )
// (Plain: ClassLikeTypePlain, trial point 167)
// A type that begins with CLASS is a class reference when Type parses it,
// else a class. Types that Type parses are recorded here, with the text and
// checksum from the first token after "=" (a TYPE word included);
// class-like types record themselves.
void TOp4Parser::TypeDecl(TTwin twin) {
  const int32_t startLine = La.Line;
  Ident();
  const std::string name = Recording(twin) ? TokenText() : std::string();
  Expect(tkEqual);
  const TMark type = Mark();
  if (Sym == kwType) GetSym();
  bool parsedByType = false;
  switch (Sym) {
    case kwInterface:
    case kwObject:
    case kwDispinterface: ClassLikeType(twin, name); break;
    case kwClass:
      parsedByType = TryAlternatives(
                         ForTwin(twin, tpTypeDecl, tpTypeDeclPlain), TWinner::Keep, [&] { Type(); },
                         [&] { ClassLikeType(twin, name); }) == 1;
      break;
    default:
      if (kTypeStartTokens.Contains(Sym)) {
        Type();
        parsedByType = true;
      } else {
        SynError(ForTwin(twin, erTypeDecl, erTypeDeclPlain));
      }
  }
  if (parsedByType && Recording(twin))
    Sink->AddType(name, TextSince(type), CrcSince(type), startLine, T.Line);
}

// VarSection = ( VAR | THREADVAR ) VarDecl ";" { VarDecl ";" }
// (Plain: VarDeclPlain)
void TOp4Parser::VarSection(TTwin twin) {
  if (Sym == kwVar || Sym == kwThreadvar) GetSym();
  else SynError(ForTwin(twin, erVarSection, erVarSectionPlain));
  DeclarationList(*this, twin, &TOp4Parser::VarDecl);
}

// VarDecl = IdentListArray ":" Type [ "=" TypedConst | ABSOLUTE Expr ]
// (Plain: IdentList in place of IdentListArray)
// One record per name, all with the type's text and checksum and the
// checksum of the value part ("=" or ABSOLUTE included; 0 without one).
void TOp4Parser::VarDecl(TTwin twin) {
  const int32_t startLine = La.Line;
  TStrA names;
  if (Recording(twin)) IdentListArray(names);
  else IdentList();
  Expect(tkColon);
  const TMark type = Mark();
  Type();
  const std::string_view text = Recording(twin) ? TextSince(type) : std::string_view();
  const TTokenChecksum crc = CrcSince(type);
  const TChecksumPoint valueStart = ChecksumPoint();
  if (Sym == tkEqual) {
    GetSym();
    TypedConst();
  } else if (Sym == kwAbsolute) {
    GetSym();
    Expr();
  }
  if (Recording(twin)) Sink->AddVars(names, text, crc, CrcSince(valueStart), startLine, T.Line);
}

// LabelSection = LABEL LabelItem { "," LabelItem } ";"
void TOp4Parser::LabelSection() {
  Expect(kwLabel);
  LabelItem();
  while (Sym == tkComma) {
    GetSym();
    LabelItem();
  }
  Expect(tkSemicolon);
}

// LabelItem = Ident | tkInteger
void TOp4Parser::LabelItem() {
  if (InSymSet(ssIdentLike, Sym)) Ident();
  else if (Sym == tkInteger) GetSym();
  else SynError(erLabelItem);
}
