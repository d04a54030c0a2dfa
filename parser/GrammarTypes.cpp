// Grammar: types and the values of typed constants. These productions record
// nothing; they consume exactly the tokens of a type or value, so that the
// declaration around them takes a text and a checksum that end with it.
// Every recursion of the type grammar passes through Type, RecordFieldList
// or TypedConst, which guard the nesting.
#include "parser/Op4Parser.h"

namespace {

constexpr TSymSet kStructWords{kwArray, kwRecord, kwSet};

// What may follow a name that starts a subrange: more of its qualified name,
// a call's argument, an operator, or the "..".
constexpr TSymSet kSubrangeGoesOn =
    SymSets[ssMulOp] + SymSets[ssRelOp] + TSymSet{tkPeriod, tkLParen, tkDotDot, tkPlus, tkMinus, kwOr, kwXor};

// Whether the type at an identifier is that name alone, which is then
// consumed. Trial point Trial tries a subrange first, which fails right
// after a name that nothing in kSubrangeGoesOn follows, and then takes the
// name; a look at the token after it, in a trial of the same point, spares
// the parse that fails. The look is mostly kept, so its tokens are not.
bool TakeLoneTypeName(TOp4Parser& parser, int32_t trial) {
  if (!parser.TryBegin(trial, TOp4Parser::TRewind::ScanAgain)) return false;
  parser.Ident();
  if (!parser.Failing() && !kSubrangeGoesOn.Contains(parser.Sym)) {
    parser.TryKeep();
    return true;
  }
  parser.TryEnd();
  return false;
}

// Whether a ".." comes before the first token that no expression holds.
// Without one the subrange that SimpleType tries after a name must fail,
// and trying it would parse all that follows "Name =", a whole table of
// constants after "array [...] of DWord =", for nothing. The tokens looked
// at are scanned again rather than kept: a table's would be dropped anyway
// by the trial of its value, which scans them again.
bool DotDotAhead(TOp4Parser& parser, int32_t trial) {
  if (!parser.TryBegin(trial, TOp4Parser::TRewind::ScanAgain)) return false;
  while (parser.Sym != tkDotDot && kExprTokens.Contains(parser.Sym)) parser.GetSym();
  const bool dotDot = parser.Sym == tkDotDot;
  parser.TryEnd();
  return dotDot;
}

// Whether the "(" at La opens a record constant: "(" Ident ":" is none of
// the other alternatives of the typed constant, which fail at the ":". The
// two tokens looked at are scanned again rather than kept.
bool RecordConstAhead(TOp4Parser& parser) {
  if (!parser.TryBegin(tpTypedConst, TOp4Parser::TRewind::ScanAgain)) return false;
  parser.GetSym();
  bool record = false;
  if (InSymSet(ssIdentLike, parser.Sym)) {
    parser.Ident();
    record = parser.Sym == tkColon;
  }
  parser.TryEnd();
  return record && !parser.Failing();
}

}  // namespace

// Type = SimpleType | StringType | StructType | PointerType | ProcedureType | ClassRefType
// FILE and the string words also start a subrange (through a type cast), so
// they try SimpleType first.
void TOp4Parser::Type() {
  const TNesting nesting(*this);
  if (kTypeTrialTokens.Contains(Sym)) {
    const bool file = Sym == kwFile;
    TryAlternatives(
        TrialForToken(tpType, kTypeTrialTokens, Sym), TWinner::Keep, [&] { SimpleType(); },
        [&] {
          if (file) StructType();
          else StringType();
        });
  } else if (InSymSet(ssExprStart, Sym)) {
    SimpleType();
  } else if (Sym == kwPacked || kStructWords.Contains(Sym)) {
    StructType();
  } else if (Sym == tkCaret) {
    PointerType();
  } else if (Sym == kwFunction || Sym == kwProcedure) {
    ProcedureType();
  } else if (Sym == kwClass) {
    ClassRefType();
  } else {
    SynError(erType);
  }
}

// SimpleType = OrdinalType | QualTypeId
// A type that starts with an identifier is a subrange when it parses as one,
// else a type name.
void TOp4Parser::SimpleType() {
  if (InSymSet(ssIdentLike, Sym)) {
    const int32_t trial = TrialForToken(tpSimpleType, SymSets[ssIdentLike], Sym);
    if (TakeLoneTypeName(*this, trial)) return;
    if (!DotDotAhead(*this, trial)) {
      if (!Failing()) QualTypeId();
      return;
    }
    TryAlternatives(
        trial, TWinner::Keep, [&] { OrdinalType(); }, [&] { QualTypeId(); });
  } else if (InSymSet(ssExprStart, Sym)) {
    OrdinalType();
  } else {
    SynError(erSimpleType);
  }
}

// OrdinalType = SubrangeType | EnumeratedType
// On "(" the subrange (a parenthesised lower bound) is tried first.
void TOp4Parser::OrdinalType() {
  if (Sym == tkLParen) {
    TryAlternatives(
        tpOrdinalType, TWinner::Keep, [&] { SubrangeType(); }, [&] { EnumeratedType(); });
  } else if (InSymSet(ssExprStart, Sym)) {
    SubrangeType();
  } else {
    SynError(erOrdinalType);
  }
}

// SubrangeType = Expr ".." Expr
void TOp4Parser::SubrangeType() {
  Expr();
  Expect(tkDotDot);
  Expr();
}

// EnumeratedType = "(" IdentList ")"
void TOp4Parser::EnumeratedType() {
  Expect(tkLParen);
  IdentList();
  Expect(tkRParen);
}

// TypeId = QualTypeId | FILE | StringType
void TOp4Parser::TypeId() {
  if (InSymSet(ssIdentLike, Sym)) QualTypeId();
  else if (Sym == kwFile) GetSym();
  else if (kStringWords.Contains(Sym)) StringType();
  else SynError(erTypeId);
}

// QualTypeId = Ident [ "." Ident ]
void TOp4Parser::QualTypeId() {
  Ident();
  if (Sym == tkPeriod) {
    GetSym();
    Ident();
  }
}

// StringType = SHORTSTRING | ANSISTRING | WIDESTRING | STRING [ "[" Expr "]" ]
void TOp4Parser::StringType() {
  switch (Sym) {
    case kwShortstring:
    case kwAnsistring:
    case kwWidestring: GetSym(); return;
    case kwString:
      GetSym();
      if (Sym == tkLBrack) {
        GetSym();
        Expr();
        Expect(tkRBrack);
      }
      return;
    default: SynError(erStringType);
  }
}

// PointerType = "^" TypeId
void TOp4Parser::PointerType() {
  Expect(tkCaret);
  TypeId();
}

// ClassRefType = CLASS OF QualTypeId
void TOp4Parser::ClassRefType() {
  Expect(kwClass);
  Expect(kwOf);
  QualTypeId();
}

// ProcedureType = ( ProcTypeFunctionHeading | ProcTypeProcedureHeading ) [ OF OBJECT ]
//                 [ CallingConvention ] { ";" CallingConvention }
// A ";" is taken only with a calling convention after it; otherwise it is
// left to the declaration.
void TOp4Parser::ProcedureType() {
  if (Sym == kwFunction) ProcTypeFunctionHeading();
  else if (Sym == kwProcedure) ProcTypeProcedureHeading();
  else {
    SynError(erProcedureType);
    return;
  }
  if (Sym == kwOf) {
    GetSym();
    Expect(kwObject);
  }
  if (InSymSet(ssCallingConvention, Sym)) CallingConvention();
  TryRepetition(
      tpProcedureType, TWinner::Keep, [&] { return Sym == tkSemicolon; },
      [&] {
        GetSym();
        CallingConvention();
      });
}

// ProcTypeFunctionHeading = FUNCTION [ FormalParams ] ":" ResultType
void TOp4Parser::ProcTypeFunctionHeading() {
  Expect(kwFunction);
  if (Sym == tkLParen) FormalParams();
  Expect(tkColon);
  ResultType();
}

// ProcTypeProcedureHeading = PROCEDURE [ FormalParams ]
void TOp4Parser::ProcTypeProcedureHeading() {
  Expect(kwProcedure);
  if (Sym == tkLParen) FormalParams();
}

// StructType = [ PACKED ] ( ArrayType | SetType | FileType | RecordType )
void TOp4Parser::StructType() {
  if (Sym == kwPacked) GetSym();
  switch (Sym) {
    case kwArray: ArrayType(); return;
    case kwSet: SetType(); return;
    case kwFile: FileType(); return;
    case kwRecord: RecordType(); return;
    default: SynError(erStructType);
  }
}

// ArrayType = ARRAY [ "[" IndexType { "," IndexType } "]" ] OF Type
void TOp4Parser::ArrayType() {
  Expect(kwArray);
  if (Sym == tkLBrack) {
    GetSym();
    IndexType();
    while (Sym == tkComma) {
      GetSym();
      IndexType();
    }
    Expect(tkRBrack);
  }
  Expect(kwOf);
  Type();
}

// IndexType = SubrangeType | TypeId
// A type name is an index type only when no subrange parses; an index that
// starts with "(" is a subrange alone, so no enumeration is written here.
void TOp4Parser::IndexType() {
  if (kIndexTypeTrialTokens.Contains(Sym)) {
    TryAlternatives(
        TrialForToken(tpIndexType, kIndexTypeTrialTokens, Sym), TWinner::Keep, [&] { SubrangeType(); },
        [&] { TypeId(); });
  } else if (InSymSet(ssExprStart, Sym)) {
    SubrangeType();
  } else {
    SynError(erIndexType);
  }
}

// SetType = SET OF ( OrdinalType | Ident )
// The base type is a single identifier when no ordinal type parses.
void TOp4Parser::SetType() {
  Expect(kwSet);
  Expect(kwOf);
  if (InSymSet(ssIdentLike, Sym)) {
    TryAlternatives(
        TrialForToken(tpSetType, SymSets[ssIdentLike], Sym), TWinner::Keep, [&] { OrdinalType(); },
        [&] { Ident(); });
  } else if (InSymSet(ssExprStart, Sym)) {
    OrdinalType();
  } else {
    SynError(erSetType);
  }
}

// FileType = FILE [ OF Type ]
void TOp4Parser::FileType() {
  Expect(kwFile);
  if (Sym == kwOf) {
    GetSym();
    Type();
  }
}

// RecordType = RECORD RecordFieldList END
void TOp4Parser::RecordType() {
  Expect(kwRecord);
  RecordFieldList();
  Expect(kwEnd);
}

// RecordFieldList = [ RecordFieldDecl { ";" RecordFieldDecl } ] [ [ ";" ] VariantSection ] [ ";" ]
// A ";" goes with the next field only when a field follows it. A variant
// part after fixed fields is tried as a whole: when any of it fails, it is
// left unconsumed.
void TOp4Parser::RecordFieldList() {
  const TNesting nesting(*this);
  if (InSymSet(ssIdentLike, Sym)) {
    RecordFieldDecl();
    // Only the pass after the last field fails, a token or two in.
    TryRepetition(
        tpRecordFieldList, TWinner::Keep, [&] { return Sym == tkSemicolon; },
        [&] {
          GetSym();
          RecordFieldDecl();
        },
        TRewind::ScanAgain);
  }
  const auto optionalSemicolon = [&] {
    if (Sym == tkSemicolon) GetSym();
  };
  if (Sym == tkSemicolon) {
    TryAlternatives(
        tpRecordFieldListVariant, TWinner::Keep,
        [&] {
          VariantSection();
          optionalSemicolon();
        },
        optionalSemicolon);
  } else if (Sym == kwCase) {
    VariantSection();
    optionalSemicolon();
  }
}

// RecordFieldDecl = IdentList ":" Type
void TOp4Parser::RecordFieldDecl() {
  IdentList();
  Expect(tkColon);
  Type();
}

// VariantSection = [ ";" ] CASE { any token but OF } OF RecordVariant { ";" RecordVariant }
// The tag between CASE and OF is passed over token by token.
void TOp4Parser::VariantSection() {
  if (Sym == tkSemicolon) GetSym();
  Expect(kwCase);
  while (InSymSet(ssNotEofOrOf, Sym)) GetSym();
  Expect(kwOf);
  RecordVariant();
  TryRepetition(
      tpVariantSection, TWinner::Keep, [&] { return Sym == tkSemicolon; },
      [&] {
        GetSym();
        RecordVariant();
      });
}

// RecordVariant = Expr { "," Expr } ":" "(" [ RecordFieldList ] ")"
void TOp4Parser::RecordVariant() {
  Expr();
  while (Sym == tkComma) {
    GetSym();
    Expr();
  }
  Expect(tkColon);
  Expect(tkLParen);
  if (InSymSet(ssRecordFieldList, Sym)) {
    RecordFieldList();
    Expect(tkRParen);
  } else if (Sym == tkRParen) {
    TryAlternatives(
        tpRecordVariant, TWinner::Keep,
        [&] {
          RecordFieldList();
          Expect(tkRParen);
        },
        [&] { Expect(tkRParen); });
  } else {
    Expect(tkRParen);
  }
}

// TypedConst = Expr | ArrayConst | RecordConst
// On "(" tried in this order: a parenthesised expression list is an
// expression, so an array constant is only what no expression covers.
void TOp4Parser::TypedConst() {
  const TNesting nesting(*this);
  if (Sym == tkLParen) {
    if (RecordConstAhead(*this)) {
      RecordConst();
      return;
    }
    // Tables of constants are long and seldom fail: their tokens are not
    // kept for a rewind.
    TryAlternativesRewinding(
        tpTypedConst, TWinner::Keep, TRewind::ScanAgain, [&] { Expr(); }, [&] { ArrayConst(); },
        [&] { RecordConst(); });
  } else if (InSymSet(ssExprStart, Sym)) {
    Expr();
  } else {
    SynError(erTypedConst);
  }
}

// ArrayConst = "(" TypedConst { "," TypedConst } ")"
void TOp4Parser::ArrayConst() {
  Expect(tkLParen);
  TypedConst();
  while (Sym == tkComma) {
    GetSym();
    TypedConst();
  }
  Expect(tkRParen);
}

// RecordConst = "(" RecordFieldConst { ";" RecordFieldConst } ")"
// (no ";" before the closing parenthesis)
void TOp4Parser::RecordConst() {
  Expect(tkLParen);
  RecordFieldConst();
  while (Sym == tkSemicolon) {
    GetSym();
    RecordFieldConst();
  }
  Expect(tkRParen);
}

// RecordFieldConst = Ident ":" TypedConst
void TOp4Parser::RecordFieldConst() {
  Ident();
  Expect(tkColon);
  TypedConst();
}
