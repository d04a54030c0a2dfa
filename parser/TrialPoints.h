// The numbered trial points of the grammar: where one look-ahead token
// cannot decide, a production tries its alternatives at its own point. A
// point that serves several tokens is the first number of a range, and the
// token's rank in the listed token set picks the number inside it.
#pragma once

#include <cstdint>

#include "parser/SymSets.h"

enum TTrialPoint : int32_t {
  tpFactor = 0,                    // 0-33, by identifier-like token (alternatives)
  tpPropertySpecifiers = 34,       // option
  tpPropertyDecl = 35,             // alternatives
  tpMethodDecl = 36,               // repetition
  tpPropertyDeclPlain = 37,        // alternatives
  tpMethodDeclPlain = 38,          // repetition
  tpObjectMethodDecl = 39,         // repetition
  tpObjectMethodDeclPlain = 40,    // repetition
  tpMethodDirective = 41,          // option
  tpParamType = 42,                // alternatives
  tpRecordVariant = 43,            // alternatives
  tpVariantSection = 44,           // repetition
  tpRecordFieldList = 45,          // repetition
  tpRecordFieldListVariant = 46,   // alternatives
  tpIndexType = 47,                // 47-85, by kIndexTypeTrialTokens (alternatives)
  tpSetType = 86,                  // 86-119, by identifier-like token (alternatives)
  tpOrdinalType = 120,             // alternatives
  tpClassTypeDeclPlain = 121,      // 121-125, by visibility word (alternatives)
  tpClassTypeDecl = 126,           // 126-130, by visibility word (alternatives)
  tpProcedureType = 131,           // repetition
  tpSimpleType = 132,              // 132-165, by identifier-like token (alternatives)
  tpTypeDecl = 166,                // alternatives: Type, then ClassLikeType
  tpTypeDeclPlain = 167,           // alternatives: Type, then ClassLikeType (plain)
  tpTypedConst = 168,              // three alternatives
  tpType = 169,                    // 169-173: FILE, SHORTSTRING, ANSISTRING, WIDESTRING, STRING (alternatives)
  tpExpr = 174,                    // repetition
};

inline constexpr int32_t kTrialPointCount = 175;

// The tokens of the index-type trial points: the identifier-like tokens,
// FILE and the four string words, in ascending kind order.
inline constexpr TSymSet kIndexTypeTrialTokens = kTypeIdStartTokens;

// The tokens of the class-body trial points: the five visibility words.
inline constexpr TSymSet kVisibilityWords{{kwPublic, kwAutomated}};

// The tokens of the type trial points 169-173.
inline constexpr TSymSet kTypeTrialTokens{kwFile, {kwShortstring, kwString}};

// The trial point for Kind in a range that starts at First and serves Tokens.
constexpr int32_t TrialForToken(int32_t first, const TSymSet& tokens, int32_t kind) {
  return first + tokens.Rank(kind);
}

static_assert(TrialForToken(tpFactor, SymSets[ssIdentLike], kwNodefault) == 33);
static_assert(TrialForToken(tpIndexType, kIndexTypeTrialTokens, kwFile) == 50);
static_assert(TrialForToken(tpIndexType, kIndexTypeTrialTokens, kwForward) == 55);
static_assert(TrialForToken(tpIndexType, kIndexTypeTrialTokens, kwNodefault) == 85);
static_assert(TrialForToken(tpSetType, SymSets[ssIdentLike], kwNodefault) == 119);
static_assert(TrialForToken(tpSimpleType, SymSets[ssIdentLike], kwNodefault) == 165);
static_assert(TrialForToken(tpClassTypeDecl, kVisibilityWords, kwAutomated) == 130);
static_assert(TrialForToken(tpType, kTypeTrialTokens, kwString) == 173);
