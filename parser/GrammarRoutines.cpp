// Grammar: routine headings, the routine declarations of interface and
// implementation sections, forward and external routines, formal parameters
// and routine directives. Records interface headings, forward and external
// routines, and routine bodies with their headings.
#include "parser/Op4Parser.h"

// ---- Stubs: each consumes what the module skeleton needs until built ------

// InterfaceRoutine = ( FunctionHeading | ProcedureHeading ) ";" { Directive ";" }
// Records: AddRoutine. Error: 175.
void TOp4Parser::InterfaceRoutine() { SkipRoutineStub(false); }

// FunctionHeading = FUNCTION Ident [ FormalParams ] ":" ResultType { Directive }
// Hands back the name (the identifier's text).
void TOp4Parser::FunctionHeading(TTwin /*twin*/, std::string& /*name*/) {}

// ProcedureHeading = PROCEDURE Ident [ FormalParams ] { Directive }
// Hands back the name.
void TOp4Parser::ProcedureHeading(TTwin /*twin*/, std::string& /*name*/) {}

// ImplRoutineDecl = [ CLASS ] ( FunctionImpl | ProcedureImpl )
// Error: 170 (Plain 171).
void TOp4Parser::ImplRoutineDecl(TTwin /*twin*/) { SkipRoutineStub(true); }

// FunctionImpl = FUNCTION QualIdText [ FormalParams ] [ ":" ResultType ] ";" { Directive ";" }
//                ( FORWARD | ExternalClause | Block ) ";"
// (Plain: QualId in place of QualIdText). Records: AddRoutine or
// AddImplementation. Error: 139 (Plain 142).
void TOp4Parser::FunctionImpl(TTwin /*twin*/) {}

// ProcedureImpl = ( PROCEDURE | CONSTRUCTOR | DESTRUCTOR ) QualIdText [ FormalParams ] ";"
//                 { Directive ";" } ( FORWARD | ExternalClause | Block ) ";"
// Records: AddRoutine or AddImplementation. Errors: 140 keyword, 141 no
// ending (Plain 143, 144).
void TOp4Parser::ProcedureImpl(TTwin /*twin*/) {}

// ExternalClause = EXTERNAL [ Expr [ NAME Expr ] ]
void TOp4Parser::ExternalClause() {}

// FormalParams = "(" FormalParam { ";" FormalParam } ")"
void TOp4Parser::FormalParams() {
  Expect(tkLParen);
  FormalParam();
  while (Sym == tkSemicolon) {
    GetSym();
    FormalParam();
  }
  Expect(tkRParen);
}

// FormalParam = [ IN | CONST | VAR | OUT ] ParamGroup
void TOp4Parser::FormalParam() {
  if (Sym == kwIn || Sym == kwConst || Sym == kwVar || Sym == kwOut) GetSym();
  ParamGroup();
}

// ParamGroup = Ident { "," Ident } [ ":" ParamType ]
void TOp4Parser::ParamGroup() {
  IdentList();
  if (Sym == tkColon) {
    GetSym();
    ParamType();
  }
}

// ParamType = ARRAY OF ( CONST | TypeId ) | Type [ "=" Expr ]
// After ARRAY an open array is tried first; an array type with bounds
// falls to Type. An open array takes no default value.
void TOp4Parser::ParamType() {
  const auto typeWithDefault = [&] {
    Type();
    if (Sym == tkEqual) {
      GetSym();
      Expr();
    }
  };
  if (Sym == kwArray) {
    const int32_t outside = TrialDepth;
    TryAlternatives(
        tpParamType,
        [&] {
          Expect(kwArray);
          Expect(kwOf);
          if (Sym == kwConst) GetSym();
          else if (kTypeIdStartTokens.Contains(Sym)) TypeId();
          else SynError(TrialDepth > outside ? erParamTypeArrayOfTried : erParamTypeArrayOf);
        },
        typeWithDefault);
  } else if (kTypeStartTokens.Contains(Sym)) {
    typeWithDefault();
  } else {
    SynError(erParamType);
  }
}

// ResultType = TypeId
void TOp4Parser::ResultType() { TypeId(); }

// Directive = CallingConvention | MethodDirective | NearFarExportDirective
//           | DISPID Expr | ABSTRACT
// Error: 174.
void TOp4Parser::Directive() {}

// CallingConvention = CDECL | REGISTER | PASCAL | SAFECALL | STDCALL | ASSEMBLER
void TOp4Parser::CallingConvention() {
  if (InSymSet(ssCallingConvention, Sym)) GetSym();
  else SynError(erCallingConvention);
}

// MethodDirective = VIRTUAL [ Expr ] | DYNAMIC | MESSAGE Expr | OVERRIDE | OVERLOAD | REINTRODUCE
// Trial point 41. Error: 135.
void TOp4Parser::MethodDirective() {}

// NearFarExportDirective = NEAR | FAR | EXPORT
// Error: 134.
void TOp4Parser::NearFarExportDirective() {}
