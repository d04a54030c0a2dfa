// Declaration records: name order and ownership.
#include "model/Declarations.h"

#include <gtest/gtest.h>

namespace {

// Compare's magnitude is not checked, only its sign, reduced here to -1, 0 or 1.
int Sign(int32_t v) { return (v > 0) - (v < 0); }

TEST(Declarations, NamesCompareFoldingOnlyAsciiLetters) {
  // ASCII letters fold, so a < B and Z > a. Underscore sorts after letters, as _x > Z and FooBar <
  // Foo_Bar show. A prefix sorts first. The two high bytes do not fold, and the lower one sorts
  // first.
  struct Case { const char* a; const char* b; int sign; } cases[] = {
      {"TFoo", "tfoo", 0},         {"FooBar", "Foo_Bar", -1}, {"item", "ItemList", -1},
      {"\xC0" "b", "\xE0" "b", -1}, {"a", "B", -1},           {"", "", 0},
      {"Z", "a", 1},               {"_x", "Z", 1},
  };
  for (const auto& c : cases) {
    // The checksums 111 and 222 differ, yet equal names compare 0, so the checksum takes no part
    // in the order. Swapping the arguments must flip the sign.
    const TidName a(c.a, 1, 1, 111), b(c.b, 1, 1, 222);
    EXPECT_EQ(Sign(TidName::Compare(a, b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(TidName::Compare(b, a)), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(Declarations, ConstructorSetsOnlyItsFields) {
  const TidProc proc("Foo", 3, 7, 42);
  EXPECT_EQ(proc.Name, "Foo");
  EXPECT_EQ(proc.StartLine, 3);
  EXPECT_EQ(proc.EndLine, 7);
  EXPECT_EQ(proc.Crc, 42);
  EXPECT_EQ(proc.Impl, nullptr);
  EXPECT_TRUE(proc.Text.empty());
  EXPECT_FALSE(proc.DistinguishByCrc());
}

// Counts live records so that ownership can be checked.
struct Counted : TidName {
  // Inline static, so the count is shared by every instance and needs no definition elsewhere. The
  // test resets it before use.
  static inline int live = 0;
  Counted() { ++live; }
  ~Counted() override { --live; }
};

TEST(Declarations, OwnersFreeWhatTheyHold) {
  Counted::live = 0;
  {
    TidProc proc("Foo", 1, 2, 3);
    proc.Impl = std::make_unique<Counted>();
    EXPECT_EQ(Counted::live, 1);
  }
  EXPECT_EQ(Counted::live, 0);
  // Freeing the class must also free the Impl that belongs to a method held in its list, not just
  // the direct members.
  auto cls = std::make_unique<TidClass>("TFoo", 1, 9, 0);
  cls->Fields.push_back(std::make_unique<TidField>("FA", 2, 2, 1));
  cls->Methods.push_back(std::make_unique<TidProc>("Run", 3, 3, 2));
  cls->Methods.back()->Impl = std::make_unique<Counted>();
  cls->Properties.push_back(std::make_unique<TidProp>("A", 4, 4, 3));
  EXPECT_EQ(Counted::live, 1);
  cls.reset();
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
