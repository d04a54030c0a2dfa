// The syntax error numbers. Numbers 1 to 118 mean that the token of that
// kind was expected; from 119 on each names the production (and, where it
// has several, the choice point) that found no alternative for the token.
#pragma once

#include <cstdint>

// X(name, number), one row per number.
#define QUARNEL_SYNTAX_ERRORS(X)                                                            \
  X(erNumber, 119) X(erFactor, 120) X(erMethodHeadingAfterClass, 121) X(erMethodHeading, 122) \
  X(erMethodFunctionHeading, 123) X(erMethodProcedureHeading, 124)                          \
  X(erMethodHeadingPlainAfterClass, 125) X(erMethodHeadingPlain, 126)                       \
  X(erMethodFunctionHeadingPlain, 127) X(erMethodProcedureHeadingPlain, 128)                \
  X(erClassMember, 129) X(erClassMemberPlain, 130) X(erVisibility, 131)                     \
  X(erObjectMethodHeading, 132) X(erObjectMethodHeadingPlain, 133)                          \
  X(erNearFarExportDirective, 134) X(erMethodDirective, 135)                                \
  X(erParamTypeArrayOfTried, 136) X(erParamTypeArrayOf, 137) X(erParamType, 138)            \
  X(erFunctionImpl, 139) X(erProcedureImplKeyword, 140) X(erProcedureImpl, 141)             \
  X(erFunctionImplPlain, 142) X(erProcedureImplPlainKeyword, 143)                           \
  X(erProcedureImplPlain, 144) X(erTryBlock, 145) X(erNestedBlock, 146) X(erMulOp, 147)     \
  X(erAddOp, 148) X(erRelOp, 149) X(erCallingConvention, 150) X(erIndexType, 151)           \
  X(erSetType, 152) X(erOrdinalType, 153) X(erInterfaceTypeDeclPlain, 154)                  \
  X(erInterfaceTypeDecl, 155) X(erTypeId, 156) X(erProcedureType, 157) X(erStringType, 158) \
  X(erStructType, 159) X(erSimpleType, 160) X(erClassLikeType, 161)                         \
  X(erClassLikeTypePlain, 162) X(erTypeDecl, 163) X(erTypeDeclPlain, 164)                   \
  X(erTypedConst, 165) X(erType, 166) X(erConstDecl, 167) X(erConstDeclPlain, 168)          \
  X(erLabelItem, 169) X(erImplRoutineDecl, 170) X(erImplRoutineDeclPlain, 171)              \
  X(erVarSectionPlain, 172) X(erImplDeclSection, 173) X(erDirective, 174)                   \
  X(erInterfaceRoutine, 175) X(erVarSection, 176) X(erInterfaceDecl, 177) X(erBlock, 178)   \
  X(erDeclSection, 179) X(erInitSection, 180) X(erIdent, 181) X(erGoal, 182)                \
  X(erStringLiteral, 183)                                                                   \
  /* Nesting or trial work beyond the parser's bounds (see TOp4Parser). */                  \
  X(erTooComplex, 184)

enum TSyntaxError : int32_t {
#define QUARNEL_SYNTAX_ERROR_ENUM(name, number) name = number,
  QUARNEL_SYNTAX_ERRORS(QUARNEL_SYNTAX_ERROR_ENUM)
#undef QUARNEL_SYNTAX_ERROR_ENUM
};
