// Grammar: the constant expressions inside declarations, and the productions
// that hand a qualified identifier or an identifier list back as text.
// Expressions compute nothing; they consume exactly their tokens.
#include "parser/Op4Parser.h"

// StringLiteral = ( tkString | tkChar ) { tkString | tkChar }
void TOp4Parser::StringLiteral() {
  if (Sym != tkString && Sym != tkChar) {
    SynError(erStringLiteral);
    return;
  }
  do GetSym();
  while (Sym == tkString || Sym == tkChar);
}

// ---- Stubs: not built yet. The TNesting guard in Factor stays: every
// recursion of the expression grammar passes through it. --------------------

// Expr = SimpleExpr { RelOp SimpleExpr }
// Trial point 174. (Stub: skips to a token that ends an expression.)
void TOp4Parser::Expr() {
  static constexpr TSymSet kEnds{tkSemicolon, tkComma, tkRParen, tkRBrack, tkDotDot, tkColon,
                                 kwName, kwResident, kwOf, kwEnd};
  SkipStub(kEnds);
}

// SimpleExpr = [ "+" | "-" ] Term { AddOp Term }
void TOp4Parser::SimpleExpr() {}

// Term = Factor { MulOp Factor }
void TOp4Parser::Term() {}

// Factor = Designator [ "(" Expr ")" ] | TypeId [ "(" Expr ")" ] (trial points 0-33 by
//          identifier-like token) | Number | StringLiteral | NIL | "(" Expr { "," Expr } ")"
//        | NOT Factor | FILE/string word TypeId [ "(" Expr ")" ] | SetConstructor | "@" Designator
// Error: 120.
void TOp4Parser::Factor() { const TNesting nesting(*this); }

// Number = tkInteger | tkReal
// Error: 119.
void TOp4Parser::Number() {}

// Designator = Ident { "." Ident }
void TOp4Parser::Designator() {}

// SetConstructor = "[" [ SetElement { "," SetElement } ] "]"
void TOp4Parser::SetConstructor() {}

// SetElement = Expr [ ".." Expr ]
void TOp4Parser::SetElement() {}

// QualId = Ident { "." Ident }
void TOp4Parser::QualId() {}

// RelOp = "=" | ">" | "<" | "<=" | ">=" | "<>" | IS | IN
// Error: 149.
void TOp4Parser::RelOp() {}

// AddOp = "+" | "-" | OR | XOR
// Error: 148.
void TOp4Parser::AddOp() {}

// MulOp = "*" | "/" | DIV | MOD | AND | SHL | SHR
// Error: 147.
void TOp4Parser::MulOp() {}

// QualIdText = Ident { "." Ident }: Text the identifiers joined by ".",
// Qualified when a "." followed the first.
void TOp4Parser::QualIdText(std::string& /*text*/, bool& /*qualified*/) {}

// IdentListText = Ident { "," Ident }: Text the identifiers joined by ",".
void TOp4Parser::IdentListText(std::string& /*text*/) {}

// IdentListArray = Ident { "," Ident }: Names one string per identifier.
void TOp4Parser::IdentListArray(TStrA& /*names*/) {}
