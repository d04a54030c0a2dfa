// Grammar: routine headings, the routine declarations of interface and
// implementation sections, forward and external routines, formal parameters
// and routine directives. Records interface headings, forward and external
// routines, and routine bodies with their headings.
#include "parser/Op4Parser.h"

// InterfaceRoutine = ( FunctionHeading | ProcedureHeading ) ";" { Directive ";" }
// The text and the checksum run from the keyword through the last ";".
void TOp4Parser::InterfaceRoutine() {
  const TMark start = Mark();
  std::string name;
  if (Sym == kwFunction) FunctionHeading(TTwin::Record, name);
  else if (Sym == kwProcedure) ProcedureHeading(TTwin::Record, name);
  else SynError(erInterfaceRoutine);
  Expect(tkSemicolon);
  while (InSymSet(ssDirective, Sym)) {
    Directive();
    Expect(tkSemicolon);
  }
  if (Recording()) Sink->AddRoutine(name, TextSince(start), CrcSince(start), start.Line, T.Line);
}

// FunctionHeading = FUNCTION Ident [ FormalParams ] ":" ResultType { Directive }
// Hands back the name (the identifier's text).
void TOp4Parser::FunctionHeading(TTwin twin, std::string& name) {
  Expect(kwFunction);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkLParen) FormalParams();
  Expect(tkColon);
  ResultType();
  while (InSymSet(ssDirective, Sym)) Directive();
}

// ProcedureHeading = PROCEDURE Ident [ FormalParams ] { Directive }
// Hands back the name.
void TOp4Parser::ProcedureHeading(TTwin twin, std::string& name) {
  Expect(kwProcedure);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkLParen) FormalParams();
  while (InSymSet(ssDirective, Sym)) Directive();
}

// ImplRoutineDecl = [ CLASS ] ( FunctionImpl | ProcedureImpl )
// A CLASS before the keyword belongs to neither the text nor the checksums.
void TOp4Parser::ImplRoutineDecl(TTwin twin) {
  if (Sym == kwClass) GetSym();
  switch (Sym) {
    case kwFunction: FunctionImpl(twin); break;
    case kwProcedure:
    case kwConstructor:
    case kwDestructor: ProcedureImpl(twin); break;
    default: SynError(ForTwin(twin, erImplRoutineDecl, erImplRoutineDeclPlain));
  }
}

namespace {

// What a routine of an implementation section has gathered when its heading
// is complete, for the ending that decides how it is recorded.
struct TImplHeading {
  std::string Name;
  bool Qualified = false;
  TOp4Parser::TMark Start{};  // the keyword: start of the text and the start line
  TOp4Parser::TChecksumPoint Head{};  // where the heading checksum starts
};

// The name of an implementation routine: a dotted name, as text only when
// recorded.
void ImplName(TOp4Parser& p, TTwin twin, TImplHeading& heading) {
  if (twin == TTwin::Record) p.QualIdText(heading.Name, heading.Qualified);
  else p.QualId();
}

// { Directive ";" } ( FORWARD | ExternalClause | Block ) ";" after the
// heading's first ";". A forward or external routine is recorded as a
// routine, one with a body as an implementation; one without a valid ending
// is not recorded.
void RoutineEnding(TOp4Parser& p, TTwin twin, const TImplHeading& heading, int32_t noEnding) {
  while (InSymSet(ssDirective, p.Sym)) {
    p.Directive();
    p.Expect(tkSemicolon);
  }
  const bool recording = p.Recording(twin);
  const std::string_view text = recording ? p.TextSince(heading.Start) : std::string_view();
  const TTokenChecksum headCrc = p.CrcSince(heading.Head);
  const TOp4Parser::TChecksumPoint body = p.ChecksumPoint();
  if (p.Sym == kwForward || p.Sym == kwExternal) {
    if (p.Sym == kwForward) p.GetSym();
    else p.ExternalClause();
    if (recording) p.Sink->AddRoutine(heading.Name, text, headCrc, heading.Start.Line, p.La.Line);
  } else if (kBodyStartTokens.Contains(p.Sym)) {
    const int32_t headEndLine = p.T.Line;
    p.Block();
    if (recording)
      p.Sink->AddImplementation(heading.Name, heading.Qualified, text, headCrc, p.CrcSince(body),
                                  heading.Start.Line, headEndLine, p.La.Line);
  } else {
    p.SynError(noEnding);
  }
  p.Expect(tkSemicolon);
}

}  // namespace

// FunctionImpl = FUNCTION QualIdText [ FormalParams ] [ ":" ResultType ] ";" { Directive ";" }
//                ( FORWARD | ExternalClause | Block ) ";"
// (Plain: QualId in place of QualIdText). The heading checksum of a function
// starts after its name, while its text starts at FUNCTION.
void TOp4Parser::FunctionImpl(TTwin twin) {
  TImplHeading heading;
  heading.Start = Mark();
  Expect(kwFunction);
  ImplName(*this, twin, heading);
  heading.Head = ChecksumPoint();
  if (Sym == tkLParen) FormalParams();
  if (Sym == tkColon) {
    GetSym();
    ResultType();
  }
  Expect(tkSemicolon);
  RoutineEnding(*this, twin, heading, ForTwin(twin, erFunctionImpl, erFunctionImplPlain));
}

// ProcedureImpl = ( PROCEDURE | CONSTRUCTOR | DESTRUCTOR ) QualIdText [ FormalParams ] ";"
//                 { Directive ";" } ( FORWARD | ExternalClause | Block ) ";"
// (Plain: QualId in place of QualIdText). The heading checksum covers the
// same tokens as the text, from the keyword on.
void TOp4Parser::ProcedureImpl(TTwin twin) {
  TImplHeading heading;
  heading.Start = Mark();
  heading.Head = ChecksumPoint();
  if (Sym == kwProcedure || Sym == kwConstructor || Sym == kwDestructor) GetSym();
  else SynError(ForTwin(twin, erProcedureImplKeyword, erProcedureImplPlainKeyword));
  ImplName(*this, twin, heading);
  if (Sym == tkLParen) FormalParams();
  Expect(tkSemicolon);
  RoutineEnding(*this, twin, heading, ForTwin(twin, erProcedureImpl, erProcedureImplPlain));
}

// ExternalClause = EXTERNAL [ Expr [ NAME Expr ] ]
void TOp4Parser::ExternalClause() {
  Expect(kwExternal);
  if (!InSymSet(ssExprStart, Sym)) return;
  Expr();
  if (Sym == kwName) {
    GetSym();
    Expr();
  }
}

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
        tpParamType, TWinner::Keep,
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
void TOp4Parser::Directive() {
  if (Sym >= kwCdecl && Sym <= kwAssembler) {
    CallingConvention();
  } else if (Sym >= kwVirtual && Sym <= kwReintroduce) {
    MethodDirective();
  } else if (Sym >= kwNear && Sym <= kwExport) {
    NearFarExportDirective();
  } else if (Sym == kwDispid) {
    GetSym();
    Expr();
  } else if (Sym == kwAbstract) {
    GetSym();
  } else {
    SynError(erDirective);
  }
}

// CallingConvention = CDECL | REGISTER | PASCAL | SAFECALL | STDCALL | ASSEMBLER
void TOp4Parser::CallingConvention() {
  if (InSymSet(ssCallingConvention, Sym)) GetSym();
  else SynError(erCallingConvention);
}

// MethodDirective = VIRTUAL [ Expr ] | DYNAMIC | MESSAGE Expr | OVERRIDE | OVERLOAD | REINTRODUCE
// After VIRTUAL a directive word is taken as the start of its expression
// only when that parses (trial point 41).
void TOp4Parser::MethodDirective() {
  switch (Sym) {
    case kwVirtual:
      GetSym();
      if (InSymSet(ssDirective, Sym)) TryOption(tpMethodDirective, TWinner::Keep, [&] { Expr(); });
      else if (InSymSet(ssExprStartNoDirective, Sym)) Expr();
      break;
    case kwMessage:
      GetSym();
      Expr();
      break;
    case kwDynamic:
    case kwOverride:
    case kwOverload:
    case kwReintroduce: GetSym(); break;
    default: SynError(erMethodDirective);
  }
}

// NearFarExportDirective = NEAR | FAR | EXPORT
void TOp4Parser::NearFarExportDirective() {
  if (Sym == kwNear || Sym == kwFar || Sym == kwExport) GetSym();
  else SynError(erNearFarExportDirective);
}
