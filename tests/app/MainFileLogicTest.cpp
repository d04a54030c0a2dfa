// The main window's file and layout rules without a window: numbered backup
// names, saving with a backup on disk, what a drop does, the stored split
// position and default folders, the status texts.
#include "app/MainFileLogic.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

namespace {

// Each case lists the names the existence callback reports as taken. The expected name is the
// lowest three-digit number not among them, so with 000 and 002 taken, 001 comes back before 003.
TEST(MainFileLogic, BackupNameIsTheFirstFreeNumber) {
  const struct {
    const char* name;
    std::set<std::string> taken;
    std::string expected;
  } cases[] = {
      {"nothing taken", {}, "unit1.pas.000.bak"},
      {"the first taken", {"unit1.pas.000.bak"}, "unit1.pas.001.bak"},
      {"a gap is filled first", {"unit1.pas.000.bak", "unit1.pas.002.bak"}, "unit1.pas.001.bak"},
      {"other files do not count", {"unit1.pas.bak", "unit2.pas.000.bak"}, "unit1.pas.000.bak"},
  };
  for (const auto& c : cases) {
    // The callback is the only view of the disk that BackupFileName gets here, so these cases need
    // no files; c.name labels a failing case.
    EXPECT_EQ(BackupFileName("unit1.pas", [&](const std::string& n) { return c.taken.contains(n); }), c.expected)
        << c.name;
  }
  // Every name asked about is reported as taken, and insert().second records each query, so
  // afterwards the set holds exactly the names that were tried.
  std::set<std::string> asked;
  // With 000 to 999 all taken, the expected answer is the plain name plus ".bak" with no number.
  EXPECT_EQ(BackupFileName("/src/a.pas", [&](const std::string& n) { return asked.insert(n).second; }),
            "/src/a.pas.bak")
      << "all thousand taken";
  // Exactly 1000 distinct queries means each number from 000 to 999 was tried once, and the last
  // of them, 999, is among them.
  EXPECT_EQ(asked.size(), 1000u);
  EXPECT_TRUE(asked.contains("/src/a.pas.999.bak"));
}

// Each test object gets its own temporary folder, and Unit names a file inside it, so the saves in
// one test never see another test's files.
class SaveWithBackupTest : public testing::Test {
 protected:
  std::string Unit() const { return folder_ / "unit1.pas"; }
  // A save that writes Text under the name it is given.
  static std::function<void(const std::string&)> Writer(const std::string& text) {
    // The lambda holds its own copy of text, so the writer stays usable after the caller's string
    // is gone.
    return [text](const std::string& name) { WriteFileText(name, text); };
  }
  TempFolder folder_;
};

// The first save backs up the file as it was under 000. The second backs up the first save's text
// under 001, and the file ends with the third version.
TEST_F(SaveWithBackupTest, EachSaveKeepsTheFileBeforeItUnderTheNextNumber) {
  WriteFileText(Unit(), "version 1");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 2")), Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 3")), Unit() + ".001.bak");
  EXPECT_EQ(ReadFileText(Unit()), "version 3");
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), "version 1");
  EXPECT_EQ(ReadFileText(Unit() + ".001.bak"), "version 2");

  // Removing 000 frees the lowest number again, so the next backup fills that gap instead of
  // taking 002, and it holds version 3.
  std::filesystem::remove(Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 4")), Unit() + ".000.bak") << "the gap is filled";
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), "version 3");
}

// A directory at the 000 name counts as taken, so the backup goes to 001 and still holds the text
// from before the save.
TEST_F(SaveWithBackupTest, AFolderOfTheBackupNameIsPassedOver) {
  WriteFileText(Unit(), "version 1");
  std::filesystem::create_directory(Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 2")), Unit() + ".001.bak");
  EXPECT_EQ(ReadFileText(Unit() + ".001.bak"), "version 1");
}

TEST_F(SaveWithBackupTest, WithoutTheFileThereIsNoBackupAndTheSaveStillRuns) {
  // With no file to keep, SaveWithBackup returns nullopt instead of a name, runs the writer anyway
  // and makes no 000 file.
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("new")), std::nullopt);
  EXPECT_EQ(ReadFileText(Unit()), "new");
  EXPECT_FALSE(std::filesystem::exists(Unit() + ".000.bak"));
}

TEST_F(SaveWithBackupTest, AFailedSavePutsTheFileBackUnderItsName) {
  WriteFileText(Unit(), "version 1");
  // The writer throws. The exception passes out unchanged, the file keeps its old text under its
  // own name, and no backup is left behind.
  EXPECT_THROW(SaveWithBackup(Unit(), [](const std::string&) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  EXPECT_EQ(ReadFileText(Unit()), "version 1");
  EXPECT_FALSE(std::filesystem::exists(Unit() + ".000.bak"));
}

TEST(MainFileLogic, WhatADropDoes) {
  // Only a.pas and b.pas exist. A pane of nullopt stands for a drop outside both panes.
  const std::set<std::string> existing = {"a.pas", "b.pas"};
  const auto exists = [&](const std::string& n) { return existing.contains(n); };
  using enum TDropAction;
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::optional<TPaneSide> pane;
    TDropAction expected;
  } cases[] = {
      {"two files", {"a.pas", "b.pas"}, std::nullopt, daPair},
      {"two files on a pane", {"a.pas", "b.pas"}, TPaneSide::psNew, daPair},
      {"a third is ignored", {"a.pas", "b.pas", "missing.pas"}, std::nullopt, daPair},
      {"the second missing", {"a.pas", "missing.pas", "b.pas"}, std::nullopt, daNothing},
      {"one on the old pane", {"a.pas"}, TPaneSide::psOld, daOldPane},
      {"one on the new pane", {"b.pas"}, TPaneSide::psNew, daNewPane},
      {"one elsewhere", {"a.pas"}, std::nullopt, daNothing},
      {"one missing", {"missing.pas"}, TPaneSide::psOld, daNothing},
      {"none", {}, TPaneSide::psOld, daNothing},
  };
  // The table's rule: two existing files first in the list make a pair whatever the pane and
  // whatever follows. A missing one among the first two does nothing. A single existing file loads
  // only when it is dropped on a pane. An empty list does nothing.
  for (const auto& c : cases) EXPECT_EQ(DropAction(c.files, c.pane, exists), c.expected) << c.name;
}

TEST(MainFileLogic, StoredLayoutValues) {
  // A stored split is kept when it is at most three quarters of the size, otherwise half the size
  // is used. With 400, 300 is exactly 3/4 and is kept, while 301 falls back to 200.
  EXPECT_EQ(RestoredSplitPos(200, 400), 200);
  EXPECT_EQ(RestoredSplitPos(300, 400), 300) << "three quarters exactly";
  EXPECT_EQ(RestoredSplitPos(301, 400), 200);
  // With 401, three quarters is 300.75: 300 is kept, and 302 falls back to 401 / 2, which is 200
  // in integer division.
  EXPECT_EQ(RestoredSplitPos(300, 401), 300);
  EXPECT_EQ(RestoredSplitPos(302, 401), 200);

  // Only "/src" exists. A stored folder that is gone or empty falls back to the second argument.
  const auto exists = [](const std::string& folder) { return folder == "/src"; };
  EXPECT_EQ(RestoredDefaultFolder("/src", "/opt/brevant/", exists), "/src");
  EXPECT_EQ(RestoredDefaultFolder("/gone", "/opt/brevant/", exists), "/opt/brevant/");
  EXPECT_EQ(RestoredDefaultFolder("", "/opt/brevant/", exists), "/opt/brevant/");

  // Relative folders mean the same as from the current folder.
  const CurrentFolder root("/");
  // With "/" as the current folder, "src" and "./src/" both resolve to the absolute "/src", and
  // the trailing slash is dropped.
  EXPECT_EQ(RestoredDefaultFolder("src", "/opt/brevant/", exists), "/src");
  EXPECT_EQ(RestoredDefaultFolder("./src/", "/opt/brevant/", exists), "/src");
  // StoredDefaultFolder makes a name absolute and normal. "crlf/../src/" collapses to "/src",
  // trailing slashes go, letter case is kept, and an empty name stays empty.
  for (const auto& [folder, stored] :
       {std::pair{"", ""}, {"crlf", "/crlf"}, {"crlf/../src/", "/src"}, {"/p/Src/", "/p/Src"}})
    EXPECT_EQ(StoredDefaultFolder(folder), stored) << folder;
}

TEST(MainFileLogic, StatusTexts) {
  // PaneStatus takes a zero-based line and column and shows them one-based as "line : column". The
  // second text is "Modified" only when the flag is set.
  EXPECT_EQ(PaneStatus(0, 0, false), (TPaneStatus{"1 : 1", ""}));
  EXPECT_EQ(PaneStatus(41, 6, true), (TPaneStatus{"42 : 7", "Modified"}));
}

}  // namespace
