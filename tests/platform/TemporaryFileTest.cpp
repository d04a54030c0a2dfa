// Temporary files: named only when complete and never over another file,
// and the leftovers of killed saves told apart from every other file.
#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"

namespace {

using TNaming = TTemporaryFile::TNaming;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::string ExtractName(const std::string& path) { return std::filesystem::path(path).filename(); }

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

TEST(TemporaryFileTest, TheNameCarriesTheInodeNumber) {
  EXPECT_EQ(TemporaryFileName("/src/unit1.pas", 0x1a2b), "/src/unit1.pas.1a2b.tmp");
  EXPECT_EQ(TemporaryFileNumber("unit1.pas.1a2b.tmp"), 0x1a2bu);
  EXPECT_EQ(TemporaryFileNumber("registry.reg.ffffffffffffffff.tmp"), static_cast<ino_t>(~0ull));
  for (const char* other : {"unit1.pas.tmp", "unit1.pas..tmp", ".1a2b.tmp", "unit1.pas.1a2b", "unit1.pas.1a2g.tmp",
                            "unit1.pas.-1a2b.tmp", "unit1.pas.10000000000000000.tmp", "unit1.pas.1a2b.tmp.bak"})
    EXPECT_EQ(TemporaryFileNumber(other), std::nullopt) << other;
}

// Both ways of making one: the file is nowhere under a final name before
// it is complete, takes a free name, and never an existing one.
TEST(TemporaryFileTest, AFileGetsAFreeNameOnlyWhenComplete) {
  for (const TNaming naming : {TNaming::Unnamed, TNaming::Named}) {
    SCOPED_TRACE(naming == TNaming::Unnamed ? "unnamed" : "named");
    TempFolder folder;
    WriteFileText(folder / "unit1.pas.000.bak", "kept");
    {
      TTemporaryFile file(folder / "unit1.pas.000.bak", naming);
      file.Write("complete ");
      file.Write("copy");
      file.Sync();
      for (const std::string& name : Entries(folder.Path()))
        EXPECT_TRUE(name == "unit1.pas.000.bak" || TemporaryFileNumber(name)) << name;
      if (!file.Name().empty()) {
        EXPECT_EQ(TemporaryFileNumber(ExtractName(file.Name())), InodeOf(file.Name()));
      }
      EXPECT_FALSE(file.LinkAs(folder / "unit1.pas.000.bak"));
      EXPECT_TRUE(file.LinkAs(folder / "unit1.pas.001.bak"));
      EXPECT_TRUE(file.Name().empty());
    }
    EXPECT_EQ(ReadFileText(folder / "unit1.pas.000.bak"), "kept");
    EXPECT_EQ(ReadFileText(folder / "unit1.pas.001.bak"), "complete copy");
    EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"unit1.pas.000.bak", "unit1.pas.001.bak"}));
  }
}

TEST(TemporaryFileTest, ARenameReplacesTheTargetAndAnUnusedFileLeavesNothing) {
  for (const TNaming naming : {TNaming::Unnamed, TNaming::Named}) {
    TempFolder folder;
    WriteFileText(folder / "unit1.pas", "old");
    {
      TTemporaryFile file(folder / "unit1.pas", naming);
      file.Write("new");
      file.RenameOver(folder / "unit1.pas");
    }
    {
      TTemporaryFile unused(folder / "unit1.pas", naming);
      unused.Write("given up");
    }
    EXPECT_EQ(ReadFileText(folder / "unit1.pas"), "new");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"unit1.pas"});
  }
  TempFolder folder;
  EXPECT_THROW(TTemporaryFile(folder / "missing/unit1.pas"), EInOutError);
}

// Only the temporary files that killed saves left are removed: a file of
// the same name pattern that is no such leftover stays, and so does one
// that a running save holds, until that save is gone.
TEST(TemporaryFileTest, LeftoversOfKilledSavesAloneAreRemoved) {
  TempFolder folder;
  HeldTemporaryFile killed(folder / "unit1.pas", "part of a save");
  HeldTemporaryFile killedBackup(folder / "unit1.pas.000.bak", "part of a backup");
  HeldTemporaryFile running(folder / "unit2.pas", "a save going on");
  killed.Kill();
  killedBackup.Kill();

  // Files that look like leftovers and are none.
  WriteFileText(folder / "unit1.pas", "source");
  WriteFileText(folder / "unit1.pas.Ab12Cd.tmp", "another program's, or an older version's");
  WriteFileText(folder / "unit1.pas.1.tmp", "a number that is not its own");
  WriteFileText(folder / "notes.tmp", "the user's");
  const std::string own = folder / "own";
  WriteFileText(own, "linked");
  const std::string link = TemporaryFileName(folder / "link", InodeOf(own));
  std::filesystem::create_symlink(own, link);
  std::filesystem::create_directory(folder / "sub");
  const std::string subfolder = TemporaryFileName(folder / "sub", InodeOf(folder / "sub"));
  std::filesystem::rename(folder / "sub", subfolder);
  const std::set<std::string> kept = {
      "unit1.pas", "unit1.pas.Ab12Cd.tmp", "unit1.pas.1.tmp", "notes.tmp", "own", ExtractName(link),
      ExtractName(subfolder), ExtractName(running.Name())};

  RemoveAbandonedTemporaryFiles(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kept);
  EXPECT_EQ(ReadFileText(running.Name()), "a save going on");

  running.Kill();
  RemoveAbandonedTemporaryFiles(folder.Path());
  std::set<std::string> left = kept;
  left.erase(ExtractName(running.Name()));
  EXPECT_EQ(Entries(folder.Path()), left);
}

}  // namespace
