// The navigator's rules without a window: the standing of a file against
// its namesake, the namesake a click selects, the pair a double click loads
// and the width of the left columns.
#include "app/core/NavigatorLogic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

// Each test gets its own temporary folder with empty old and new subfolders, made before the test
// body runs.
class NavigatorLogicTest : public testing::Test {
 protected:
  NavigatorLogicTest() {
    std::filesystem::create_directory(Old());
    std::filesystem::create_directory(New());
  }
  std::string Old() const { return folder_ / "old"; }
  std::string New() const { return folder_ / "new"; }
  // Side is a whole folder path such as Old(), and the file name is joined to it with a slash.
  void Write(const std::string& side, const std::string& name, const std::string& text) const {
    WriteFileText(side + "/" + name, text);
  }
  TempFolder folder_;
};

// The standing is nsNone without a namesake, nsIdentical for equal bytes, and nsDiffers otherwise,
// even at equal size. Each case writes its own file, named after the case.
TEST_F(NavigatorLogicTest, StandingOfAFileAgainstItsNamesake) {
  using enum TNamesake;
  const struct {
    const char* name;
    std::optional<std::string> oldText;  // nothing: no such file
    std::optional<std::string> newText;
    TNamesake expected;
  } cases[] = {
      {"only on the left", "unit a;", std::nullopt, nsNone},
      {"identical", "unit a;\r\nend.\r\n", "unit a;\r\nend.\r\n", nsIdentical},
      {"same size, other content", "unit a;", "unit b;", nsDiffers},
      {"other size", "unit a;", "unit a; ", nsDiffers},
      {"both empty", "", "", nsIdentical},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".pas";
    if (c.oldText) Write(Old(), name, *c.oldText);
    if (c.newText) Write(New(), name, *c.newText);
    EXPECT_EQ(CompareNamesake(Old() + "/" + name, New() + "/" + name), c.expected) << c.name;
    // When both files exist, the result must be the same from either side.
    if (c.newText) {
      EXPECT_EQ(CompareNamesake(New() + "/" + name, Old() + "/" + name), c.expected) << c.name;
    }
  }
  // A folder of the same name on the right leaves the left file with no namesake.
  std::filesystem::create_directory(New() + "/folder.pas");
  Write(Old(), "folder.pas", "");
  EXPECT_EQ(CompareNamesake(Old() + "/folder.pas", New() + "/folder.pas"), nsNone) << "a folder is no namesake";
}

TEST_F(NavigatorLogicTest, FilesThatCannotBeReadAreNotIdentical) {
  // Files of 2 GiB are never mapped: two of one size but other bytes.
  for (const auto& [side, first] : {std::pair{Old(), 'x'}, std::pair{New(), 'y'}}) {
    Write(side, "huge.pas", std::string(1, first));
    std::filesystem::resize_file(side + "/huge.pas", uintmax_t{2} << 30);
  }
  EXPECT_EQ(CompareNamesake(Old() + "/huge.pas", New() + "/huge.pas"), TNamesake::nsDiffers);

  Write(Old(), "a.pas", "unit a;");
  Write(New(), "a.pas", "unit b;");
  ::chmod((Old() + "/a.pas").c_str(), 0);
  ::chmod((New() + "/a.pas").c_str(), 0);
  // Both files are at mode 0 and the call runs through RunUnprivileged; their equal 7-byte sizes
  // still give nsDiffers.
  RunUnprivileged(folder_.Path(), [&] {
    EXPECT_EQ(CompareNamesake(Old() + "/a.pas", New() + "/a.pas"), TNamesake::nsDiffers);
  });
}

// One cache serves both directions, so the right pass reuses the left's result for a.pas even
// after the file changed, while a fresh cache reads the new contents. A trailing slash on the
// folder is accepted.
TEST_F(NavigatorLogicTest, BothListsShareOneComparisonPerName) {
  Write(Old(), "a.pas", "same");
  Write(New(), "a.pas", "same");
  Write(Old(), "b.pas", "left");
  Write(New(), "c.pas", "right");
  TNamesakeCache cache;
  EXPECT_EQ(NamesakesOf(Old() + "/", {"a.pas", "b.pas"}, New(), cache),
            (std::vector<TNamesake>{TNamesake::nsIdentical, TNamesake::nsNone}));
  // Changed behind the cache's back: the right pass takes the left's result.
  Write(New(), "a.pas", "diff");
  EXPECT_EQ(NamesakesOf(New(), {"a.pas", "c.pas"}, Old(), cache),
            (std::vector<TNamesake>{TNamesake::nsIdentical, TNamesake::nsNone}));
  TNamesakeCache fresh;
  EXPECT_EQ(NamesakesOf(New(), {"a.pas"}, Old(), fresh), std::vector<TNamesake>{TNamesake::nsDiffers});
}

// The result is the namesake's path; an empty string when there is none or nothing is selected;
// and nullopt when both panes show one folder.
TEST_F(NavigatorLogicTest, AClickSelectsTheNamesakeOrNothing) {
  Write(Old(), "a.pas", "");
  Write(Old(), "b.pas", "");
  Write(New(), "a.pas", "");
  EXPECT_EQ(NamesakeSelection(Old() + "/a.pas", Old(), New()), New() + "/a.pas");
  EXPECT_EQ(NamesakeSelection(Old() + "/b.pas", Old(), New() + "/"), "") << "no namesake: no selection";
  EXPECT_EQ(NamesakeSelection("", Old(), New()), "");
  EXPECT_EQ(NamesakeSelection(Old() + "/a.pas", Old(), Old()), std::nullopt) << "the same folder";
}

// With Src and src existing side by side, each selects the other's a.pas, and their contents
// differ.
TEST_F(NavigatorLogicTest, FoldersDifferingInLetterCaseAreTwo) {
  const std::string upper = folder_ / "Src";
  const std::string lower = folder_ / "src";
  std::filesystem::create_directory(upper);
  std::filesystem::create_directory(lower);
  Write(upper, "a.pas", "unit a;");
  Write(lower, "a.pas", "unit b;");
  EXPECT_EQ(NamesakeSelection(upper + "/a.pas", upper, lower + "/"), lower + "/a.pas");
  EXPECT_EQ(NamesakeSelection(lower + "/a.pas", lower, upper), upper + "/a.pas");
  TNamesakeCache cache;
  EXPECT_EQ(NamesakesOf(upper, {"a.pas"}, lower, cache), std::vector<TNamesake>{TNamesake::nsDiffers});
}

// Names match without regard to letter case, and an exact match wins. Among other matches the
// first in byte order wins, so UNIT1.pas comes before unit1.PAS, as upper-case letters sort first.
TEST_F(NavigatorLogicTest, FileNamesakesIgnoreLetterCase) {
  Write(Old(), "Unit1.pas", "unit Unit1;");
  Write(New(), "UNIT1.pas", "unit Unit1;");
  Write(New(), "unit1.PAS", "unit unit1;");  // of two, the first in byte order
  Write(Old(), "exact.pas", "one");
  Write(New(), "exact.pas", "one");
  Write(New(), "EXACT.pas", "two");  // an exact name goes first
  std::filesystem::create_directory(New() + "/Folder.pas");
  Write(Old(), "folder.pas", "");
  const struct {
    const char* name;
    std::string namesake;
  } cases[] = {
      {"Unit1.pas", New() + "/UNIT1.pas"}, {"unit1.pas", New() + "/UNIT1.pas"},
      {"exact.pas", New() + "/exact.pas"}, {"folder.pas", ""},  // a folder is no namesake
      {"none.pas", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesakePath(New(), c.name), c.namesake) << c.name;

  EXPECT_EQ(NamesakeSelection(Old() + "/Unit1.pas", Old(), New()), New() + "/UNIT1.pas");
  EXPECT_EQ(NamesakeSelection(New() + "/unit1.PAS", New(), Old()), Old() + "/Unit1.pas");
  TNamesakeCache cache;
  EXPECT_EQ(NamesakesOf(Old(), {"Unit1.pas", "exact.pas", "folder.pas"}, New(), cache),
            (std::vector<TNamesake>{TNamesake::nsIdentical, TNamesake::nsIdentical, TNamesake::nsNone}));
  // The cache keeps apart pairs that differ only in letter case: EXACT.pas against exact.pas gives
  // nsDiffers, though exact.pas against itself gave nsIdentical.
  EXPECT_EQ(NamesakesOf(New(), {"EXACT.pas", "UNIT1.pas", "unit1.PAS"}, Old(), cache),
            (std::vector<TNamesake>{TNamesake::nsDiffers, TNamesake::nsIdentical, TNamesake::nsDiffers}));
}

TEST_F(NavigatorLogicTest, ADoubleClickLoadsTheFilesThatExist) {
  Write(Old(), "a.pas", "");
  Write(New(), "a.pas", "");
  const std::string a = Old() + "/a.pas";
  const std::string b = New() + "/a.pas";
  EXPECT_EQ(SelectedPair(a, b), (TNavigatorPair{a, b}));
  EXPECT_TRUE(SelectedPair(a, b).Both());
  // A path that does not exist becomes an empty string; Any holds with one side, and Both needs
  // two.
  const TNavigatorPair left = SelectedPair(a, New() + "/gone.pas");
  EXPECT_EQ(left, (TNavigatorPair{a, ""}));
  EXPECT_TRUE(left.Any());
  EXPECT_FALSE(left.Both());
  EXPECT_FALSE(SelectedPair("", "").Any());
}

// Twelve units of borders and gap come off before halving: (304 - 12) / 2 = 146, (278 - 12) / 2 =
// 133, and a width of 12 leaves 0.
TEST(NavigatorLogic, LeftColumnsTakeHalfOfTheWidthLessBordersAndGap) {
  EXPECT_EQ(NavigatorColumnWidth(304), 146);
  EXPECT_EQ(NavigatorColumnWidth(278), 133);
  EXPECT_EQ(NavigatorColumnWidth(12), 0);
}

}  // namespace
