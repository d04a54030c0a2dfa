// The declaration model: the add operations, their merging rules, sorting
// and the record-list routines.
#include "model/PasSrc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::string> Names(const auto& list) {
  std::vector<std::string> names;
  for (const auto& rec : list) names.push_back(rec->Name);
  return names;
}

TEST(PasSrc, NormalizeSpaces) {
  struct Case { std::string in; std::string out; } cases[] = {
      {"\tarray of  \r\n Integer ", "array of Integer"},
      {"", ""},
      {"   ", ""},
      {"a\x01\x1F" "b", "a b"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"x\x7F" "y", "x\x7Fy"},
      {"procedure Run(A: Integer);", "procedure Run(A: Integer);"},
      {"a\tb", "a b"},
      {"a \nb", "a b"},
      {"a b ", "a b"},
      {" a b", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeSpaces(c.in), c.out) << c.in;
}

// Texts are looked at several bytes at a time: a blank or a pair of spaces
// at every place of a longer text, beside bytes that only look like blanks
// when their high bit or their zero is overlooked, is still found.
TEST(PasSrc, NormalizeSpacesAtEveryPlace) {
  const std::string base = std::string("procedure Run(A:\x80\xA0\x00\x21\xE0\x9F;", 23) + "B: Integer);";
  auto expected = [](const std::string& s) {
    std::string out;
    std::string word;
    for (const char c : s + ' ') {
      if (c >= 1 && c <= 32) {
        if (!word.empty()) out += (out.empty() ? "" : " ") + word;
        word.clear();
      } else {
        word += c;
      }
    }
    return out;
  };
  for (const std::string& blank :
       std::vector<std::string>{"\t", "  ", "\n", "\x01", "\x1F", " \r", "         ",
                                "\r\n\t\t\t\t\t\t\t\t", std::string(17, ' ')}) {
    for (size_t at = 1; at < base.size(); ++at) {
      std::string text = base;
      text.insert(at, blank);
      EXPECT_EQ(NormalizeSpaces(text), expected(text)) << at << " " << int(blank[0]);
    }
  }
  EXPECT_EQ(NormalizeSpaces(base), base);
}

TEST(PasSrc, NewModelIsEmptyWithAbsentParts) {
  const TPasSrc src;
  EXPECT_FALSE(src.Sorted);
  EXPECT_TRUE(src.Name.empty());
  EXPECT_EQ(src.Crc, 0);
  EXPECT_EQ(src.StartLine, 0);
  for (const TidName* part : {&src.Initialization, &src.Finalization}) {
    EXPECT_EQ(part->StartLine, -1);
    EXPECT_EQ(part->EndLine, -1);
    EXPECT_EQ(part->Crc, 0);
    EXPECT_TRUE(part->Name.empty());
  }
}

TEST(PasSrc, FirstDeclarationOfANameWins) {
  TPasSrc src;
  src.AddVars({"Count"}, "Integer", 1, 0, 3, 3);
  src.AddVars({"count", "Total"}, "string", 2, 5, 7, 7);
  ASSERT_EQ(src.Vars.size(), 2u);
  EXPECT_EQ(src.Vars[0]->Name, "Count");
  EXPECT_EQ(src.Vars[0]->Text, "Integer");
  EXPECT_EQ(src.Vars[0]->StartLine, 3);
  EXPECT_EQ(src.Vars[1]->Name, "Total");
  EXPECT_EQ(src.Vars[1]->ValueCrc, 5);
  src.AddType("TA", "  (a,\n  b)", 9, 1, 2);
  src.AddType("ta", "Integer", 8, 4, 4);
  ASSERT_EQ(src.Types.size(), 1u);
  EXPECT_EQ(src.Types[0]->Text, "(a, b)");
  src.AddConst("C", "", 1, 2, 3, 3);
  src.AddConst("c", "Integer", 4, 5, 6, 6);
  ASSERT_EQ(src.Consts.size(), 1u);
  EXPECT_EQ(src.Consts[0]->ValueCrc, 2);
}

TEST(PasSrc, FieldsAreAddedFromTheLastName) {
  TPasSrc src;
  TidClass* cls = src.AddClass("class", "TFoo", "TObject", 1);
  src.AddFields(cls, {"A", "B", "C"}, "private", " Integer ", 77, 2, 2);
  EXPECT_EQ(Names(cls->Fields), (std::vector<std::string>{"C", "B", "A"}));
  for (const auto& f : cls->Fields) {
    EXPECT_EQ(f->Text, "Integer");
    EXPECT_EQ(f->Crc, 77);
    EXPECT_EQ(f->FieldCrc, 0);
  }
  // Members of an absent class are dropped.
  src.AddFields(nullptr, {"X"}, "", "Integer", 1, 1, 1);
  src.AddMethod(nullptr, "", "M", "procedure M", 1, 1, 1);
  src.AddProperty(nullptr, "", "P", "P: Integer", 1, 1, 1);
  EXPECT_EQ(cls->Fields.size(), 3u);
}

TEST(PasSrc, ForwardAndFullClassShareOneRecord) {
  TPasSrc src;
  TidClass* forward = src.AddClass("class", "TNode", "", 3);
  TidClass* full = src.AddClass("class", "TNODE", "TPersistent", 10);
  EXPECT_EQ(forward, full);
  ASSERT_EQ(src.Classes.size(), 1u);
  EXPECT_EQ(full->Name, "TNode");
  EXPECT_EQ(full->Ancestors, "TPersistent");
  EXPECT_EQ(full->StartLine, 10);
}

TEST(PasSrc, ImplementationsAttachToTheirDeclarations) {
  TPasSrc src;
  TidClass* cls = src.AddClass("class", "TFoo", "", 1);
  src.AddMethod(cls, "public", "Run", "procedure Run;", 10, 2, 2);
  src.AddRoutine("Helper", "procedure Helper;", 20, 5, 5);

  src.AddImplementation("TFoo.Run", true, "procedure TFoo.Run;", 11, 100, 20, 20, 25);
  src.AddImplementation("TFoo.Stop", true, "procedure TFoo.Stop;", 12, 101, 26, 26, 30);
  src.AddImplementation("TBar.Run", true, "procedure TBar.Run;", 13, 102, 31, 31, 35);
  src.AddImplementation("helper", false, "procedure helper;", 21, 200, 40, 40, 45);
  src.AddImplementation("Local", false, "function Local: Integer;", 30, 300, 50, 51, 60);

  const TidProc* run = FindId(cls->Methods, "Run", -1);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->Crc, 10);  // the declaration's heading stays
  ASSERT_NE(run->Impl, nullptr);
  EXPECT_EQ(run->Impl->Name, "implementation");
  EXPECT_EQ(run->Impl->Crc, 100);
  EXPECT_EQ(run->Impl->StartLine, 20);
  EXPECT_EQ(run->Impl->EndLine, 25);

  const TidProc* stop = FindId(cls->Methods, "stop", -1);
  ASSERT_NE(stop, nullptr);  // made from the body's heading
  EXPECT_EQ(stop->Text, "procedure TFoo.Stop;");
  EXPECT_EQ(stop->EndLine, 26);

  EXPECT_EQ(src.Classes.size(), 1u);  // TBar is not declared: nothing recorded

  const TidProc* helper = FindId(src.Routines, "Helper", -1);
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->Name, "Helper");
  EXPECT_EQ(helper->Impl->Crc, 200);

  const TidProc* local = FindId(src.Routines, "Local", -1);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->Crc, 30);
  EXPECT_EQ(local->StartLine, 50);
  EXPECT_EQ(local->EndLine, 51);
  EXPECT_EQ(local->Impl->EndLine, 60);
}

TEST(PasSrc, OverloadsShareTheFirstHeadingAndTheLastBody) {
  TPasSrc src;
  src.AddRoutine("Max", "function Max(A, B: Integer): Integer; overload;", 1, 1, 1);
  src.AddRoutine("Max", "function Max(A, B: Double): Double; overload;", 2, 2, 2);
  src.AddImplementation("Max", false, "function Max(A, B: Integer): Integer;", 3, 30, 10, 10, 12);
  src.AddImplementation("Max", false, "function Max(A, B: Double): Double;", 4, 40, 13, 13, 15);
  ASSERT_EQ(src.Routines.size(), 1u);
  EXPECT_EQ(src.Routines[0]->Crc, 1);
  EXPECT_EQ(src.Routines[0]->Impl->Crc, 40);
}

TEST(PasSrc, SortOrdersEveryList) {
  TPasSrc src;
  for (const char* n : {"Zeta", "alpha", "Foo_Bar", "FooBar", "item", "ItemList"})
    src.AddType(n, "Integer", 0, 1, 1);
  TidClass* b = src.AddClass("class", "TB", "", 1);
  src.AddClass("class", "TA", "", 1);
  src.AddFields(b, {"Z", "a", "M"}, "", "Integer", 0, 1, 1);
  src.AddMethod(b, "", "Zap", "procedure Zap;", 0, 1, 1);
  src.AddMethod(b, "", "add", "procedure add;", 0, 1, 1);
  src.AddProperty(b, "", "Y", "Y: Integer", 0, 1, 1);
  src.AddProperty(b, "", "X", "X: Integer", 0, 1, 1);
  src.Sort();
  EXPECT_TRUE(src.Sorted);
  EXPECT_EQ(Names(src.Types),
            (std::vector<std::string>{"alpha", "FooBar", "Foo_Bar", "item", "ItemList", "Zeta"}));
  EXPECT_EQ(Names(src.Classes), (std::vector<std::string>{"TA", "TB"}));
  EXPECT_EQ(Names(b->Fields), (std::vector<std::string>{"a", "M", "Z"}));
  EXPECT_EQ(Names(b->Methods), (std::vector<std::string>{"add", "Zap"}));
  EXPECT_EQ(Names(b->Properties), (std::vector<std::string>{"X", "Y"}));
}

// Bytes compare unsigned after folding a to z only, a prefix first; names
// that compare equal (a loaded stream may hold them) still end up in order.
TEST(PasSrc, SortIdsOrdersByFoldedBytes) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"b\xE9", "B", "a", "\xC0x", "_x", "Zz"}, {"a", "B", "b\xE9", "Zz", "_x", "\xC0x"}},
      {{"ab", "a", "AB1", ""}, {"", "a", "ab", "AB1"}},
      {{"WM_KEYDOWN_LONG_x", "wm_keydown", "WM_KEYDOWN_\xE9", "WM_KEYDOWN_Z", "wm_keydown_a", "WM_KEYDOWN_LONG_"},
       {"wm_keydown", "wm_keydown_a", "WM_KEYDOWN_LONG_", "WM_KEYDOWN_LONG_x", "WM_KEYDOWN_Z", "WM_KEYDOWN_\xE9"}},
      {{"ABCDEFGHijklmnopR", "abcdefghIJKLMNOPq", "abcdefghIJKLMNOP"},
       {"abcdefghIJKLMNOP", "abcdefghIJKLMNOPq", "ABCDEFGHijklmnopR"}},
      {{"beta", "Alpha", "BETA", "alpha", "Gamma"}, {}},
      {{"TSomeVeryLongName_Beta", "tsomeverylongname_alpha", "TSomeVeryLongName_"},
       {"TSomeVeryLongName_", "tsomeverylongname_alpha", "TSomeVeryLongName_Beta"}},
      {{"TLongName_Item", "TLONGNAME_ITEM", "TLongName_Iten"}, {}},
      {{"TLongName_Item_Extra_Long", "TLONGNAME_ITEM_EXTRA_LONG", "TLongName_Item_Extra_Lonf"}, {}},
      {{"x"}, {"x"}},
  };
  for (const auto& c : cases) {
    TAid<TidType> list;
    for (const auto& name : c.in) list.push_back(std::make_unique<TidType>(name, 1, 1, 0));
    SortIds(list);
    const std::vector<std::string> sorted = Names(list);
    if (!c.out.empty()) {
      EXPECT_EQ(sorted, c.out) << c.in.front();
      continue;
    }
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(ascii::Compare(sorted[i - 1], sorted[i]), 0) << i;
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), c.in.begin(), c.in.end()));
  }
}

TEST(PasSrc, ManyDeclarationsStayUniqueAndFindable) {
  TPasSrc src;
  for (int i = 0; i < 5000; ++i) src.AddConst("C" + std::to_string(i % 2500), "", i, i, i, i);
  ASSERT_EQ(src.Consts.size(), 2500u);
  EXPECT_EQ(src.Consts[7]->Crc, 7);  // the first of the two wins
  src.Sort();
  src.AddConst("c7", "", 1, 1, 1, 1);  // still known after sorting
  EXPECT_EQ(src.Consts.size(), 2500u);
}

// Past a few entries names are found through a hash of their folded bytes:
// names that differ only in the case of a to z meet, whatever their length;
// bytes next to the letters, and letters with the high bit, stay apart.
TEST(PasSrc, LongListsMatchNamesByFoldedBytes) {
  struct Case {
    std::string first, second;
    bool same;
  } cases[] = {
      {"abcdefg", "ABCDEFG", true},
      {"abcdefgh", "AbCdEfGh", true},
      {"abcdefghi", "ABCDEFGHi", true},
      {"TLongerNameOfAType_17", "tlongernameofatype_17", true},
      {"az", "AZ", true},
      {"x@", "x`", false},
      {"x[", "x{", false},
      {"\xE1", "\xC1", false},
      {std::string("ab\0", 3), "ab", false},
      {"abcdefgh1", "abcdefgh2", false},
  };
  for (const auto& c : cases) {
    TPasSrc src;
    for (int i = 0; i < 40; ++i) src.AddType("Filler" + std::to_string(i), "Integer", 0, 1, 1);
    src.AddType(c.first, "Integer", 1, 1, 1);
    src.AddType(c.second, "Integer", 2, 1, 1);
    EXPECT_EQ(src.Types.size(), c.same ? 41u : 42u) << c.first;
    EXPECT_EQ(src.Types[40]->Name, c.first);
  }
}

// A large class: each member list keeps its first declaration of a name in
// the order of declaration, separately per class and per list, also when
// members are added after sorting and when bodies are attached by name.
// A declaration of thousands of names (hostile inputs list millions): each
// name once, the first declaration of it winning, also within the list; the
// sort puts every name in its place, and a name added after the sort is
// still known.
TEST(PasSrc, OneDeclarationOfManyNames) {
  const int n = 3000;
  std::vector<std::string> names;  // V0, v1, V2, ... and every tenth twice
  for (int i = 0; i < n; ++i) {
    names.push_back((i % 2 ? "v" : "V") + std::to_string(i));
    if (i % 10 == 0) names.push_back("v" + std::to_string(i));
  }
  const TStrA views(names.begin(), names.end());
  TPasSrc src;
  src.AddVars({"V7", "Before"}, "Byte", 1, 0, 1, 1);
  src.AddVars(views, "Integer", 2, 0, 2, 2);
  TidClass* cls = src.AddClass("class", "TFoo", "", 3);
  src.AddFields(cls, {"V7"}, "", "Byte", 1, 4, 4);
  src.AddFields(cls, views, "", "Integer", 2, 5, 5);

  ASSERT_EQ(src.Vars.size(), static_cast<size_t>(n) + 1);
  EXPECT_EQ(src.Vars[0]->Text, "Byte");  // V7 was there first
  EXPECT_EQ(src.Vars[2]->Name, "V0");
  EXPECT_EQ(src.Vars[3]->Name, "v1");
  // Fields go in from the last name, so the later of two spellings wins.
  ASSERT_EQ(cls->Fields.size(), static_cast<size_t>(n));
  EXPECT_EQ(cls->Fields[1]->Name, "v2999");
  EXPECT_EQ(FindId(cls->Fields, "v0", -1)->Name, "v0");
  EXPECT_EQ(FindId(cls->Fields, "v7", -1)->Text, "Byte");

  src.Sort();
  const auto inOrder = [](const std::vector<std::string>& sorted) {
    return std::is_sorted(sorted.begin(), sorted.end(),
                          [](const std::string& a, const std::string& b) { return ascii::Compare(a, b) < 0; });
  };
  EXPECT_TRUE(inOrder(Names(src.Vars)));
  EXPECT_TRUE(inOrder(Names(cls->Fields)));
  src.AddVars({"v2999", "After"}, "Word", 3, 0, 6, 6);
  EXPECT_EQ(src.Vars.size(), static_cast<size_t>(n) + 2);
  EXPECT_EQ(src.Vars.back()->Name, "After");
}

TEST(PasSrc, ManyMembersStayUniqueInTheirOrder) {
  TPasSrc src;
  TidClass* big = src.AddClass("class", "TBig", "", 1);
  TidClass* other = src.AddClass("class", "TOther", "", 2);
  const int n = 3000;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      const std::string name = (pass == 0 ? "M" : "m") + std::to_string(i);
      const int32_t crc = pass * n + i;
      src.AddFields(big, {"F" + name}, "private", "Integer", crc, i, i);
      src.AddMethod(big, "public", name, "procedure " + name + ";", crc, i, i);
      src.AddProperty(big, "public", "P" + name, "P" + name + ": Integer", crc, i, i);
    }
  }
  src.AddMethod(other, "public", "M5", "procedure M5;", -7, 1, 1);
  src.AddMethod(big, "public", "M5", "procedure M5; virtual;", -8, 1, 1);
  src.AddImplementation("TBig.m7", true, "procedure TBig.m7;", 1, 70, 9, 9, 12);
  src.AddImplementation("TBig.Extra", true, "procedure TBig.Extra;", 2, 80, 13, 13, 15);

  ASSERT_EQ(big->Fields.size(), static_cast<size_t>(n));
  ASSERT_EQ(big->Properties.size(), static_cast<size_t>(n));
  ASSERT_EQ(big->Methods.size(), static_cast<size_t>(n) + 1);
  for (int i : {0, 7, n - 1}) {
    EXPECT_EQ(big->Fields[i]->Name, "FM" + std::to_string(i));
    EXPECT_EQ(big->Fields[i]->Crc, i);  // the first pass wins
    EXPECT_EQ(big->Methods[i]->Crc, i);
    EXPECT_EQ(big->Properties[i]->Crc, i);
  }
  EXPECT_EQ(big->Methods[7]->Impl->Crc, 70);
  EXPECT_EQ(big->Methods.back()->Name, "Extra");
  ASSERT_EQ(other->Methods.size(), 1u);
  EXPECT_EQ(other->Methods[0]->Crc, -7);

  src.Sort();
  src.AddFields(big, {"fm12", "New"}, "private", "Integer", 1, 1, 1);
  src.AddImplementation("TBig.M12", true, "procedure TBig.M12;", 1, 120, 20, 20, 22);
  EXPECT_EQ(big->Fields.size(), static_cast<size_t>(n) + 1);
  EXPECT_EQ(big->Fields.back()->Name, "New");
  EXPECT_EQ(big->Methods.size(), static_cast<size_t>(n) + 1);
  EXPECT_EQ(FindId(big->Methods, "M12", -1)->Impl->Crc, 120);
}

// What MergeIds hands to each of its callbacks: the names only in A, the
// pairs ("a=b"), the names only in B.
struct TMerged {
  std::vector<std::string> aOnly, paired, bOnly;
};

TMerged Merged(const TAid<TidName>& a, const TAid<TidName>& b) {
  TMerged m;
  MergeIds(
      a, b, [&](TidName& r) { m.aOnly.push_back(r.Name); },
      [&](TidName& ra, TidName& rb) { m.paired.push_back(ra.Name + "=" + rb.Name); },
      [&](TidName& r) { m.bOnly.push_back(r.Name); });
  return m;
}

TEST(PasSrc, MergeIdsWalksTwoSortedListsByName) {
  auto list = [](std::initializer_list<const char*> names) {
    TAid<TidName> l;
    for (const char* n : names) l.push_back(std::make_unique<TidName>(n, 0, 0, 0));
    return l;
  };
  using Names = std::vector<std::string>;
  // A loaded list may repeat a name: a repeat is never missing from the
  // other list, and pairs with a repeat there only.
  struct Case {
    std::initializer_list<const char*> a, b;
    Names aOnly, paired, bOnly;
  } cases[] = {
      {{}, {}, {}, {}, {}},
      {{"A", "b", "C", "E"}, {"a", "C", "D", "e", "F"}, {"b"}, {"A=a", "C=C", "E=e"}, {"D", "F"}},
      {{"A", "b"}, {"A", "b"}, {}, {"A=A", "b=b"}, {}},
      {{"X", "X", "Y"}, {"x", "Z"}, {"Y"}, {"X=x"}, {"Z"}},
      {{"X"}, {"x", "X"}, {}, {"X=x"}, {}},
      {{"A", "X", "X"}, {"x"}, {"A"}, {"X=x"}, {}},
      {{"X", "X"}, {"x", "x", "x", "Y"}, {}, {"X=x", "X=x"}, {"Y"}},
  };
  for (const auto& c : cases) {
    const TMerged m = Merged(list(c.a), list(c.b));
    const std::string at = c.a.size() ? *c.a.begin() : "(empty)";
    EXPECT_EQ(m.aOnly, c.aOnly) << at;
    EXPECT_EQ(m.paired, c.paired) << at;
    EXPECT_EQ(m.bOnly, c.bOnly) << at;
  }
}

}  // namespace
