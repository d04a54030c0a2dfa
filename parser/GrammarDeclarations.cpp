// Grammar: declaration sections (constants, resource strings, types,
// variables, labels) and the dispatchers of interface, implementation and
// nested declaration parts. Records constants, resource strings, non-class
// types and variables of a unit's interface and implementation sections.
#include "parser/Op4Parser.h"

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

// ---- Stubs: each consumes what the module skeleton needs until built ------

// ConstSection = CONST ConstDecl ";" { ConstDecl ";" }
void TOp4Parser::ConstSection(TTwin /*twin*/) { SkipSectionStub(); }

// ConstDecl = Ident ( "=" Expr | ":" Type "=" TypedConst )
// Records: AddConst. Error: 167 (Plain 168).
void TOp4Parser::ConstDecl(TTwin /*twin*/) {}

// ResStringSection = RESOURCESTRING ResStringDecl { ResStringDecl }
void TOp4Parser::ResStringSection() { SkipSectionStub(); }

// ResStringDecl = Ident "=" StringLiteral { "+" StringLiteral } ";"
// Records: AddConst.
void TOp4Parser::ResStringDecl() {}

// TypeSection = TYPE TypeDecl ";" { TypeDecl ";" }
void TOp4Parser::TypeSection(TTwin /*twin*/) { SkipSectionStub(); }

// TypeDecl = Ident "=" [ TYPE ] ( Type | ClassLikeType | trial point 166 (Plain 167) )
// Records: AddType when Type parsed the type. Error: 163 (Plain 164).
void TOp4Parser::TypeDecl(TTwin /*twin*/) {}

// VarSection = ( VAR | THREADVAR ) VarDecl ";" { VarDecl ";" }
// Error: 176 (Plain 172).
void TOp4Parser::VarSection(TTwin /*twin*/) { SkipSectionStub(); }

// VarDecl = IdentListArray ":" Type [ "=" TypedConst | ABSOLUTE Expr ]
// (Plain: IdentList in place of IdentListArray). Records: AddVars.
void TOp4Parser::VarDecl(TTwin /*twin*/) {}

// LabelSection = LABEL LabelItem { "," LabelItem } ";"
void TOp4Parser::LabelSection() { SkipSectionStub(); }

// LabelItem = Ident | tkInteger
// Error: 169.
void TOp4Parser::LabelItem() {}
