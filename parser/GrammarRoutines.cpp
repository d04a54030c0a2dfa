// Grammar: routine headings, the routine declarations of interface and
// implementation sections, forward and external routines, formal parameters
// and routine directives. Records interface headings, forward and external
// routines, and routine bodies with their headings.
#include "parser/Op4Parser.h"

// ---- Stubs: each consumes what the module skeleton needs until built ------

// InterfaceRoutine = ( FunctionHeading | ProcedureHeading ) ";" { Directive ";" }
// Records: AddRoutine. Error: 175.
void TOp4Parser::InterfaceRoutine() { SkipRoutineStub(false); }

// FunctionHeading = FUNCTION Ident [ FormalParams ] ":" ResultType { Directive }
// Hands back the name (the identifier's text).
void TOp4Parser::FunctionHeading(TTwin /*twin*/, std::string& /*name*/) {}

// ProcedureHeading = PROCEDURE Ident [ FormalParams ] { Directive }
// Hands back the name.
void TOp4Parser::ProcedureHeading(TTwin /*twin*/, std::string& /*name*/) {}

// ImplRoutineDecl = [ CLASS ] ( FunctionImpl | ProcedureImpl )
// Error: 170 (Plain 171).
void TOp4Parser::ImplRoutineDecl(TTwin /*twin*/) { SkipRoutineStub(true); }

// FunctionImpl = FUNCTION QualIdText [ FormalParams ] [ ":" ResultType ] ";" { Directive ";" }
//                ( FORWARD | ExternalClause | Block ) ";"
// (Plain: QualId in place of QualIdText). Records: AddRoutine or
// AddImplementation. Error: 139 (Plain 142).
void TOp4Parser::FunctionImpl(TTwin /*twin*/) {}

// ProcedureImpl = ( PROCEDURE | CONSTRUCTOR | DESTRUCTOR ) QualIdText [ FormalParams ] ";"
//                 { Directive ";" } ( FORWARD | ExternalClause | Block ) ";"
// Records: AddRoutine or AddImplementation. Errors: 140 keyword, 141 no
// ending (Plain 143, 144).
void TOp4Parser::ProcedureImpl(TTwin /*twin*/) {}

// ExternalClause = EXTERNAL [ Expr [ NAME Expr ] ]
void TOp4Parser::ExternalClause() {}

// FormalParams = "(" FormalParam { ";" FormalParam } ")"
void TOp4Parser::FormalParams() {}

// FormalParam = [ IN | CONST | VAR | OUT ] ParamGroup
void TOp4Parser::FormalParam() {}

// ParamGroup = Ident { "," Ident } [ ":" ParamType ]
void TOp4Parser::ParamGroup() {}

// ParamType = ARRAY OF ( CONST | TypeId ) | Type [ "=" Expr ]
// Trial point 42. Errors: 136 tried, 137 for real, 138 no type start.
void TOp4Parser::ParamType() {}

// ResultType = TypeId
void TOp4Parser::ResultType() {}

// Directive = CallingConvention | MethodDirective | NearFarExportDirective
//           | DISPID Expr | ABSTRACT
// Error: 174.
void TOp4Parser::Directive() {}

// CallingConvention = CDECL | REGISTER | PASCAL | SAFECALL | STDCALL | ASSEMBLER
// Error: 150.
void TOp4Parser::CallingConvention() {}

// MethodDirective = VIRTUAL [ Expr ] | DYNAMIC | MESSAGE Expr | OVERRIDE | OVERLOAD | REINTRODUCE
// Trial point 41. Error: 135.
void TOp4Parser::MethodDirective() {}

// NearFarExportDirective = NEAR | FAR | EXPORT
// Error: 134.
void TOp4Parser::NearFarExportDirective() {}
