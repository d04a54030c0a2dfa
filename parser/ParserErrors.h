// The syntax error numbers. Numbers 1 to 118 mean that the token of that
// kind was expected; from 119 on each names the production (and, where it
// has several, the choice point) that found no alternative for the token.
// Beside each number stands what it wanted, in the words of a message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// X(name, number, expected), one row per number.
#define QUARNEL_SYNTAX_ERRORS(X)                                                                           \
  X(erNumber, 119, "number") X(erFactor, 120, "expression")                                                \
  X(erMethodHeadingAfterClass, 121, "\"PROCEDURE\" or \"FUNCTION\"") X(erMethodHeading, 122, "method")     \
  X(erMethodFunctionHeading, 123, "method") X(erMethodProcedureHeading, 124, "method")                     \
  X(erMethodHeadingPlainAfterClass, 125, "\"PROCEDURE\" or \"FUNCTION\"")                                  \
  X(erMethodHeadingPlain, 126, "method") X(erMethodFunctionHeadingPlain, 127, "method")                    \
  X(erMethodProcedureHeadingPlain, 128, "method") X(erClassMember, 129, "class member")                    \
  X(erClassMemberPlain, 130, "class member") X(erVisibility, 131, "visibility")                            \
  X(erObjectMethodHeading, 132, "method") X(erObjectMethodHeadingPlain, 133, "method")                     \
  X(erNearFarExportDirective, 134, "directive") X(erMethodDirective, 135, "directive")                     \
  X(erParamTypeArrayOfTried, 136, "parameter type") X(erParamTypeArrayOf, 137, "parameter type")           \
  X(erParamType, 138, "parameter type") X(erFunctionImpl, 139, "routine body")                             \
  X(erProcedureImplKeyword, 140, "routine") X(erProcedureImpl, 141, "routine body")                        \
  X(erFunctionImplPlain, 142, "routine body") X(erProcedureImplPlainKeyword, 143, "routine")               \
  X(erProcedureImplPlain, 144, "routine body") X(erTryBlock, 145, "\"EXCEPT\" or \"FINALLY\"")             \
  X(erNestedBlock, 146, "statement") X(erMulOp, 147, "operator") X(erAddOp, 148, "operator")               \
  X(erRelOp, 149, "operator") X(erCallingConvention, 150, "calling convention")                            \
  X(erIndexType, 151, "index type") X(erSetType, 152, "set type") X(erOrdinalType, 153, "ordinal type")    \
  X(erInterfaceTypeDeclPlain, 154, "interface type") X(erInterfaceTypeDecl, 155, "interface type")         \
  X(erTypeId, 156, "type name") X(erProcedureType, 157, "procedure type") X(erStringType, 158, "string type") \
  X(erStructType, 159, "type") X(erSimpleType, 160, "type") X(erClassLikeType, 161, "class type")          \
  X(erClassLikeTypePlain, 162, "class type") X(erTypeDecl, 163, "type") X(erTypeDeclPlain, 164, "type")    \
  X(erTypedConst, 165, "constant value") X(erType, 166, "type") X(erConstDecl, 167, "constant value")      \
  X(erConstDeclPlain, 168, "constant value") X(erLabelItem, 169, "label")                                  \
  X(erImplRoutineDecl, 170, "routine") X(erImplRoutineDeclPlain, 171, "routine")                           \
  X(erVarSectionPlain, 172, "variable") X(erImplDeclSection, 173, "declaration")                           \
  X(erDirective, 174, "directive") X(erInterfaceRoutine, 175, "routine") X(erVarSection, 176, "variable")  \
  X(erInterfaceDecl, 177, "declaration") X(erBlock, 178, "\"BEGIN\"") X(erDeclSection, 179, "declaration") \
  X(erInitSection, 180, "\"END\", \"BEGIN\" or \"INITIALIZATION\"") X(erIdent, 181, "identifier")          \
  X(erGoal, 182, "program, unit, library or package") X(erStringLiteral, 183, "string")                    \
  /* Nesting or trial work beyond the parser's bounds (see TOp4Parser); worded apart. */                 \
  X(erTooComplex, 184, "")

enum TSyntaxError : int32_t {
#define QUARNEL_SYNTAX_ERROR_ENUM(name, number, expected) name = number,
  QUARNEL_SYNTAX_ERRORS(QUARNEL_SYNTAX_ERROR_ENUM)
#undef QUARNEL_SYNTAX_ERROR_ENUM
};

// A syntax error worded as a compiler words it, from its number and the
// token found in its place (its kind and its text as written):
// "\";\" expected but \"<\" found", "type expected but end of file found".
std::string SyntaxErrorText(int32_t errNo, int32_t foundKind, std::string_view foundText);
