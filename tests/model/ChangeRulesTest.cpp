// The rules that decide what changed in a pair of declarations, one table
// row per rule; tests/windowlogic/TreeReportTest.cpp checks that the report and
// the tree both follow them.
#include "model/ChangeRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using enum TChange;

// The heading checksum goes on the routine itself. A body exists only when bodyCrc has a value, as
// an Impl with that checksum, so nullopt means no body.
std::unique_ptr<TidProc> Proc(int32_t headCrc, std::optional<int32_t> bodyCrc) {
  auto proc = std::make_unique<TidProc>("Run", 1, 1, headCrc);
  if (bodyCrc) proc->Impl = std::make_unique<TidName>("implementation", 5, 7, *bodyCrc);
  return proc;
}

TEST(ChangeRules, Routines) {
  const struct {
    const char* name;
    int32_t oldHead;
    std::optional<int32_t> oldBody;
    int32_t newHead;
    std::optional<int32_t> newBody;
    // The expected result gives, in order: whether the heading changed, the kind of body change,
    // and whether the body checksums differ, matching the three checks below.
    TRoutineChange change;
  } cases[] = {
      {"same", 5, 6, 5, 6, {false, chNone, false}},
      {"heading", 5, 6, 8, 6, {true, chNone, false}},
      {"body", 5, 6, 5, 7, {false, chChanged, true}},
      {"both", 5, 6, 8, 7, {true, chChanged, true}},
      {"body dropped", 5, 6, 5, std::nullopt, {false, chDeleted, true}},
      {"body added", 5, std::nullopt, 5, 6, {false, chAdded, true}},
      {"neither has a body", 5, std::nullopt, 5, std::nullopt, {false, chNone, false}},
      // A missing body counts as checksum 0 in the report, not in the tree.
      {"body of checksum 0 added", 5, std::nullopt, 5, 0, {false, chAdded, false}},
      {"body of checksum 0 dropped", 5, 0, 8, std::nullopt, {true, chDeleted, false}},
  };
  for (const auto& c : cases) {
    // Each Proc temporary lives until the end of this full expression, which is long enough for
    // RoutineChange to read both.
    const TRoutineChange change = RoutineChange(*Proc(c.oldHead, c.oldBody), *Proc(c.newHead, c.newBody));
    EXPECT_EQ(change.Heading, c.change.Heading) << c.name;
    EXPECT_EQ(change.Body, c.change.Body) << c.name;
    EXPECT_EQ(change.BodyChecksumDiffers, c.change.BodyChecksumDiffers) << c.name;
  }
}

TEST(ChangeRules, VariablesTypesAndParts) {
  const auto var = [](int32_t crc, int32_t valueCrc) {
    TidVar v("Count", 1, 1, crc);
    v.ValueCrc = valueCrc;
    return v;
  };
  // A changed definition checksum gives vcDefinition whether or not the value changed too; only a
  // changed value alone gives vcValue.
  EXPECT_EQ(VarChange(var(1, 2), var(1, 2)), TVarChange::vcNone);
  EXPECT_EQ(VarChange(var(1, 2), var(3, 2)), TVarChange::vcDefinition);
  EXPECT_EQ(VarChange(var(1, 2), var(3, 4)), TVarChange::vcDefinition);
  EXPECT_EQ(VarChange(var(1, 2), var(1, 4)), TVarChange::vcValue);

  // Lines never count, only the checksum.
  EXPECT_FALSE(DeclarationChanged(TidName("TColor", 3, 3, 10), TidName("TColor", 30, 31, 10)));
  EXPECT_TRUE(DeclarationChanged(TidName("TColor", 3, 3, 10), TidName("TColor", 3, 3, 11)));

  const struct {
    int32_t oldCrc, newCrc;
    TChange change;
  } parts[] = {{7, 7, chNone}, {0, 7, chAdded}, {7, 0, chDeleted}, {7, 8, chChanged}};
  for (const auto& p : parts)
    EXPECT_EQ(PartChange(TidName("", 1, 2, p.oldCrc), TidName("", 1, 2, p.newCrc)), p.change)
        << p.oldCrc << " -> " << p.newCrc;
}

// Ancestor lists compare as text with only ASCII case folded. Spacing still counts, so dropping
// the space after the comma is a change.
TEST(ChangeRules, HeritageIgnoresAsciiCaseOnly) {
  const auto cls = [](const char* ancestors) {
    TidClass c("TShape", 1, 2, 0);
    c.Ancestors = ancestors;
    return c;
  };
  EXPECT_FALSE(HeritageChanged(cls("TObject, IUnknown"), cls("tobject, iunknown")));
  EXPECT_TRUE(HeritageChanged(cls("TObject, IUnknown"), cls("TObject,IUnknown")));
  EXPECT_TRUE(HeritageChanged(cls(""), cls("TObject")));
}

// The whole-source checksum counts only when it differs and the third argument is false.
TEST(ChangeRules, UnknownSourceChangeOnlyWhenNothingElseWasFound) {
  TPasSrc a, b;
  a.Crc = 1;
  b.Crc = 2;
  EXPECT_TRUE(UnknownSourceChange(a, b, false));
  EXPECT_FALSE(UnknownSourceChange(a, b, true));
  b.Crc = 1;
  EXPECT_FALSE(UnknownSourceChange(a, b, false));
}

}  // namespace
