// Class, object, interface and dispinterface types parsed into a model: the
// class records with kind, ancestors and lines, and their fields, methods and
// properties with texts, checksums and lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelRows.h"

namespace {

TEST(GrammarClasses, RecordedTypesAndMembers) {
  // Method texts keep their closing ";" but property texts drop it. The property's second text
  // begins after its name, so "property Left" with no type has an empty one. The "// four" comment
  // after FItems belongs to neither text. The GUID line of an interface adds no member.
  // "DispInterface" is recorded as "dispinterface". The forward IFwd is recorded with the kind
  // "interface" and a single line.
  const TRecordsCase cases[] = {
      {"class members: fields, methods with directives, properties with specifiers",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  TBase = class;\n"
       "  TFoo = class(TBase, IFoo)\n"
       "    A, B: Integer;\n"
       "  private\n"
       "    FItems: array[0..3] of string; // four\n"
       "  Protected\n"
       "    procedure Paint; override;\n"
       "    Message: string;\n"
       "    class function Make: TFoo;\n"
       "    procedure WMPaint(var Msg: TMessage); message WM_PAINT;\n"
       "    procedure Run; virtual; abstract;\n"
       "  public\n"
       "    constructor Create(AOwner: TObject); reintroduce; overload;\n"
       "    destructor Destroy; override;\n"
       "    property Items[I: Integer]: TItem read GetItem; default;\n"
       "    property Left;\n"
       "  published\n"
       "    property Value: Integer index 1 read GetValue write SetValue stored IsStored default 0;\n"
       "    property Flag: Boolean read FFlag nodefault implements IA, IB dispid 7;\n"
       "    property Ro: Integer readonly;\n"
       "    property Wo: Integer writeonly;\n"
       "  end;\n"
       "  TBase =\n"
       "    class(TObject)\n"
       "    end;\n"
       "  TEmpty = class(TObject);\n"
       "  TMeta = class of TFoo;\n"
       "implementation\n"
       "end.",
       {Row("C", "TBase", "class(TObject)", "", 27, 28),
        Row("C", "TEmpty", "class(TObject)", "", 29, 29),
        Row("T", "TMeta", "class of TFoo", "class of TFoo", 30, 30),
        Row("C", "TFoo", "class(TBase,IFoo)", "", 5, 25),
        Row("F", "TFoo.A", "Integer", "Integer", 6, 6),
        Row("F", "TFoo.B", "Integer", "Integer", 6, 6),
        Row("F", "TFoo.FItems", "array[0..3] of string", "array [ 0 .. 3 ] of string", 8, 8),
        Row("F", "TFoo.Message", "string", "string", 11, 11),
        Row("M", "TFoo.Paint", "procedure Paint; override;", "procedure Paint ; override ;", 10, 10),
        Row("M", "TFoo.Make", "class function Make: TFoo;", "class function Make : TFoo ;", 12, 12),
        Row("M", "TFoo.WMPaint", "procedure WMPaint(var Msg: TMessage); message WM_PAINT;",
            "procedure WMPaint ( var Msg : TMessage ) ; message WM_PAINT ;", 13, 13),
        Row("M", "TFoo.Run", "procedure Run; virtual; abstract;", "procedure Run ; virtual ; abstract ;", 14, 14),
        Row("M", "TFoo.Create", "constructor Create(AOwner: TObject); reintroduce; overload;",
            "constructor Create ( AOwner : TObject ) ; reintroduce ; overload ;", 16, 16),
        Row("M", "TFoo.Destroy", "destructor Destroy; override;", "destructor Destroy ; override ;", 17, 17),
        Row("P", "TFoo.Items", "property Items[I: Integer]: TItem read GetItem; default",
            "[ I : Integer ] : TItem read GetItem ; default", 18, 18),
        Row("P", "TFoo.Left", "property Left", "", 19, 19),
        Row("P", "TFoo.Value",
            "property Value: Integer index 1 read GetValue write SetValue stored IsStored default 0",
            ": Integer index 1 read GetValue write SetValue stored IsStored default 0", 21, 21),
        Row("P", "TFoo.Flag", "property Flag: Boolean read FFlag nodefault implements IA, IB dispid 7",
            ": Boolean read FFlag nodefault implements IA , IB dispid 7", 22, 22),
        Row("P", "TFoo.Ro", "property Ro: Integer readonly", ": Integer readonly", 23, 23),
        Row("P", "TFoo.Wo", "property Wo: Integer writeonly", ": Integer writeonly", 24, 24)},
       {}},
      {"interfaces with GUID, forward interfaces, dispinterfaces, objects, resolution clauses",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  IFoo = interface(IUnknown)\n"
       "    ['{6A1F0C4E-2B3D-4E5F-8A9B-0C1D2E3F4A5B}']\n"
       "    procedure A;\n"
       "    function Get: Integer; stdcall;\n"
       "    property Count: Integer read Get;\n"
       "  end;\n"
       "  IFwd = interface;\n"
       "  IDisp = DispInterface\n"
       "    ['{00000000-0000-0000-0000-000000000001}']\n"
       "    function Name: WideString; dispid 1;\n"
       "  end;\n"
       "  TOld = object(Base.TBase)\n"
       "    X: Integer;\n"
       "    procedure P; virtual;\n"
       "    function Q(A: Integer): Boolean stdcall; far;\n"
       "  end;\n"
       "  TImpl = class(TInterfacedObject, IFoo)\n"
       "    procedure IFoo.A = DoA;\n"
       "    function Get: Integer;\n"
       "  end;\n"
       "implementation\n"
       "end.",
       {Row("C", "IFoo", "interface(IUnknown)", "", 4, 9),
        Row("M", "IFoo.A", "procedure A;", "procedure A ;", 6, 6),
        Row("M", "IFoo.Get", "function Get: Integer; stdcall;", "function Get : Integer ; stdcall ;", 7, 7),
        Row("P", "IFoo.Count", "property Count: Integer read Get", ": Integer read Get", 8, 8),
        Row("C", "IFwd", "interface", "", 10, 10),
        Row("C", "IDisp", "dispinterface", "", 11, 14),
        Row("M", "IDisp.Name", "function Name: WideString; dispid 1;", "function Name : WideString ; dispid 1 ;",
            13, 13),
        Row("C", "TOld", "object(Base.TBase)", "", 15, 19),
        Row("F", "TOld.X", "Integer", "Integer", 16, 16),
        Row("M", "TOld.P", "procedure P; virtual;", "procedure P ; virtual ;", 17, 17),
        Row("M", "TOld.Q", "function Q(A: Integer): Boolean stdcall; far;",
            "function Q ( A : Integer ) : Boolean stdcall ; far ;", 18, 18),
        Row("C", "TImpl", "class(TInterfacedObject,IFoo)", "", 20, 23),
        Row("M", "TImpl.IFoo", "procedure IFoo.A = DoA;", "procedure IFoo . A = DoA ;", 21, 21),
        Row("M", "TImpl.Get", "function Get: Integer;", "function Get : Integer ;", 22, 22)},
       {}},
      {"an object type with a constructor keeps the members before it and misses its END",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  TObj = object\n"
       "    X: Integer;\n"
       "    constructor Init;\n"
       "  end;\n"
       "implementation\n"
       "end.",
       {Row("C", "TObj", "object", "", 4, 5), Row("F", "TObj.X", "Integer", "Integer", 5, 5)},
       {kwEnd, erProcedureImpl}},
      {"fields, properties, forward and external routines and bodies end on their closing semicolon",
       "unit U;\n"
       "interface\n"
       "type\n"
       "  TFoo = class\n"
       "    FValue: Integer\n"
       "      ;\n"
       "    property Value: Integer read FValue\n"
       "      ;\n"
       "    procedure Run;\n"
       "      virtual\n"
       "      ;\n"
       "  end;\n"
       "implementation\n"
       "procedure P; forward\n"
       "  ;\n"
       "procedure E; external 'x.dll'\n"
       "  ;\n"
       "procedure P;\n"
       "begin end\n"
       ";\n"
       "end.",
       {Row("C", "TFoo", "class", "", 4, 12),
        Row("F", "TFoo.FValue", "Integer", "Integer", 5, 6),
        Row("P", "TFoo.Value", "property Value: Integer read FValue", ": Integer read FValue", 7, 8),
        Row("M", "TFoo.Run", "procedure Run; virtual ;", "procedure Run ; virtual ;", 9, 11),
        Row("R", "P", "procedure P;", "procedure P ;", 14, 15),
        Row("I", "P", "", "begin end", 18, 20),
        Row("R", "E", "procedure E;", "procedure E ;", 16, 17)},
       {}},
      {"a class type inside a routine of a unit is not recorded",
       "unit U;\n"
       "interface\n"
       "implementation\n"
       "procedure Q;\n"
       "type\n"
       "  TLocal = class(TObject)\n"
       "    F: Integer;\n"
       "  end;\n"
       "begin end;\n"
       "end.",
       {Row("R", "Q", "procedure Q;", "procedure Q ;", 4, 4),
        Row("I", "Q", "", "type TLocal = class ( TObject ) F : Integer ; end ; begin end", 4, 9)},
       {}},
  };
  // CheckRecords compares the model and the error numbers of one case with what the case expects.
  for (const TRecordsCase& c : cases) CheckRecords(c);
}

// A field with an initial value makes the class body fail. The class record and the members read
// before the failing field must still be there.
TEST(GrammarClasses, AClassWhoseBodyFailsKeepsWhatWasRecognised) {
  const TParsed parsed = ParseText(
      "unit U;\n"
      "interface\n"
      "type\n"
      "  TBad = class(TObject)\n"
      "    A: Integer;\n"
      "    B: Integer = 5;\n"
      "  end;\n"
      "implementation\n"
      "end.");
  // Only the presence of errors is checked here, not their number or kind.
  EXPECT_GT(parsed.Errors, 0);
  const TidClass* cls = FindId(parsed.Model->Classes, "TBad", -1);
  ASSERT_NE(cls, nullptr);
  // Kind is the bare word, without the ancestor list that the class rows of the first test show
  // after it.
  EXPECT_EQ(cls->Kind, "class");
  // Ancestors holds only the names inside the parentheses.
  EXPECT_EQ(cls->Ancestors, "TObject");
  EXPECT_EQ(cls->StartLine, 4);
  // A comes before the failing field, so it is still recorded. B is not checked.
  EXPECT_NE(FindId(cls->Fields, "A", -1), nullptr);
}

}  // namespace
