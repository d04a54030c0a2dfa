// Sets of token kinds and the twenty numbered constant sets the grammar
// tests its first and follow tokens against.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "parser/TokenKinds.h"

// One kind, or an inclusive range of kinds, in a set's member list.
struct TKinds {
  int32_t From;
  int32_t To;
  constexpr TKinds(int32_t kind) : From(kind), To(kind) {}  // NOLINT: lists read as kinds
  constexpr TKinds(int32_t from, int32_t to) : From(from), To(to) {}
};

// A set of token kinds, 128 bits held as 8 words of 16 bits; a negative
// kind is never a member.
class TSymSet {
 public:
  constexpr TSymSet() = default;
  constexpr TSymSet(std::initializer_list<TKinds> members) {
    for (const TKinds& k : members)
      for (int32_t kind = k.From; kind <= k.To; ++kind) Include(kind);
  }

  // Every kind of the scanner but the given ones.
  static constexpr TSymSet AllBut(std::initializer_list<TKinds> excluded) {
    TSymSet s{{0, kTokenKindCount - 1}};
    return s - TSymSet(excluded);
  }

  constexpr bool Contains(int32_t kind) const {
    return kind >= 0 && kind < 128 && ((words_[kind >> 4] >> (kind & 15)) & 1) != 0;
  }

  // The number of members below Kind: a member's position in ascending order.
  constexpr int32_t Rank(int32_t kind) const {
    const int32_t limit = kind < 0 ? 0 : kind > 128 ? 128 : kind;
    int32_t n = 0;
    for (int32_t w = 0; w < limit / 16; ++w) n += std::popcount(words_[w]);
    if (limit % 16 != 0)
      n += std::popcount(static_cast<uint16_t>(words_[limit / 16] & ((1u << (limit % 16)) - 1)));
    return n;
  }

  constexpr int32_t Count() const {
    int32_t n = 0;
    for (const uint16_t w : words_) n += std::popcount(w);
    return n;
  }

  constexpr TSymSet operator-(const TSymSet& other) const {
    TSymSet s = *this;
    for (size_t i = 0; i < words_.size(); ++i) s.words_[i] &= static_cast<uint16_t>(~other.words_[i]);
    return s;
  }

  constexpr TSymSet operator+(const TSymSet& other) const {
    TSymSet s = *this;
    for (size_t i = 0; i < words_.size(); ++i) s.words_[i] |= other.words_[i];
    return s;
  }

  constexpr bool operator==(const TSymSet&) const = default;

 private:
  constexpr void Include(int32_t kind) {
    words_[kind >> 4] = static_cast<uint16_t>(words_[kind >> 4] | (1u << (kind & 15)));
  }
  std::array<uint16_t, 8> words_{};
};

// The numbers of the constant sets, named by what they stand for.
enum TSymSetNo : int32_t {
  ssExprStart = 1,              // start of an expression
  ssMulOp = 2,                  // multiplying operators
  ssPropertySpecifier = 3,      // start of the property specifiers, or ";"
  ssDirective = 4,              // routine directive words
  ssExprStartNoDirective = 5,   // start of an expression that is no directive word
  ssRecordFieldList = 6,        // start of a record field list
  ssNotEofOrOf = 7,             // anything but the end of text and OF
  ssIdentLike = 8,              // identifier-like tokens, what Ident accepts
  ssInterfaceRest = 9,          // heritage, GUID, member or END of an interface type
  ssInterfaceMember = 10,       // start of an interface member
  ssClassBody = 11,             // class member, visibility word or END
  ssClassMember = 12,           // class member or visibility word
  ssObjectMember = 13,          // start of an object member
  ssCallingConvention = 14,     // calling conventions
  ssNotEofOrEnd = 15,           // anything but the end of text and END
  ssImplDecl = 16,              // start of an implementation declaration
  ssRelOp = 17,                 // relational operators
  ssStatement = 18,             // statement tokens: all but end of text, END, EXCEPT, FINALLY, FINALIZATION
  ssInterfaceDecl = 19,         // start of an interface declaration
  ssLibraryDecl = 20,           // start of a library declaration or exports clause
};

namespace sym_sets_detail {
inline constexpr TSymSet kExprStart{tkLBrack, {tkIdent, tkChar}, tkLParen, kwIndex, kwName, tkPlus,
                                    kwFile, {kwShortstring, kwString}, tkMinus, kwForward, kwExternal,
                                    {kwCdecl, kwAbstract}, {kwPublic, kwNodefault}, {kwNil, tkAt}};
inline constexpr TSymSet kClassBody{tkIdent, kwEnd, kwIndex, kwName, kwClass, kwFunction, kwProcedure,
                                    {kwConstructor, kwExternal}, {kwCdecl, kwAbstract},
                                    {kwProperty, kwNodefault}};
}  // namespace sym_sets_detail

// Indexed by TSymSetNo; entry 0 is empty.
inline constexpr std::array<TSymSet, 21> SymSets = {
    TSymSet{},
    sym_sets_detail::kExprStart,
    TSymSet{{tkStar, kwShr}},
    TSymSet{tkSemicolon, kwIndex, kwDispid, {kwRead, kwImplements}},
    TSymSet{{kwCdecl, kwAbstract}},
    sym_sets_detail::kExprStart - TSymSet{{kwCdecl, kwAbstract}},
    TSymSet{tkIdent, tkSemicolon, kwIndex, kwName, kwCase, kwForward, kwExternal, {kwCdecl, kwAbstract},
            {kwPublic, kwNodefault}},
    TSymSet::AllBut({tkEOF, kwOf}),
    TSymSet{tkIdent, kwIndex, kwName, kwForward, kwExternal, {kwCdecl, kwAbstract}, {kwPublic, kwNodefault}},
    TSymSet{tkLBrack, tkLParen, kwEnd, kwClass, kwFunction, kwProcedure, kwConstructor, kwDestructor,
            kwProperty},
    TSymSet{kwClass, kwFunction, kwProcedure, kwConstructor, kwDestructor, kwProperty},
    sym_sets_detail::kClassBody,
    sym_sets_detail::kClassBody - TSymSet{kwEnd},
    TSymSet{tkIdent, kwIndex, kwName, kwFunction, kwProcedure, kwForward, kwExternal, {kwCdecl, kwAbstract},
            {kwPublic, kwNodefault}},
    TSymSet{{kwCdecl, kwAssembler}},
    TSymSet::AllBut({tkEOF, kwEnd}),
    TSymSet{{kwLabel, kwResourcestring}, kwType, kwClass, {kwFunction, kwThreadvar}, kwConstructor,
            kwDestructor},
    TSymSet{kwIn, tkEqual, {tkGreater, kwIs}},
    TSymSet::AllBut({tkEOF, kwEnd, kwExcept, kwFinally, kwFinalization}),
    TSymSet{kwConst, kwResourcestring, kwType, {kwFunction, kwThreadvar}},
    TSymSet{kwExports, {kwLabel, kwResourcestring}, kwType, kwClass, {kwFunction, kwThreadvar},
            kwConstructor, kwDestructor},
};

inline constexpr bool InSymSet(int32_t setNo, int32_t kind) { return SymSets[setNo].Contains(kind); }

// Not numbered: the tokens with which a routine body begins (BEGIN, ASM, or
// a declaration of the routine's own).
inline constexpr TSymSet kBodyStartTokens{kwBegin, {kwLabel, kwResourcestring}, kwType, kwClass,
                                          {kwFunction, kwThreadvar}, kwAsm, kwConstructor, kwDestructor};

// Not numbered: the adding operators.
inline constexpr TSymSet kAddOps{tkPlus, tkMinus, kwOr, kwXor};
// Not numbered: the string type words SHORTSTRING, ANSISTRING, WIDESTRING, STRING.
inline constexpr TSymSet kStringWords{{kwShortstring, kwString}};
// Not numbered: the tokens with which a type identifier begins (identifier-
// like tokens, FILE and the string words).
inline constexpr TSymSet kTypeIdStartTokens = SymSets[ssIdentLike] + TSymSet{kwFile} + kStringWords;
// Not numbered: the tokens with which a type begins.
inline constexpr TSymSet kTypeStartTokens =
    SymSets[ssExprStart] + TSymSet{kwClass, kwPacked, kwArray, kwRecord, kwSet, tkCaret, kwFunction, kwProcedure};
