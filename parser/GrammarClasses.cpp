// Grammar: class, object, interface and dispinterface types with their
// heritage and members. Records each such type with its fields, methods and
// properties under the visibility in force, and the type's end line.
#include "parser/Op4Parser.h"

#include "base/AsciiCase.h"

namespace {

const std::string kPublic = "public";

using THeading = void (TOp4Parser::*)(TTwin, std::string&);

// Heading ";" { Directive ";" }: a method of a class, interface or object
// type. Each directive pass is tried first: a directive word that does not
// parse as a directive with its ";" is left as the start of the next member
// (a field named Message, say). The text and the checksum run from CLASS or
// the keyword through the last ";".
void MethodWithDirectives(TOp4Parser& p, TTwin twin, TRecordedClass* cls, const std::string& visibility,
                          THeading heading, int32_t trial) {
  const TOp4Parser::TMark start = p.Mark();
  std::string name;
  (p.*heading)(twin, name);
  p.Expect(tkSemicolon);
  p.TryRepetition(
      trial, TOp4Parser::TWinner::Keep, [&] { return InSymSet(ssDirective, p.Sym); },
      [&] {
        p.Directive();
        p.Expect(tkSemicolon);
      });
  if (p.Recording(twin))
    p.Sink->AddMethod(cls, visibility, name, p.TextSince(start), p.CrcSince(start), start.Line,
                        p.T.Line);
}

}  // namespace

// ClassLikeType = InterfaceTypeDecl | ClassTypeDecl | ObjectTypeDecl
void TOp4Parser::ClassLikeType(TTwin twin, const std::string& name) {
  switch (Sym) {
    case kwInterface:
    case kwDispinterface: InterfaceTypeDecl(twin, name); break;
    case kwClass: ClassTypeDecl(twin, name); break;
    case kwObject: ObjectTypeDecl(twin, name); break;
    default: SynError(ForTwin(twin, erClassLikeType, erClassLikeTypePlain));
  }
}

// ClassTypeDecl = CLASS [ ClassHeritage ] [ { visibility word | ClassMember } END ]
// The record exists before any member is parsed, so a class whose body
// fails keeps what came before. A visibility word is tried as a section
// start first, so it is never taken as a member's name.
void TOp4Parser::ClassTypeDecl(TTwin twin, const std::string& name) {
  const int32_t startLine = La.Line;
  std::string ancestors;
  Expect(kwClass);
  if (Sym == tkLParen) ClassHeritage(twin, ancestors);
  TRecordedClass* const cls = Recording(twin) ? Sink->AddClass("class", name, ancestors, startLine) : nullptr;
  std::string visibility = kPublic;
  if (!InSymSet(ssClassBody, Sym)) {  // "class;" and "class(TBase);" have no body
    if (cls) Sink->EndClass(cls, T.Line);
    return;
  }
  const int32_t firstTrial = ForTwin(twin, tpClassTypeDecl, tpClassTypeDeclPlain);
  while (InSymSet(ssClassMember, Sym)) {
    if (!kVisibilityWords.Contains(Sym)) {
      ClassMember(twin, cls, visibility);
      continue;
    }
    TryAlternatives(
        TrialForToken(firstTrial, kVisibilityWords, Sym), TWinner::Reparse,
        [&] {
          Visibility();
          if (Recording(twin)) visibility = TokenText();
        },
        [&] { ClassMember(twin, cls, visibility); });
  }
  Expect(kwEnd);
  if (cls) Sink->EndClass(cls, T.Line);
}

// ClassHeritage = "(" IdentListText ")"      (Plain: IdentList)
void TOp4Parser::ClassHeritage(TTwin twin, std::string& ancestors) {
  Expect(tkLParen);
  if (twin == TTwin::Record) IdentListText(ancestors);
  else IdentList();
  Expect(tkRParen);
}

// Visibility = PUBLIC | PROTECTED | PRIVATE | PUBLISHED | AUTOMATED
void TOp4Parser::Visibility() {
  if (kVisibilityWords.Contains(Sym)) GetSym();
  else SynError(erVisibility);
}

// ClassMember = ClassFieldDecl | MethodDecl | PropertyDecl
void TOp4Parser::ClassMember(TTwin twin, TRecordedClass* cls, const std::string& visibility) {
  switch (Sym) {
    case kwClass:
    case kwFunction:
    case kwProcedure:
    case kwConstructor:
    case kwDestructor: MethodDecl(twin, cls, visibility); break;
    case kwProperty: PropertyDecl(twin, cls, visibility); break;
    default:
      if (InSymSet(ssIdentLike, Sym)) ClassFieldDecl(twin, cls, visibility);
      else SynError(ForTwin(twin, erClassMember, erClassMemberPlain));
  }
}

// ClassFieldDecl = IdentListArray ":" Type ";"      (Plain: IdentList)
// The text and the checksum are those of the type; the end line is that of
// the token after it.
void TOp4Parser::ClassFieldDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility) {
  const int32_t startLine = La.Line;
  TStrA names;
  if (twin == TTwin::Record) IdentListArray(names);
  else IdentList();
  Expect(tkColon);
  const TMark type = Mark();
  Type();
  if (Recording(twin))
    Sink->AddFields(cls, names, visibility, TextSince(type), CrcSince(type), startLine, La.Line);
  Expect(tkSemicolon);
}

// MethodDecl = MethodHeading ";" { Directive ";" }
void TOp4Parser::MethodDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility) {
  MethodWithDirectives(*this, twin, cls, visibility, &TOp4Parser::MethodHeading,
                       ForTwin(twin, tpMethodDecl, tpMethodDeclPlain));
}

// MethodHeading = [ CLASS ] ( MethodFunctionHeading | MethodProcedureHeading )
//               | ConstructorHeading | DestructorHeading
void TOp4Parser::MethodHeading(TTwin twin, std::string& name) {
  switch (Sym) {
    case kwClass:
      GetSym();
      if (Sym == kwFunction) MethodFunctionHeading(twin, name);
      else if (Sym == kwProcedure) MethodProcedureHeading(twin, name);
      else SynError(ForTwin(twin, erMethodHeadingAfterClass, erMethodHeadingPlainAfterClass));
      break;
    case kwFunction: MethodFunctionHeading(twin, name); break;
    case kwProcedure: MethodProcedureHeading(twin, name); break;
    case kwConstructor: ConstructorHeading(twin, name); break;
    case kwDestructor: DestructorHeading(twin, name); break;
    default: SynError(ForTwin(twin, erMethodHeading, erMethodHeadingPlain));
  }
}

// MethodFunctionHeading = FUNCTION Ident ( MethodResolution | [ FormalParams ] [ ":" ResultType ] )
// The name of a resolution clause is the interface's, before the ".".
void TOp4Parser::MethodFunctionHeading(TTwin twin, std::string& name) {
  Expect(kwFunction);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkPeriod) {
    MethodResolution();
  } else if (Sym == tkLParen || Sym == tkSemicolon || Sym == tkColon) {
    if (Sym == tkLParen) FormalParams();
    if (Sym == tkColon) {
      GetSym();
      ResultType();
    }
  } else {
    SynError(ForTwin(twin, erMethodFunctionHeading, erMethodFunctionHeadingPlain));
  }
}

// MethodProcedureHeading = PROCEDURE Ident ( MethodResolution | [ FormalParams ] )
void TOp4Parser::MethodProcedureHeading(TTwin twin, std::string& name) {
  Expect(kwProcedure);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkPeriod) MethodResolution();
  else if (Sym == tkLParen) FormalParams();
  else if (Sym != tkSemicolon)
    SynError(ForTwin(twin, erMethodProcedureHeading, erMethodProcedureHeadingPlain));
}

// ConstructorHeading = CONSTRUCTOR Ident [ FormalParams ]
void TOp4Parser::ConstructorHeading(TTwin twin, std::string& name) {
  Expect(kwConstructor);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkLParen) FormalParams();
}

// DestructorHeading = DESTRUCTOR Ident [ FormalParams ]
void TOp4Parser::DestructorHeading(TTwin twin, std::string& name) {
  Expect(kwDestructor);
  Ident();
  if (Recording(twin)) name = TokenText();
  if (Sym == tkLParen) FormalParams();
}

// MethodResolution = "." Ident "=" Ident
void TOp4Parser::MethodResolution() {
  Expect(tkPeriod);
  Ident();
  Expect(tkEqual);
  Ident();
}

// PropertyDecl = PROPERTY Ident [ PropertyInterface ] PropertySpecifiers ";"
// The text runs from PROPERTY through the specifiers, the checksum from the
// token after the name; the closing ";" belongs to neither.
void TOp4Parser::PropertyDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility) {
  const TMark start = Mark();
  Expect(kwProperty);
  Ident();
  std::string name;
  if (Recording(twin)) name = TokenText();
  const TChecksumPoint specifiers = ChecksumPoint();
  if (InSymSet(ssPropertySpecifier, Sym)) {
    // Both alternatives are tried with the closing ";" and parsed for real
    // without it.
    const int32_t depth = TrialDepth;
    const auto closingWhenTried = [&] {
      if (TrialDepth > depth) Expect(tkSemicolon);
    };
    TryAlternatives(
        ForTwin(twin, tpPropertyDecl, tpPropertyDeclPlain), TWinner::Reparse,
        [&] {
          PropertyInterface();
          PropertySpecifiers();
          closingWhenTried();
        },
        [&] {
          PropertySpecifiers();
          closingWhenTried();
        });
  } else {
    if (Sym == tkLBrack || Sym == tkColon) PropertyInterface();
    PropertySpecifiers();
  }
  if (Recording(twin))
    Sink->AddProperty(cls, visibility, name, TextSince(start), CrcSince(specifiers), start.Line,
                        La.Line);
  Expect(tkSemicolon);
}

// PropertyInterface = [ PropertyParams ] [ ":" TypeId ]
void TOp4Parser::PropertyInterface() {
  if (Sym == tkLBrack) PropertyParams();
  if (Sym == tkColon) {
    GetSym();
    TypeId();
  }
}

// PropertyParams = "[" FormalParam { ";" FormalParam } "]"
void TOp4Parser::PropertyParams() {
  Expect(tkLBrack);
  FormalParam();
  while (Sym == tkSemicolon) {
    GetSym();
    FormalParam();
  }
  Expect(tkRBrack);
}

// PropertySpecifiers = [ INDEX Expr ] [ READ QualId ] [ READONLY ] [ WRITE QualId ] [ WRITEONLY ]
//                      [ STORED Expr ] [ DEFAULT Expr | NODEFAULT ]
//                      [ IMPLEMENTS QualId { "," QualId } ] [ DISPID Expr ] [ ";" DEFAULT ]
// Each clause only in this order. The "; default" of a default array
// property is taken when it parses (trial point 34).
void TOp4Parser::PropertySpecifiers() {
  if (Sym == kwIndex) {
    GetSym();
    Expr();
  }
  if (Sym == kwRead) {
    GetSym();
    QualId();
  }
  if (Sym == kwReadonly) GetSym();
  if (Sym == kwWrite) {
    GetSym();
    QualId();
  }
  if (Sym == kwWriteonly) GetSym();
  if (Sym == kwStored) {
    GetSym();
    Expr();
  }
  if (Sym == kwDefault) {
    GetSym();
    Expr();
  } else if (Sym == kwNodefault) {
    GetSym();
  }
  if (Sym == kwImplements) {
    GetSym();
    QualId();
    while (Sym == tkComma) {
      GetSym();
      QualId();
    }
  }
  if (Sym == kwDispid) {
    GetSym();
    Expr();
  }
  if (Sym == tkSemicolon)
    TryOption(tpPropertySpecifiers, TWinner::Keep, [&] {
      GetSym();
      Expect(kwDefault);
    });
}

// InterfaceTypeDecl = ( INTERFACE | DISPINTERFACE )
//                     [ [ "(" IdentListText ")" ] [ "[" Expr "]" ] { MethodDecl | PropertyDecl } END ]
// (Plain: IdentList.) The kind is the keyword in lower case; a forward
// declaration ("interface;") is recorded too, without ancestors. The
// identifier in brackets is not recorded.
void TOp4Parser::InterfaceTypeDecl(TTwin twin, const std::string& name) {
  const int32_t startLine = La.Line;
  std::string kind;
  std::string ancestors;
  TRecordedClass* cls = nullptr;
  if (Sym == kwInterface || Sym == kwDispinterface) {
    GetSym();
    if (Recording(twin)) kind = ascii::Lower(TokenText());
  } else {
    SynError(ForTwin(twin, erInterfaceTypeDecl, erInterfaceTypeDeclPlain));
  }
  if (InSymSet(ssInterfaceRest, Sym)) {
    if (Sym == tkLParen) {
      GetSym();
      if (twin == TTwin::Record) IdentListText(ancestors);
      else IdentList();
      Expect(tkRParen);
    }
    if (Sym == tkLBrack) {
      GetSym();
      Expr();
      Expect(tkRBrack);
    }
    if (Recording(twin)) cls = Sink->AddClass(kind, name, ancestors, startLine);
    while (InSymSet(ssInterfaceMember, Sym)) {
      if (Sym == kwProperty) PropertyDecl(twin, cls, kPublic);
      else MethodDecl(twin, cls, kPublic);
    }
    Expect(kwEnd);
  } else if (Recording(twin)) {
    cls = Sink->AddClass(kind, name, ancestors, startLine);
  }
  if (cls) Sink->EndClass(cls, T.Line);
}

// ObjectTypeDecl = OBJECT [ ObjectHeritage ] { ClassFieldDecl | ObjectMethodDecl } END
// Every member is public; an object type has no bodiless form, and no
// visibility sections, constructors, destructors or properties.
void TOp4Parser::ObjectTypeDecl(TTwin twin, const std::string& name) {
  const int32_t startLine = La.Line;
  std::string ancestors;
  Expect(kwObject);
  if (Sym == tkLParen) ObjectHeritage(twin, ancestors);
  TRecordedClass* const cls = Recording(twin) ? Sink->AddClass("object", name, ancestors, startLine) : nullptr;
  while (InSymSet(ssObjectMember, Sym)) {
    if (Sym == kwFunction || Sym == kwProcedure) ObjectMethodDecl(twin, cls, kPublic);
    else ClassFieldDecl(twin, cls, kPublic);
  }
  Expect(kwEnd);
  if (cls) Sink->EndClass(cls, T.Line);
}

// ObjectHeritage = "(" QualIdText ")"      (Plain: QualId)
void TOp4Parser::ObjectHeritage(TTwin twin, std::string& ancestors) {
  Expect(tkLParen);
  bool qualified = false;
  if (twin == TTwin::Record) QualIdText(ancestors, qualified);
  else QualId();
  Expect(tkRParen);
}

// ObjectMethodDecl = ObjectMethodHeading ";" { Directive ";" }
void TOp4Parser::ObjectMethodDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility) {
  MethodWithDirectives(*this, twin, cls, visibility, &TOp4Parser::ObjectMethodHeading,
                       ForTwin(twin, tpObjectMethodDecl, tpObjectMethodDeclPlain));
}

// ObjectMethodHeading = FunctionHeading | ProcedureHeading
void TOp4Parser::ObjectMethodHeading(TTwin twin, std::string& name) {
  if (Sym == kwFunction) FunctionHeading(twin, name);
  else if (Sym == kwProcedure) ProcedureHeading(twin, name);
  else SynError(ForTwin(twin, erObjectMethodHeading, erObjectMethodHeadingPlain));
}
