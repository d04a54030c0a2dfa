// Types, typed constants and parameter lists: what each production consumes
// (so where the declaration around it ends) and which errors it reports,
// with the forms that trials settle: subrange or type name, subrange or
// enumeration, string and file types, procedural types, record variants,
// and expression, array or record constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParserTestHelpers.h"
#include "ProductionTestParser.h"

namespace {

// One production run: the parser method to call, its input, and the expected result. That result
// pairs the text consumed, in every case below a prefix of In as written, with the error numbers
// reported, in order.
struct TCase {
  void (TOp4Parser::*Production)();
  std::string In;
  TProductionRun Expected;
};

// Each case runs on its own parse of its input, and a mismatch names the input.
void Check(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) EXPECT_EQ(RunProduction(c.Production, c.In), c.Expected) << c.In;
}

constexpr auto Type = &TOp4Parser::Type;

// A qualified name takes at most one dot, so "A.B.D" stops at "A.B". An enumeration takes no
// values, so "(Red = 1" stops after "(Red" with tkRParen. Input that starts no type consumes
// nothing and reports erType. A subrange trial that fails reports nothing: "N = (1 2)..M" falls
// back to "N" with an empty error list, just as "Integer = 5" does.
TEST(GrammarTypes, TypeNamesSubrangesAndEnumerations) {
  Check({
      {Type, "Integer;", {"Integer", {}}},
      {Type, "System.Integer;", {"System.Integer", {}}},
      {Type, "A.B.D;", {"A.B", {}}},
      {Type, "Low..High;", {"Low..High", {}}},
      {Type, "Low(TSize)..High(TSize);", {"Low(TSize)..High(TSize)", {}}},
      {Type, "-1..1;", {"-1..1", {}}},
      {Type, "'a'..'z';", {"'a'..'z'", {}}},
      {Type, "(Red, Green);", {"(Red, Green)", {}}},
      {Type, "(1 + 2)..5;", {"(1 + 2)..5", {}}},
      {Type, "(Red = 1, Green = 2);", {"(Red", {tkRParen}}},
      {Type, "Read;", {"Read", {}}},
      {Type, "= 1;", {"", {erType}}},
      // A name starts a subrange when an operator, a call or ".." follows
      // it; the subrange is taken only when it reaches its "..".
      {Type, "N * 2..M;", {"N * 2..M", {}}},
      {Type, "N + 1..M - 1;", {"N + 1..M - 1", {}}},
      {Type, "N = 1..M;", {"N = 1..M", {}}},
      {Type, "Integer = 5;", {"Integer", {}}},
      {Type, "Integer in X);", {"Integer", {}}},
      {Type, "TEnum(0)..High(TEnum);", {"TEnum(0)..High(TEnum)", {}}},
      {Type, "Integer);", {"Integer", {}}},
      // Where the ".." lies past what the expression holds, or only inside
      // a set, the name is the type alone.
      {Type, "DWord = ($1, $2, ($3, $4));", {"DWord", {}}},
      {Type, "N = (1, 2)..M;", {"N = (1, 2)..M", {}}},
      {Type, "N = [1..2];", {"N", {}}},
      {Type, "N = [1..2] + [3]..M;", {"N = [1..2] + [3]..M", {}}},
      {Type, "N = 5; A..B;", {"N", {}}},
      {Type, "N = 5 of A..B;", {"N", {}}},
      {Type, "N = A: 1..2;", {"N", {}}},
      {Type, "N = A.B(C) + not D..E;", {"N = A.B(C) + not D..E", {}}},
      {Type, "N = 'a' + #13 + nil..string[2];", {"N = 'a' + #13 + nil..string[2]", {}}},
      {Type, "N = (1 2)..M;", {"N", {}}},
  });
}

// "string[20]" can start a subrange like a constant, and "class of" takes the same one-dot name as
// a plain type. After "class" only "of" is accepted, so "class(TObject)" consumes just "class" and
// reports kwOf.
TEST(GrammarTypes, StringFilePointerAndClassReferenceTypes) {
  Check({
      {Type, "string[20];", {"string[20]", {}}},
      {Type, "string;", {"string", {}}},
      {Type, "ShortString;", {"ShortString", {}}},
      {Type, "AnsiString;", {"AnsiString", {}}},
      {Type, "string[20]..X;", {"string[20]..X", {}}},
      {Type, "file of Byte;", {"file of Byte", {}}},
      {Type, "file;", {"file", {}}},
      {Type, "^TRec;", {"^TRec", {}}},
      {Type, "^string;", {"^string", {}}},
      {Type, "class of TFoo;", {"class of TFoo", {}}},
      {Type, "class of Sys.TFoo.X;", {"class of Sys.TFoo", {}}},
      {Type, "class(TObject) end;", {"class", {kwOf}}},
  });
}

// Unlike a plain type name, the base of a set takes no dot, so "set of Sys.TEnum" stops at "Sys".
// An enumeration as array index is consumed whole yet reports tkDotDot. A pointer as set base
// stops after "of" with erSetType, and "packed" before a type that is not structured stops at once
// with erStructType.
TEST(GrammarTypes, ArraysAndSets) {
  Check({
      {Type, "array[Byte] of X;", {"array[Byte] of X", {}}},
      {Type, "array[0..9, Boolean] of X;", {"array[0..9, Boolean] of X", {}}},
      {Type, "array of X;", {"array of X", {}}},
      {Type, "array of array[Char] of string[2];", {"array of array[Char] of string[2]", {}}},
      {Type, "array[string] of X;", {"array[string] of X", {}}},
      {Type, "array[(A, B)] of X;", {"array[(A, B)] of X", {tkDotDot}}},
      {Type, "set of Sys.TEnum;", {"set of Sys", {}}},
      {Type, "set of (A, B);", {"set of (A, B)", {}}},
      {Type, "set of 'a'..'z';", {"set of 'a'..'z'", {}}},
      {Type, "set of Byte;", {"set of Byte", {}}},
      {Type, "set of ^X;", {"set of", {erSetType}}},
      {Type, "packed array[1..2] of Char;", {"packed array[1..2] of Char", {}}},
      {Type, "packed set of Byte;", {"packed set of Byte", {}}},
      {Type, "packed file;", {"packed file", {}}},
      {Type, "packed Integer;", {"packed", {erStructType}}},
  });
}

// Calling conventions after a semicolon belong to the type: "; stdcall" is consumed, but the last
// ";" is not. In "stdcall; X: Integer" the ";" before X is left to the declaration around it. A
// function without ":" and a result reports tkColon, and "of" without "object" reports kwObject.
TEST(GrammarTypes, ProceduralTypesTakeTheirCallingConventions) {
  Check({
      {Type, "procedure(X: Integer); stdcall;", {"procedure(X: Integer); stdcall", {}}},
      {Type, "procedure(X: Integer) stdcall; X: Integer;", {"procedure(X: Integer) stdcall", {}}},
      {Type, "procedure;", {"procedure", {}}},
      {Type, "procedure of object;", {"procedure of object", {}}},
      {Type, "function: Integer;", {"function: Integer", {}}},
      {Type, "function(const S: string): Boolean of object; cdecl; pascal;",
       {"function(const S: string): Boolean of object; cdecl; pascal", {}}},
      {Type, "function(A, B: Integer): Sys.TRet of object;", {"function(A, B: Integer): Sys.TRet of object", {}}},
      {Type, "function;", {"function", {tkColon}}},
      {Type, "procedure of;", {"procedure of", {kwObject}}},
  });
}

// Case labels take no range: when the variant part stands first, "0..5:" stops after "0" and
// reports tkColon. After fixed fields the same input reports kwEnd instead, and an unfinished
// field "B" gives the same result.
TEST(GrammarTypes, RecordsWithFixedAndVariantParts) {
  Check({
      {Type, "record end;", {"record end", {}}},
      {Type, "packed record A, B: Integer; C: string end;", {"packed record A, B: Integer; C: string end", {}}},
      {Type, "record A: Byte; end;", {"record A: Byte; end", {}}},
      {Type, "record case Integer of 0: (A: Byte); 1: (B: Word); end;",
       {"record case Integer of 0: (A: Byte); 1: (B: Word); end", {}}},
      {Type, "record A: Byte; case Tag: Byte of 0, 1: (B: Word); 2: (); end;",
       {"record A: Byte; case Tag: Byte of 0, 1: (B: Word); 2: (); end", {}}},
      {Type, "record case Byte of 0: (A: record X: Byte end; case Boolean of True: (C: Char)) end;",
       {"record case Byte of 0: (A: record X: Byte end; case Boolean of True: (C: Char)) end", {}}},
      {Type, "record case Integer of 0..5: (A: Byte); end;", {"record case Integer of 0", {tkColon}}},
      // An error anywhere in a variant part after fixed fields leaves all of
      // it unconsumed, its ";" aside.
      {Type, "record A: Byte; case Tag: Byte of 0..5: (B: Word) end;", {"record A: Byte;", {kwEnd}}},
      {Type, "record A: Byte; B end;", {"record A: Byte;", {kwEnd}}},
  });
}

// A trailing ";" inside a record constant is consumed and reported as erIdent. A dotted name, or a
// list of names before ":", stops after the first name with tkColon. "(A)" stays a parenthesised
// expression, and an empty constant consumes nothing and reports erTypedConst.
TEST(GrammarTypes, TypedConstantsAreExpressionsArraysOrRecords) {
  constexpr auto TypedConst = &TOp4Parser::TypedConst;
  Check({
      {TypedConst, "5;", {"5", {}}},
      {TypedConst, "(1, 2, 3);", {"(1, 2, 3)", {}}},
      {TypedConst, "((1, 2), (3, 4));", {"((1, 2), (3, 4))", {}}},
      {TypedConst, "(A: 1; B: 'x');", {"(A: 1; B: 'x')", {}}},
      {TypedConst, "((A: 1), (A: 2));", {"((A: 1), (A: 2))", {}}},
      {TypedConst, "(A: (1, 2); B: (C: nil));", {"(A: (1, 2); B: (C: nil))", {}}},
      {TypedConst, "(A: 1; B: 2;);", {"(A: 1; B: 2;)", {erIdent}}},
      // A name then ":" after "(" makes a record constant, whatever follows.
      {TypedConst, "(A: 1, 2);", {"(A: 1", {tkRParen}}},
      {TypedConst, "(A.B: 1);", {"(A", {tkColon}}},
      {TypedConst, "(A, B: 1);", {"(A", {tkColon}}},
      {TypedConst, "(A);", {"(A)", {}}},
      {TypedConst, ";", {"", {erTypedConst}}},
  });
}

// A fixed array parameter takes a typed constant as its default, but an open array stops before
// "=" and reports tkRParen. A missing type, whether after "array of" or after ":", is reported as
// erType or erParamType, and parsing goes on through the closing parenthesis, which is consumed.
TEST(GrammarTypes, ParameterLists) {
  constexpr auto FormalParams = &TOp4Parser::FormalParams;
  Check({
      {FormalParams, "(const A: array of const; var B; out R: Integer; D: Integer = 5);",
       {"(const A: array of const; var B; out R: Integer; D: Integer = 5)", {}}},
      {FormalParams, "(A, B: array of string; in C: file; P: procedure(X: Byte) = nil)",
       {"(A, B: array of string; in C: file; P: procedure(X: Byte) = nil)", {}}},
      {FormalParams, "(A: array[0..1] of Byte = (1, 2))", {"(A: array[0..1] of Byte = (1, 2))", {}}},
      {FormalParams, "(A: array of Integer = nil)", {"(A: array of Integer", {tkRParen}}},
      {FormalParams, "(A: array of (X))", {"(A: array of (X))", {}}},
      {FormalParams, "(A: array of = 1)", {"(A: array of = 1)", {erType}}},
      {FormalParams, "(A: ; B: Byte)", {"(A: ; B: Byte)", {erParamType}}},
  });
}

// Concatenates n copies of s; an n of zero or less gives the empty string.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Nesting within the parser's bound parses; deeper nesting of any recursive
// form ends the parse as a syntax error instead of exhausting the stack.
TEST(GrammarTypes, DeepNestingEndsAsASyntaxError) {
  // Each form is built as head, then open repeated depth times, middle, close repeated depth
  // times, and tail. cleanDepth is the depth that must still parse without errors; for "(" at
  // depth 2 the declaration reads "const C = ((1));".
  struct Form { std::string head, open, middle, close, tail; int cleanDepth; } forms[] = {
      {"const C = ", "(", "1", ")", ";", 200},
      {"const C = ", "[", "1", "]", ";", 200},
      {"const C = ", "not ", "1", "", ";", 200},
      {"const C = ", "F(", "1", ")", ";", 8},  // each call is tried before it is taken
      {"const C: T = ", "(A: ", "1", ")", ";", 10},  // so is each record constant
      {"type T = ", "array of ", "Byte", "", ";", 200},
      {"type T = ", "record A: ", "Byte", " end", ";", 100},
      {"type T = record ", "case X of 1: (", "A: Byte", ")", " end;", 200},
      {"type T = ", "procedure(A: ", "Byte", ")", ";", 200},
  };
  for (const auto& f : forms) {
    // The declaration sits in an interface section. At depth 2 the array form reads "unit U;
    // interface type T = array of array of Byte; implementation end."
    const auto text = [&](int depth) {
      return "unit U; interface " + f.head + Repeat(f.open, depth) + f.middle + Repeat(f.close, depth) + f.tail +
             " implementation end.";
    };
    const TParsed clean = ParseText(text(f.cleanDepth));
    // A failure here names the form by its opening text.
    EXPECT_EQ(clean.Errors, 0) << f.open;
    const TParsed deep = ParseText(text(1000));
    // At depth 1000 every form must report an error, and the first must be erTooComplex. The
    // ASSERT ends the whole test on an empty list, so later forms go unchecked and front() is
    // never read from an empty vector.
    ASSERT_FALSE(deep.ErrorNumbers.empty()) << f.open;
    EXPECT_EQ(deep.ErrorNumbers.front(), erTooComplex) << f.open;
  }
}

}  // namespace
