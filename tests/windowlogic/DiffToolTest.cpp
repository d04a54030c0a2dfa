// The difference tree for small models built through the add operations,
// written out one node a line with the lines of the records it points to.
#include "windowlogic/DiffTool.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/Exceptions.h"

namespace {

using Lines = std::vector<std::string>;
using Fill = std::function<void(TPasSrc&)>;

// A record's line span on one side, such as " old:20-25", or nothing when the node has no record
// on that side. An absent initialization record shows as "-1--1".
std::string Range(const char* side, const TidName* id) {
  if (!id) return "";
  return std::string(" ") + side + ":" + std::to_string(id->StartLine) + "-" + std::to_string(id->EndLine);
}

void Render(const TQuarnelList& list, const std::string& indent, Lines& out) {
  // The table is indexed by the integer value of TDiffKind, so its order must follow the enum. The
  // expected trees show a group as G, a deleted node as -, an added one as + and a changed one as
  // *.
  static const char kSigns[] = {'G', '?', '-', '+', '*'};
  for (int i = 0; i < list.Count(); ++i) {
    const TQuarnelItem* item = list.GetItem(i);
    out.push_back(indent + kSigns[static_cast<int>(item->Kind)] + " " + item->Caption +
                  Range("old", item->OldId) + Range("new", item->NewId));
    // Children follow their parent, indented two more spaces per level.
    Render(item->Items, indent + "  ", out);
  }
}

// The fill functions may add declarations in any order, because both models are sorted before the
// tree is built from them.
Lines Tree(const Fill& fillOld, const Fill& fillNew) {
  TPasSrc oldSrc, newSrc;
  fillOld(oldSrc);
  fillNew(newSrc);
  oldSrc.Sort();
  newSrc.Sort();
  const TQuarnel tree(oldSrc, newSrc);
  Lines out;
  Render(tree.Items, "", out);
  return out;
}

void ClassWithMembers(TPasSrc& s, int line, const char* ancestors) {
  TidClass* c = s.AddClass("class", "TShape", ancestors, line);
  s.AddFields(c, {"FWidth"}, "private", "Integer", 20, line + 1, line + 1);
  s.AddMethod(c, "public", "Draw", "procedure Draw;", 30, line + 2, line + 2);
  s.AddProperty(c, "public", "Width", "Width: Integer read FWidth", 40, line + 3, line + 3);
  // Heading checksum 30 matches the method's declaration, and 300 is the body's. Changing only 300
  // marks Draw changed with the body's lines.
  s.AddImplementation("TShape.Draw", true, "procedure TShape.Draw;", 30, 300, line + 10, line + 10, line + 12);
  c->EndLine = line + 4;
}

void Routine(TPasSrc& s, int headCrc, int bodyCrc, int line) {
  s.AddRoutine("Run", "procedure Run;", headCrc, line, line);
  if (bodyCrc) s.AddImplementation("Run", false, "procedure Run;", headCrc, bodyCrc, line + 10, line + 10, line + 15);
}

// A routine whose heading alone or body alone changed is one node. When its heading is unchanged
// that node carries the body's lines, as in "old:20-25". When both changed, the body becomes an
// implementation child. Ancestors that differ only in letter case give no change.
TEST(DiffToolTest, Trees) {
  struct Case {
    const char* name;
    Fill fillOld;
    Fill fillNew;
    Lines tree;
  };
  // A routine whose heading checksum differs is shown with the heading's lines, and any body
  // change appears as its child.
  const Case cases[] = {
      {"same text", [](TPasSrc& s) { ClassWithMembers(s, 3, "TObject"); Routine(s, 5, 6, 30); },
       [](TPasSrc& s) { ClassWithMembers(s, 3, "TObject"); Routine(s, 5, 6, 30); }, {}},
      {"unchanged class moved to other lines",
       [](TPasSrc& s) { ClassWithMembers(s, 3, "TObject"); },
       [](TPasSrc& s) { ClassWithMembers(s, 40, "tobject"); }, {}},
      {"ancestors alone changed",
       [](TPasSrc& s) { ClassWithMembers(s, 3, "TObject"); },
       [](TPasSrc& s) { ClassWithMembers(s, 3, "TPersistent"); },
       {"G Class/Interface", "  * TShape old:3-7 new:3-7", "    * Inherited old:3-7 new:3-7"}},
      {"body alone changed", [](TPasSrc& s) { Routine(s, 5, 6, 10); },
       [](TPasSrc& s) { Routine(s, 5, 7, 12); },
       {"G Procedure/Function", "  * Run old:20-25 new:22-27"}},
      {"heading and body changed", [](TPasSrc& s) { Routine(s, 5, 6, 10); },
       [](TPasSrc& s) { Routine(s, 8, 7, 12); },
       {"G Procedure/Function", "  * Run old:10-10 new:12-12", "    * implementation old:20-25 new:22-27"}},
      {"heading alone changed", [](TPasSrc& s) { Routine(s, 5, 6, 10); },
       [](TPasSrc& s) { Routine(s, 8, 6, 12); },
       {"G Procedure/Function", "  * Run old:10-10 new:12-12"}},
      {"heading changed, body dropped", [](TPasSrc& s) { Routine(s, 5, 6, 10); },
       [](TPasSrc& s) { Routine(s, 8, 0, 12); },
       {"G Procedure/Function", "  * Run old:10-10 new:12-12", "    - implementation old:20-25"}},
      {"same heading, body only in the old file", [](TPasSrc& s) { Routine(s, 5, 6, 10); },
       [](TPasSrc& s) { Routine(s, 5, 0, 12); },
       {"G Procedure/Function", "  - Run old:20-25"}},
      {"same heading, body only in the new file", [](TPasSrc& s) { Routine(s, 5, 0, 10); },
       [](TPasSrc& s) { Routine(s, 5, 6, 12); },
       {"G Procedure/Function", "  + Run new:22-27"}},
      {"deleted routine with a body", [](TPasSrc& s) { Routine(s, 5, 6, 10); }, [](TPasSrc&) {},
       {"G Procedure/Function", "  - Run old:10-10", "    - implementation old:20-25"}},
      {"added routine without a body", [](TPasSrc&) {}, [](TPasSrc& s) { Routine(s, 5, 0, 10); },
       {"G Procedure/Function", "  + Run new:10-10"}},
      {"initialization only in the new file", [](TPasSrc&) {},
       [](TPasSrc& s) { s.Initialization = TidName("", 50, 52, 77); },
       {"+ Initialization old:-1--1 new:50-52"}},
      {"initialization and finalization",
       [](TPasSrc& s) { s.Initialization = TidName("", 50, 52, 77); s.Finalization = TidName("", 53, 55, 78); },
       [](TPasSrc& s) { s.Initialization = TidName("", 60, 62, 79); },
       {"* Initialization old:50-52 new:60-62", "- Finalization old:53-55 new:-1--1"}},
      {"texts that differ where no declaration shows it", [](TPasSrc& s) { s.Crc = 1; },
       [](TPasSrc& s) { s.Crc = 2; }, {"* Source change (unknown) old:0-0 new:0-0"}},
      {"every group in its order",
       [](TPasSrc& s) {
         // Max differs only in the value 700 against 701, so it is listed as changed. Count and
         // Ready are equal on both sides and produce no node.
         s.AddConst("Max", "", 70, 700, 9, 9);
         s.AddVars({"Count", "Ready"}, "Integer", 60, 0, 8, 8);
         Routine(s, 5, 6, 10);
         s.AddType("TGone", "Integer", 11, 4, 4);
         s.AddType("TColor", "(Red)", 10, 3, 3);
         ClassWithMembers(s, 30, "TObject");
         // IOld exists only in the old model, so it appears as deleted with the span 40-41 set
         // here.
         s.AddClass("interface", "IOld", "", 40)->EndLine = 41;
       },
       [](TPasSrc& s) {
         s.AddConst("Max", "", 70, 701, 9, 9);
         s.AddVars({"Count", "Ready"}, "Integer", 60, 0, 8, 8);
         s.AddVars({"Added"}, "Byte", 61, 0, 7, 7);
         s.AddType("TColor", "(Red, Blue)", 12, 3, 3);
         s.AddType("TNew", "Byte", 13, 5, 5);
         // The new TShape keeps Draw's heading but changes FWidth's type and checksum. It adds
         // FHeight, drops the Width property and gives Draw body checksum 301.
         TidClass* c = s.AddClass("class", "TShape", "TObject", 30);
         s.AddFields(c, {"FWidth"}, "private", "Int64", 21, 31, 31);
         s.AddFields(c, {"FHeight"}, "private", "Integer", 20, 32, 32);
         s.AddMethod(c, "public", "Draw", "procedure Draw;", 30, 33, 33);
         s.AddImplementation("TShape.Draw", true, "procedure TShape.Draw;", 30, 301, 40, 40, 42);
         c->EndLine = 34;
       },
       {"G Type", "  - TGone old:4-4", "  * TColor old:3-3 new:3-3", "  + TNew new:5-5",
        "G Class/Interface", "  - IOld old:40-41", "  * TShape old:30-34 new:30-34",
        "    G Field", "      * FWidth old:31-31 new:31-31", "      + FHeight new:32-32",
        "    G Method", "      * Draw old:40-42 new:40-42",
        "    G Property", "      - Width old:33-33",
        "G Procedure/Function", "  - Run old:10-10", "    - implementation old:20-25",
        "G Variable", "  + Added new:7-7",
        "G Constant", "  * Max old:9-9 new:9-9"}},
  };
  // The expected groups come in the order Type, Class/Interface, Procedure/Function, Variable,
  // Constant, whatever order the declarations were added in.
  for (const Case& c : cases) EXPECT_EQ(Tree(c.fillOld, c.fillNew), c.tree) << c.name;
}

// The tree points into the models' records. Destroying it at the end of the inner block must leave
// the old routine and its body's lines in place.
TEST(DiffToolTest, FreeingTheTreeKeepsTheModels) {
  TPasSrc oldSrc, newSrc;
  Routine(oldSrc, 5, 6, 10);
  oldSrc.Sort();
  newSrc.Sort();
  {
    const TQuarnel tree(oldSrc, newSrc);
    ASSERT_EQ(tree.Items.Count(), 1);
  }
  ASSERT_EQ(oldSrc.Routines.size(), 1u);
  EXPECT_EQ(oldSrc.Routines[0]->Name, "Run");
  EXPECT_EQ(oldSrc.Routines[0]->Impl->EndLine, 25);
}

// GetItem checks both ends of its index and throws EListError outside 0 to Count()-1.
TEST(DiffToolTest, IndexOutOfRangeRaisesListError) {
  TQuarnelList list;
  list.Add("Type", TDiffKind::dkGroup, nullptr, nullptr);
  EXPECT_EQ(list.GetItem(0)->Caption, "Type");
  EXPECT_THROW(list.GetItem(1), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);
}

}  // namespace
