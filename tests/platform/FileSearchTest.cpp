// Folder listings by mask: case-insensitive masks, regular files only,
// hidden names included, no shell glob.
#include "platform/FileSearch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "tests/TempFolder.h"

namespace {

TEST(FileSearch, Masks) {
  struct Case { const char* name; const char* mask; bool matches; } cases[] = {
      {"a.pas", "*.pas", true},   {"A.PAS", "*.pas", true},   {"a.pas.bak", "*.pas", false},
      {".hidden.pas", "*.pas", true}, {"a.pa", "*.pas", false}, {"x.~pa", "*.~pa", true},
      {"ab", "a?", true},         {"a", "a?", false},         {"abc", "*", true},
      {"", "*", true},            {"a[1].pas", "*.pas", true}, {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},   {"\xC4.pas", "\xE4.pas", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FileSearch, ListsRegularFilesAndFollowsLinks) {
  const TempFolder folder;
  const std::string dir = folder / "we*ird[1]?";
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  for (const char* name : {"a.pas", "B.PAS", ".h.pas", "c.txt"}) std::ofstream(dir + "/" + name) << "x";
  ASSERT_EQ(::mkdir((dir + "/sub.pas").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("a.pas", (dir + "/link.pas").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir + "/dangling.pas").c_str()), 0);
  auto files = ListFolder(dir, "*.pas", false);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{".h.pas", "B.PAS", "a.pas", "link.pas"}));
  auto withFolders = ListFolder(dir + "/", "*.pas", true);
  EXPECT_NE(std::find(withFolders.begin(), withFolders.end(), "sub.pas"), withFolders.end());
  EXPECT_TRUE(ListFolder(dir + "/none", "*", false).empty());
}

}  // namespace
