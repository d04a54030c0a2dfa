// Grammar: types and the values of typed constants. These productions record
// nothing; they consume exactly the tokens of a type or value, so that the
// declaration around them takes a text and a checksum that end with it.
#include "parser/Op4Parser.h"

// ---- Stubs: not built yet, they consume nothing. The TNesting guards stay:
// every recursion of the type grammar passes through Type, RecordFieldList
// or TypedConst. ------------------------------------------------------------

// Type = SimpleType | StringType | StructType | PointerType | ProcedureType | ClassRefType
// Trial points 169-173 (FILE and the string words). Error: 166.
void TOp4Parser::Type() { const TNesting nesting(*this); }

// SimpleType = OrdinalType | QualTypeId
// Trial points 132-165 by identifier-like token. Error: 160.
void TOp4Parser::SimpleType() {}

// OrdinalType = SubrangeType | EnumeratedType
// Trial point 120 on "(". Error: 153.
void TOp4Parser::OrdinalType() {}

// SubrangeType = Expr ".." Expr
void TOp4Parser::SubrangeType() {}

// EnumeratedType = "(" IdentList ")"
void TOp4Parser::EnumeratedType() {}

// TypeId = QualTypeId | FILE | StringType
// Error: 156.
void TOp4Parser::TypeId() {}

// QualTypeId = Ident [ "." Ident ]
void TOp4Parser::QualTypeId() {}

// StringType = SHORTSTRING | ANSISTRING | WIDESTRING | STRING [ "[" Expr "]" ]
// Error: 158.
void TOp4Parser::StringType() {}

// PointerType = "^" TypeId
void TOp4Parser::PointerType() {}

// ClassRefType = CLASS OF QualTypeId
void TOp4Parser::ClassRefType() {}

// ProcedureType = ( ProcTypeFunctionHeading | ProcTypeProcedureHeading ) [ OF OBJECT ]
//                 [ CallingConvention ] { ";" CallingConvention }
// Trial point 131. Error: 157.
void TOp4Parser::ProcedureType() {}

// ProcTypeFunctionHeading = FUNCTION [ FormalParams ] ":" ResultType
void TOp4Parser::ProcTypeFunctionHeading() {}

// ProcTypeProcedureHeading = PROCEDURE [ FormalParams ]
void TOp4Parser::ProcTypeProcedureHeading() {}

// StructType = [ PACKED ] ( ArrayType | SetType | FileType | RecordType )
// Error: 159.
void TOp4Parser::StructType() {}

// ArrayType = ARRAY [ "[" IndexType { "," IndexType } "]" ] OF Type
void TOp4Parser::ArrayType() {}

// IndexType = SubrangeType | TypeId
// Trial points 47-85 by kIndexTypeTrialTokens. Error: 151.
void TOp4Parser::IndexType() {}

// SetType = SET OF ( OrdinalType | Ident )
// Trial points 86-119 by identifier-like token. Error: 152.
void TOp4Parser::SetType() {}

// FileType = FILE [ OF Type ]
void TOp4Parser::FileType() {}

// RecordType = RECORD RecordFieldList END
void TOp4Parser::RecordType() {}

// RecordFieldList = [ RecordFieldDecl { ";" RecordFieldDecl } ] [ [ ";" ] VariantSection ] [ ";" ]
// Trial points 45 (repetition) and 46 (variant part).
void TOp4Parser::RecordFieldList() { const TNesting nesting(*this); }

// RecordFieldDecl = IdentList ":" Type
void TOp4Parser::RecordFieldDecl() {}

// VariantSection = [ ";" ] CASE { any token but OF } OF RecordVariant { ";" RecordVariant }
// Trial point 44.
void TOp4Parser::VariantSection() {}

// RecordVariant = Expr { "," Expr } ":" "(" [ RecordFieldList ] ")"
// Trial point 43.
void TOp4Parser::RecordVariant() {}

// TypedConst = Expr | ArrayConst | RecordConst
// Trial point 168 on "(". Error: 165.
void TOp4Parser::TypedConst() { const TNesting nesting(*this); }

// ArrayConst = "(" TypedConst { "," TypedConst } ")"
void TOp4Parser::ArrayConst() {}

// RecordConst = "(" RecordFieldConst { ";" RecordFieldConst } ")"
void TOp4Parser::RecordConst() {}

// RecordFieldConst = Ident ":" TypedConst
void TOp4Parser::RecordFieldConst() {}
