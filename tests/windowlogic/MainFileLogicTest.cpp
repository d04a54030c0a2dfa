// The main window's file and layout rules without a window: numbered backup
// names, saving with a backup on disk (also when every name is taken or the
// save is killed), what a drop does, the stored split position and default
// folders, the status texts.
#include "windowlogic/MainFileLogic.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ReplaceFile.h"
#include "base/Exceptions.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"

namespace {

// Records a failed stat as a test failure that names the path, but still returns the zeroed
// struct, so the caller's checks on mode and owner fail as well instead of the test stopping.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The save the panes use: the content replaced through a temporary file.
std::function<void(const std::string&)> Replacer(const std::string& text) {
  // The text is captured by value, so the returned save can run after the caller's string is gone.
  return [text](const std::string& name) { ReplaceFileContent(name, text); };
}

// Each test gets its own TempFolder, and Unit() is a file path inside it, so backups from one test
// never count as taken in another.
class SaveWithBackupTest : public testing::Test {
 protected:
  std::string Unit() const { return folder_ / "unit1.pas"; }
  // A save that writes Text under the name it is given.
  static std::function<void(const std::string&)> Writer(const std::string& text) {
    return [text](const std::string& name) { WriteFileText(name, text); };
  }
  TempFolder folder_;
};

TEST_F(SaveWithBackupTest, TheBackupTakesTheFirstFreeNumber) {
  const struct {
    const char* name;
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {"nothing taken", {}, "unit1.pas.000.bak"},
      {"the first taken", {"unit1.pas.000.bak"}, "unit1.pas.001.bak"},
      {"a gap is filled first", {"unit1.pas.000.bak", "unit1.pas.002.bak"}, "unit1.pas.001.bak"},
      {"other files do not count", {"unit1.pas.bak", "unit2.pas.000.bak"}, "unit1.pas.000.bak"},
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps one case's taken names out of the next.
    TempFolder folder;
    WriteFileText(folder / "unit1.pas", "version 1");
    for (const std::string& name : c.taken) WriteFileText(folder / name, "taken");
    // The backup is the lowest numbered name not yet on disk: with 000 and 002 taken it is 001,
    // and the plain ".bak" and another unit's names do not block 000.
    EXPECT_EQ(SaveWithBackup(folder / "unit1.pas", Writer("version 2")).Backup, folder / c.expected) << c.name;
    EXPECT_EQ(ReadFileText(folder / c.expected), "version 1") << c.name;
  }
  // The candidate list holds the numbered names 000 to 999 in order and then the plain ".bak"
  // name, 1001 names in all, so the plain name is tried only after every number.
  const std::vector<std::string> names = BackupFileNames("/src/a.pas");
  ASSERT_EQ(names.size(), 1001u);
  EXPECT_EQ(names[0], "/src/a.pas.000.bak");
  EXPECT_EQ(names[999], "/src/a.pas.999.bak");
  EXPECT_EQ(names[1000], "/src/a.pas.bak") << "after all thousand";
}

// With every backup name taken the save still happens, and no backup is
// overwritten.
TEST_F(SaveWithBackupTest, WithEveryNameTakenTheSaveGoesAheadWithoutABackup) {
  // All names but the plain one are filled with distinct contents, so any backup that gets
  // overwritten would show.
  WriteFileText(Unit(), "version 1");
  std::vector<std::string> names = BackupFileNames(Unit());
  const std::string last = names.back();
  names.pop_back();
  for (const std::string& name : names) WriteFileText(name, "backup " + name);
  EXPECT_EQ(SaveWithBackup(Unit(), Replacer("version 2")).Backup, last) << "the name without a number is the last";

  // Now all 1001 names are taken: the save still replaces the file, returns no backup and sets
  // NamesTaken.
  const TBackupSave saved = SaveWithBackup(Unit(), Replacer("version 3"));
  EXPECT_EQ(saved.Backup, std::nullopt);
  EXPECT_TRUE(saved.NamesTaken);
  EXPECT_EQ(ReadFileText(Unit()), "version 3");
  EXPECT_EQ(ReadFileText(last), "version 1");
  for (const std::string& name : names) ASSERT_EQ(ReadFileText(name), "backup " + name);
  // The 1002 entries are the unit and its 1001 backups, so no temporary file or extra backup was
  // left.
  EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_.Path()), {})), 1002u)
      << "nothing else was made";

  // The message names the file, the first and last numbered backup names and the plain one.
  const std::string message = NoBackupMessage(Unit());
  for (const std::string& part : {Unit(), std::string("unit1.pas.000.bak"), std::string("unit1.pas.999.bak"),
                                  std::string("unit1.pas.bak")})
    EXPECT_NE(message.find(part), std::string::npos) << part << " in " << message;
  // A file that does not exist yet has nothing to back up, so its names do not count as taken.
  EXPECT_FALSE(SaveWithBackup(folder_ / "new.pas", Replacer("x")).NamesTaken) << "no file, no backup to make";
}

// Any name the file system takes can be saved; a backup name that does not
// fit counts as taken, so the save goes ahead without a backup and says so.
TEST_F(SaveWithBackupTest, ALongNameIsSavedWithTheBackupNamesThatFit) {
  // With a 255-byte name limit, a 247-byte name plus ".000.bak" (8) is 255 and fits. At 248 only
  // ".bak" fits (252 bytes), up to 251 (255). From 252 even ".bak" makes 256, so no backup is
  // made.
  const struct {
    size_t length;
    const char* backupSuffix;  // nullptr: no backup
  } cases[] = {
      {247, ".000.bak"},  // 255 bytes with it
      {248, ".bak"},
      {250, ".bak"},
      {251, ".bak"},
      {252, nullptr},
      {255, nullptr},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    // The name under test is the file name alone, made of c.length 'u' bytes inside the case's
    // folder.
    const std::string unit = folder / std::string(c.length, 'u');
    WriteFileText(unit, "version 1");
    const TBackupSave saved = SaveWithBackup(unit, Replacer("version 2"));
    EXPECT_EQ(ReadFileText(unit), "version 2") << c.length;
    if (c.backupSuffix) {
      EXPECT_EQ(saved.Backup, unit + c.backupSuffix) << c.length;
      EXPECT_EQ(ReadFileText(unit + c.backupSuffix), "version 1") << c.length;
    } else {
      EXPECT_EQ(saved.Backup, std::nullopt) << c.length;
      EXPECT_TRUE(saved.NamesTaken && saved.NamesTooLong) << c.length;
    }
    // Two entries when a backup was made and one when none was, so a failed backup attempt left
    // nothing behind.
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {})),
              c.backupSuffix ? 2u : 1u)
        << "nothing else was made, " << c.length;
  }
  // With the second argument true, the message gives the too-long reason and names only the first
  // numbered backup name.
  const std::string message = NoBackupMessage(Unit(), true);
  EXPECT_EQ(message, "The changes are saved in " + Unit() +
                         ", but no backup of the file before them was made: the name is too long for its backup "
                         "names (unit1.pas.000.bak) in this folder.");
}

// Each save backs up the file as it was just before that save, so 000 holds version 1 and 001
// holds version 2.
TEST_F(SaveWithBackupTest, EachSaveKeepsTheFileBeforeItUnderTheNextNumber) {
  WriteFileText(Unit(), "version 1");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 2")).Backup, Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 3")).Backup, Unit() + ".001.bak");
  EXPECT_EQ(ReadFileText(Unit()), "version 3");
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), "version 1");
  EXPECT_EQ(ReadFileText(Unit() + ".001.bak"), "version 2");

  // Once 000 is removed it is free again, and the next save takes it rather than 002.
  std::filesystem::remove(Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 4")).Backup, Unit() + ".000.bak") << "the gap is filled";
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), "version 3");
}

// A folder under a backup name counts as taken, and the backup moves on to the next number.
TEST_F(SaveWithBackupTest, AFolderOfTheBackupNameIsPassedOver) {
  WriteFileText(Unit(), "version 1");
  std::filesystem::create_directory(Unit() + ".000.bak");
  EXPECT_EQ(SaveWithBackup(Unit(), Writer("version 2")).Backup, Unit() + ".001.bak");
  EXPECT_EQ(ReadFileText(Unit() + ".001.bak"), "version 1");
}

// With no file, no backup is made, NamesTaken stays false, and the save still creates the file.
TEST_F(SaveWithBackupTest, WithoutTheFileThereIsNoBackupAndTheSaveStillRuns) {
  const TBackupSave saved = SaveWithBackup(Unit(), Writer("new"));
  EXPECT_EQ(saved.Backup, std::nullopt);
  EXPECT_FALSE(saved.NamesTaken);
  EXPECT_EQ(ReadFileText(Unit()), "new");
  EXPECT_FALSE(std::filesystem::exists(Unit() + ".000.bak"));
}

// The save's exception reaches the caller, yet the file keeps version 1 under its name and no
// backup is left behind.
TEST_F(SaveWithBackupTest, AFailedSavePutsTheFileBackUnderItsName) {
  WriteFileText(Unit(), "version 1");
  EXPECT_THROW(SaveWithBackup(Unit(), [](const std::string&) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  EXPECT_EQ(ReadFileText(Unit()), "version 1");
  EXPECT_FALSE(std::filesystem::exists(Unit() + ".000.bak"));
}

// Two links deep: Unit() points to middle.pas, which points to real/unit1.pas, and both links must
// survive the save unchanged.
TEST_F(SaveWithBackupTest, ALinkStaysALinkAndItsTargetGetsTheSave) {
  // The link names a file in another folder, through a second link.
  std::filesystem::create_directory(folder_ / "real");
  WriteFileText(folder_ / "real/unit1.pas", "version 1");
  std::filesystem::create_symlink("real/unit1.pas", folder_ / "middle.pas");
  std::filesystem::create_symlink("middle.pas", Unit());
  EXPECT_EQ(SaveWithBackup(Unit(), Replacer("version 2")).Backup, Unit() + ".000.bak");
  EXPECT_TRUE(std::filesystem::is_symlink(Unit()));
  EXPECT_EQ(std::filesystem::read_symlink(Unit()), "middle.pas");
  EXPECT_EQ(std::filesystem::read_symlink(folder_ / "middle.pas"), "real/unit1.pas");
  EXPECT_EQ(ReadFileText(folder_ / "real/unit1.pas"), "version 2");
  // The backup is a plain file in the folder of the name that was saved, not in the target's
  // folder.
  EXPECT_FALSE(std::filesystem::is_symlink(Unit() + ".000.bak")) << "the backup is a copy beside the link";
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), "version 1");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "real/unit1.pas.000.bak"));
}

TEST_F(SaveWithBackupTest, TheFileAndItsBackupKeepModeOwnerAndGroup) {
  // As root the file belongs to someone else; otherwise to the user.
  const uid_t owner = ::geteuid() == 0 ? 1234 : ::getuid();
  const gid_t group = ::geteuid() == 0 ? 5678 : ::getgid();
  // Each mode starts from a rewritten file; removing the backup at the end of the pass lets the
  // next pass check a backup made afresh.
  for (const mode_t mode : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    WriteFileText(Unit(), "version 1");
    ASSERT_EQ(::chown(Unit().c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(Unit().c_str(), mode), 0);
    const std::optional<std::string> backup = SaveWithBackup(Unit(), Replacer("version 2")).Backup;
    ASSERT_TRUE(backup);
    for (const std::string& name : {Unit(), *backup}) {
      const struct stat st = StatOf(name);
      // Only the permission bits are compared; masking with 07777 drops the file type bits.
      EXPECT_EQ(st.st_mode & 07777, mode) << name;
      EXPECT_EQ(st.st_uid, owner) << name;
      EXPECT_EQ(st.st_gid, group) << name;
    }
    EXPECT_EQ(ReadFileText(Unit()), "version 2");
    std::filesystem::remove(*backup);
  }
}

// A folder the saving user may not write: the backup cannot be made, so the
// save stops before the file is touched. The save runs in a child that
// drops root's privileges, for which no folder is closed.
TEST_F(SaveWithBackupTest, ABackupThatCannotBeMadeLeavesEverythingAsItWas) {
  // The target is writable by everyone and the folder is read-only, so only creating the backup in
  // the folder can fail.
  WriteFileText(folder_ / "target.pas", "version 1");
  std::filesystem::create_symlink("target.pas", Unit());
  ASSERT_EQ(::chmod((folder_ / "target.pas").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0555), 0);
  // Forking lets the child drop root without changing the test process, which must restore the
  // folder afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child exits 3 if dropping root fails, 0 only if the save raises EInOutError, and 1 if
    // the save returns without raising.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    try {
      SaveWithBackup(Unit(), Replacer("version 2"));
    } catch (const EInOutError&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The folder's mode is restored before any check, so the folder can be cleaned up even when a
  // check fails.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save raised its file error";
  EXPECT_EQ(ReadFileText(folder_ / "target.pas"), "version 1");
  EXPECT_EQ(std::filesystem::read_symlink(Unit()), "target.pas");
  // Only the target and the link remain, so no backup or temporary file was made.
  EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_.Path()), {})), 2u);
}

TEST_F(SaveWithBackupTest, AFailedSaveThroughALinkLeavesLinkTargetAndFolderAsTheyWere) {
  WriteFileText(folder_ / "target.pas", "version 1");
  std::filesystem::create_symlink("target.pas", Unit());
  // The save's file error propagates unchanged, and the link, its target and the folder's entries
  // stay as they were.
  EXPECT_THROW(SaveWithBackup(Unit(), [](const std::string&) { throw EInOutError("disk full"); }), EInOutError);
  EXPECT_EQ(std::filesystem::read_symlink(Unit()), "target.pas");
  EXPECT_EQ(ReadFileText(folder_ / "target.pas"), "version 1");
  EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_.Path()), {})), 2u);
}

// A backup whose save was killed before it got its name: no backup shows
// part of the file, and the next save clears the part and makes the backup.
TEST_F(SaveWithBackupTest, ABackupKilledBeforeItsNameLeavesNoBackupCutShort) {
  // The killed backup holds only the first 40000 of the 100000 bytes, and after the kill nothing
  // may sit under the .000.bak name.
  const std::string version1(100000, '1');
  WriteFileText(Unit(), version1);
  HeldTemporaryFile backup(Unit() + ".000.bak", version1.substr(0, 40000));
  backup.Kill();
  EXPECT_FALSE(std::filesystem::exists(Unit() + ".000.bak"));
  EXPECT_EQ(SaveWithBackup(Unit(), Replacer("version 2")).Backup, Unit() + ".000.bak");
  EXPECT_EQ(ReadFileText(Unit() + ".000.bak"), version1);
  EXPECT_FALSE(std::filesystem::exists(backup.Name()));
}

// kill -9 at any moment of a run of saves: the file and every backup under
// its final name hold one whole version, and the next save removes what
// the killed one left.
TEST_F(SaveWithBackupTest, ASaveKilledAtAnyMomentLeavesEveryNamedFileWhole) {
  // The three versions differ in letter and length (1 MiB, 1 MiB plus one byte, 1.5 MiB), so any
  // cut or mixed file matches none of them.
  const std::string versions[] = {std::string(1 << 20, 'a'), std::string((1 << 20) + 1, 'b'),
                                  std::string(3 << 19, 'c')};
  WriteFileText(Unit(), versions[0]);
  // Lists the folder entries whose names TemporaryFileNumber does not recognise: the file and its
  // backups.
  const auto named = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      if (!TemporaryFileNumber(entry.path().filename().string())) names.push_back(entry.path());
    return names;
  };
  for (int run = 0; run < 12; ++run) {
    // Flushing before the fork keeps buffered output from being copied into the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves without end, cycling through versions b, c, a, until it is killed.
      for (int i = 1;; ++i) SaveWithBackup(Unit(), Replacer(versions[i % 3]));
    }
    // The kill comes 0, 4, 8 ... up to 44 ms in over the 12 runs, so it lands at different points
    // of a save.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * run));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const std::string& name : named()) {
      const std::string content = ReadFileText(name);
      EXPECT_TRUE(content == versions[0] || content == versions[1] || content == versions[2])
          << name << " holds " << content.size() << " bytes, after " << 4 * run << " ms";
    }
  }
  // One more save must clear what the killed saves left, so every remaining entry is a named file.
  SaveWithBackup(Unit(), Replacer("last"));
  EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_.Path()), {})),
            named().size())
      << "no temporary file is left";
}

// As the cases show, two or more files make a pair only when the first two exist, and later names
// are ignored; a single file needs a pane and must exist.
TEST(MainFileLogic, WhatADropDoes) {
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
  // Each case gives its name so a failing expectation shows which case it came from.
  for (const auto& c : cases) EXPECT_EQ(DropAction(c.files, c.pane, exists), c.expected) << c.name;
}

// A stored split position is kept up to exactly three quarters of the width (300 of 400, and 300
// of 401, which is 300.75); beyond that it falls back to 200.
TEST(MainFileLogic, StoredLayoutValues) {
  EXPECT_EQ(RestoredSplitPos(200, 400), 200);
  EXPECT_EQ(RestoredSplitPos(300, 400), 300) << "three quarters exactly";
  EXPECT_EQ(RestoredSplitPos(301, 400), 200);
  EXPECT_EQ(RestoredSplitPos(300, 401), 300);
  EXPECT_EQ(RestoredSplitPos(302, 401), 200);

  // Only "/src" counts as existing, so any other folder is treated as gone.
  const auto exists = [](const std::string& folder) { return folder == "/src"; };
  EXPECT_EQ(RestoredDefaultFolder("/src", exists), "/src");
  EXPECT_EQ(RestoredDefaultFolder("/gone", exists), "") << "never the program's folder";
  EXPECT_EQ(RestoredDefaultFolder("", exists), "");

  // Relative folders mean the same as from the current folder.
  const CurrentFolder root("/");
  EXPECT_EQ(RestoredDefaultFolder("src", exists), "/src");
  EXPECT_EQ(RestoredDefaultFolder("./src/", exists), "/src");
  // The stored folder is made absolute and normalised, with the trailing slash and ".." steps
  // removed and the letter case kept; an empty folder stays empty.
  for (const auto& [folder, stored] :
       {std::pair{"", ""}, {"crlf", "/crlf"}, {"crlf/../src/", "/src"}, {"/p/Src/", "/p/Src"}})
    EXPECT_EQ(StoredDefaultFolder(folder), stored) << folder;
}

// A file name without a folder part falls through to the current folder, just as an empty one
// does.
TEST(MainFileLogic, TheNavigatorShowsTheDefaultFolderElseTheFilesFolderElseTheCurrentOne) {
  const CurrentFolder current("/tmp");
  EXPECT_EQ(NavigatorFolder("/kept", "/src/unit1.pas"), "/kept");
  EXPECT_EQ(NavigatorFolder("", "/src/unit1.pas"), "/src");
  EXPECT_EQ(NavigatorFolder("", "unit1.pas"), "/tmp");
  EXPECT_EQ(NavigatorFolder("", ""), "/tmp");
}

// Line and column are counted from zero and shown from one, so 41, 6 becomes "42 : 7"; the
// modified flag gives the second text.
TEST(MainFileLogic, StatusTexts) {
  EXPECT_EQ(PaneStatus(0, 0, false), (TPaneStatus{"1 : 1", ""}));
  EXPECT_EQ(PaneStatus(41, 6, true), (TPaneStatus{"42 : 7", "Modified"}));
}

}  // namespace
