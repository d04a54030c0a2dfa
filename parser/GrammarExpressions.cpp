// Grammar: the constant expressions inside declarations, and the productions
// that hand a qualified identifier or an identifier list back as text.
// Expressions compute nothing; they consume exactly their tokens, all of
// them in kExprTokens (Op4Parser.h).
#include "parser/Op4Parser.h"

// Expr = SimpleExpr { RelOp SimpleExpr }
// Each further relation is tried first: when it does not parse, the
// expression ends before the operator.
void TOp4Parser::Expr() {
  SimpleExpr();
  TryRepetition(
      tpExpr, TWinner::Keep, [&] { return InSymSet(ssRelOp, Sym); },
      [&] {
        RelOp();
        SimpleExpr();
      });
}

// SimpleExpr = [ "+" | "-" ] Term { AddOp Term }
void TOp4Parser::SimpleExpr() {
  if (Sym == tkPlus || Sym == tkMinus) GetSym();
  Term();
  while (kAddOps.Contains(Sym)) {
    AddOp();
    Term();
  }
}

// Term = Factor { MulOp Factor }
void TOp4Parser::Term() {
  Factor();
  while (InSymSet(ssMulOp, Sym)) {
    MulOp();
    Factor();
  }
}

// Factor = Designator [ "(" Expr ")" ] | TypeId [ "(" Expr ")" ]   (tried, on an identifier)
//        | Number | StringLiteral | NIL | "(" Expr { "," Expr } ")" | NOT Factor
//        | TypeId [ "(" Expr ")" ]   (on FILE and the string words)
//        | SetConstructor | "@" Designator
// A call or a type cast takes at most one argument.
void TOp4Parser::Factor() {
  const TNesting nesting(*this);
  const auto oneArgument = [&] {
    if (Sym != tkLParen) return;
    GetSym();
    Expr();
    Expect(tkRParen);
  };
  if (InSymSet(ssIdentLike, Sym)) {
    // Both alternatives start with the same identifier and differ only after
    // a "." (Designator takes every further name, TypeId one): without one
    // they parse the same tokens, so only a qualified name needs the trial,
    // which may then start after the common first token.
    const int32_t first = Sym;
    Ident();
    if (Sym != tkPeriod) {
      oneArgument();
      return;
    }
    TryAlternatives(
        TrialForToken(tpFactor, SymSets[ssIdentLike], first), TWinner::Keep,
        [&] {
          while (Sym == tkPeriod) {
            GetSym();
            Ident();
          }
          oneArgument();
        },
        [&] {
          GetSym();
          Ident();
          oneArgument();
        });
    return;
  }
  switch (Sym) {
    case tkInteger:
    case tkReal: Number(); return;
    case tkString:
    case tkChar: StringLiteral(); return;
    case kwNil: GetSym(); return;
    case tkLParen:
      GetSym();
      Expr();
      while (Sym == tkComma) {
        GetSym();
        Expr();
      }
      Expect(tkRParen);
      return;
    case kwNot:
      GetSym();
      Factor();
      return;
    case tkLBrack: SetConstructor(); return;
    case tkAt:
      GetSym();
      Designator();
      return;
    default:
      if (Sym == kwFile || kStringWords.Contains(Sym)) {
        TypeId();
        oneArgument();
      } else {
        SynError(erFactor);
      }
  }
}

// Number = tkInteger | tkReal
void TOp4Parser::Number() {
  if (Sym == tkInteger || Sym == tkReal) GetSym();
  else SynError(erNumber);
}

// StringLiteral = ( tkString | tkChar ) { tkString | tkChar }
void TOp4Parser::StringLiteral() {
  if (Sym != tkString && Sym != tkChar) {
    SynError(erStringLiteral);
    return;
  }
  do GetSym();
  while (Sym == tkString || Sym == tkChar);
}

// Designator = Ident { "." Ident }   (the rule of QualId)
void TOp4Parser::Designator() { QualId(); }

// SetConstructor = "[" [ SetElement { "," SetElement } ] "]"
void TOp4Parser::SetConstructor() {
  Expect(tkLBrack);
  if (InSymSet(ssExprStart, Sym)) {
    SetElement();
    while (Sym == tkComma) {
      GetSym();
      SetElement();
    }
  }
  Expect(tkRBrack);
}

// SetElement = Expr [ ".." Expr ]
void TOp4Parser::SetElement() {
  Expr();
  if (Sym == tkDotDot) {
    GetSym();
    Expr();
  }
}

// QualId = Ident { "." Ident }
void TOp4Parser::QualId() {
  Ident();
  while (Sym == tkPeriod) {
    GetSym();
    Ident();
  }
}

// RelOp = "=" | ">" | "<" | "<=" | ">=" | "<>" | IS | IN
void TOp4Parser::RelOp() {
  if (InSymSet(ssRelOp, Sym)) GetSym();
  else SynError(erRelOp);
}

// AddOp = "+" | "-" | OR | XOR
void TOp4Parser::AddOp() {
  if (kAddOps.Contains(Sym)) GetSym();
  else SynError(erAddOp);
}

// MulOp = "*" | "/" | DIV | MOD | AND | SHL | SHR
void TOp4Parser::MulOp() {
  if (InSymSet(ssMulOp, Sym)) GetSym();
  else SynError(erMulOp);
}

// The captured-text productions build their results from token texts alone,
// so blanks and comments between the tokens never reach them. A missing
// identifier contributes the text of the token consumed before it. Results
// are written only outside trials.

// QualIdText = Ident { "." Ident }: Text the identifiers joined by ".",
// Qualified when a "." followed the first.
void TOp4Parser::QualIdText(std::string& text, bool& qualified) {
  Ident();
  if (TrialDepth == 0) {
    text = TokenText();
    qualified = false;
  }
  while (Sym == tkPeriod) {
    GetSym();
    Ident();
    if (TrialDepth == 0) {
      text += '.';
      text += TokenText();
      qualified = true;
    }
  }
}

// IdentListText = Ident { "," Ident }: Text the identifiers joined by ",".
void TOp4Parser::IdentListText(std::string& text) {
  Ident();
  if (TrialDepth == 0) text = TokenText();
  while (Sym == tkComma) {
    GetSym();
    Ident();
    if (TrialDepth == 0) {
      text += ',';
      text += TokenText();
    }
  }
}

// IdentListArray = Ident { "," Ident }: Names the identifiers as written.
void TOp4Parser::IdentListArray(TStrA& names) {
  Ident();
  if (TrialDepth == 0) names.assign(1, GetTokenText());
  while (Sym == tkComma) {
    GetSym();
    Ident();
    if (TrialDepth == 0) names.push_back(GetTokenText());
  }
}
