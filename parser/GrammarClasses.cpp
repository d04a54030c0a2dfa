// Grammar: class, object, interface and dispinterface types with their
// heritage and members. Records each such type with its fields, methods and
// properties under the visibility in force, and the type's end line.
#include "parser/Op4Parser.h"

// Visibility = PUBLIC | PROTECTED | PRIVATE | PUBLISHED | AUTOMATED
void TOp4Parser::Visibility() {
  if (kVisibilityWords.Contains(Sym)) GetSym();
  else SynError(erVisibility);
}

// ---- Stubs: not built yet, they consume nothing ---------------------------

// ClassLikeType = InterfaceTypeDecl | ClassTypeDecl | ObjectTypeDecl
// Error: 161 (Plain 162).
void TOp4Parser::ClassLikeType(TTwin /*twin*/, const std::string& /*name*/) {}

// ClassTypeDecl = CLASS [ ClassHeritage ] [ { visibility word | ClassMember } END ]
// Records: AddClass, members, end line. Trial points 126-130 (Plain 121-125).
void TOp4Parser::ClassTypeDecl(TTwin /*twin*/, const std::string& /*name*/) {}

// ClassHeritage = "(" IdentListText ")"      (Plain: IdentList)
void TOp4Parser::ClassHeritage(TTwin /*twin*/, std::string& /*ancestors*/) {}

// ClassMember = ClassFieldDecl | MethodDecl | PropertyDecl
// Error: 129 (Plain 130).
void TOp4Parser::ClassMember(TTwin /*twin*/, TidClass* /*cls*/, const std::string& /*visibility*/) {}

// ClassFieldDecl = IdentListArray ":" Type ";"      (Plain: IdentList)
// Records: AddFields.
void TOp4Parser::ClassFieldDecl(TTwin /*twin*/, TidClass* /*cls*/, const std::string& /*visibility*/) {}

// MethodDecl = MethodHeading ";" { Directive ";" }
// Records: AddMethod. Trial point 36 (Plain 38).
void TOp4Parser::MethodDecl(TTwin /*twin*/, TidClass* /*cls*/, const std::string& /*visibility*/) {}

// MethodHeading = [ CLASS ] ( MethodFunctionHeading | MethodProcedureHeading )
//               | ConstructorHeading | DestructorHeading
// Errors: 121 after CLASS, 122 (Plain 125, 126).
void TOp4Parser::MethodHeading(TTwin /*twin*/, std::string& /*name*/) {}

// MethodFunctionHeading = FUNCTION Ident ( MethodResolution | [ FormalParams ] [ ":" ResultType ] )
// Error: 123 (Plain 127).
void TOp4Parser::MethodFunctionHeading(TTwin /*twin*/, std::string& /*name*/) {}

// MethodProcedureHeading = PROCEDURE Ident ( MethodResolution | [ FormalParams ] )
// Error: 124 (Plain 128).
void TOp4Parser::MethodProcedureHeading(TTwin /*twin*/, std::string& /*name*/) {}

// ConstructorHeading = CONSTRUCTOR Ident [ FormalParams ]
void TOp4Parser::ConstructorHeading(TTwin /*twin*/, std::string& /*name*/) {}

// DestructorHeading = DESTRUCTOR Ident [ FormalParams ]
void TOp4Parser::DestructorHeading(TTwin /*twin*/, std::string& /*name*/) {}

// MethodResolution = "." Ident "=" Ident
void TOp4Parser::MethodResolution() {}

// PropertyDecl = PROPERTY Ident [ PropertyInterface ] PropertySpecifiers ";"
// Records: AddProperty. Trial point 35 (Plain 37).
void TOp4Parser::PropertyDecl(TTwin /*twin*/, TidClass* /*cls*/, const std::string& /*visibility*/) {}

// PropertyInterface = [ PropertyParams ] [ ":" TypeId ]
void TOp4Parser::PropertyInterface() {}

// PropertyParams = "[" FormalParam { ";" FormalParam } "]"
void TOp4Parser::PropertyParams() {}

// PropertySpecifiers = [ INDEX Expr ] [ READ QualId ] [ READONLY ] [ WRITE QualId ] [ WRITEONLY ]
//                      [ STORED Expr ] [ DEFAULT Expr | NODEFAULT ]
//                      [ IMPLEMENTS QualId { "," QualId } ] [ DISPID Expr ] [ ";" DEFAULT ]
// Trial point 34.
void TOp4Parser::PropertySpecifiers() {}

// InterfaceTypeDecl = ( INTERFACE | DISPINTERFACE )
//                     [ [ "(" IdentListText ")" ] [ "[" Expr "]" ] { MethodDecl | PropertyDecl } END ]
// Records: AddClass, members, end line. Error: 155 (Plain 154).
void TOp4Parser::InterfaceTypeDecl(TTwin /*twin*/, const std::string& /*name*/) {}

// ObjectTypeDecl = OBJECT [ ObjectHeritage ] { ClassFieldDecl | ObjectMethodDecl } END
// Records: AddClass, members, end line.
void TOp4Parser::ObjectTypeDecl(TTwin /*twin*/, const std::string& /*name*/) {}

// ObjectHeritage = "(" QualIdText ")"      (Plain: QualId)
void TOp4Parser::ObjectHeritage(TTwin /*twin*/, std::string& /*ancestors*/) {}

// ObjectMethodDecl = ObjectMethodHeading ";" { Directive ";" }
// Records: AddMethod. Trial point 39 (Plain 40).
void TOp4Parser::ObjectMethodDecl(TTwin /*twin*/, TidClass* /*cls*/, const std::string& /*visibility*/) {}

// ObjectMethodHeading = FunctionHeading | ProcedureHeading
// Error: 132 (Plain 133).
void TOp4Parser::ObjectMethodHeading(TTwin /*twin*/, std::string& /*name*/) {}
