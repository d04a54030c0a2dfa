// Replacing a file through a temporary file: the new content, the kept
// permissions and links, and failures that leave everything as it was.
#include "platform/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ReplaceFileTest, ReplacesTheContentAndKeepsThePermissions) {
  TempFolder folder;
  const std::string name = folder / "unit.pas";
  WriteFileText(name, "old content that is longer\r\n");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  ReplaceFileContent(name, std::string("new\0text\r\n", 10));
  EXPECT_EQ(ReadFileText(name), std::string("new\0text\r\n", 10));
  EXPECT_EQ(ModeOf(name), 0640u);
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);  // no temporary file left
}

TEST(ReplaceFileTest, NewFilesGetTheUsualOrThePrivatePermissions) {
  TempFolder folder;
  const mode_t saved = ::umask(027);
  ReplaceFileContent(folder / "ordinary.pas", "x");
  ReplaceFileContent(folder / "private.reg", "y", TNewFileAccess::Private);
  ::umask(saved);
  EXPECT_EQ(ModeOf(folder / "ordinary.pas"), 0640u);
  EXPECT_EQ(ModeOf(folder / "private.reg"), 0600u);
  EXPECT_EQ(ReadFileText(folder / "ordinary.pas"), "x");
}

TEST(ReplaceFileTest, ALinkKeepsPointingToTheReplacedFile) {
  TempFolder folder;
  WriteFileText(folder / "target.pas", "old");
  std::filesystem::create_symlink(folder / "target.pas", folder / "link.pas");
  ReplaceFileContent(folder / "link.pas", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.pas"));
  EXPECT_EQ(ReadFileText(folder / "target.pas"), "new");
}

TEST(ReplaceFileTest, FailuresRaiseAndLeaveEverythingAsItWas) {
  TempFolder folder;
  try {
    ReplaceFileContent(folder / "missing/unit.pas", "x");
    ADD_FAILURE() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(folder / "missing/unit.pas"), std::string::npos) << e.what();
  }
  // A folder cannot be replaced by a file: the rename fails.
  std::filesystem::create_directory(folder / "unit.pas");
  WriteFileText(folder / "unit.pas/inside", "kept");
  EXPECT_THROW(ReplaceFileContent(folder / "unit.pas", "x"), EInOutError);
  EXPECT_EQ(ReadFileText(folder / "unit.pas/inside"), "kept");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(ReplaceFileTest, ASaveMayGoToANewNameOrAWritableRegularFile) {
  TempFolder folder;
  WriteFileText(folder / "unit.pas", "x");
  std::filesystem::create_directory(folder / "sub");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  std::filesystem::create_symlink(folder / "unit.pas", folder / "link.pas");
  std::filesystem::create_symlink(folder / "gone.pas", folder / "dangling.pas");
  struct Case {
    std::string name;
    bool may;
  } cases[] = {
      {"", false},
      {folder / "unit.pas", true},
      {folder / "new.pas", true},
      {folder / "missing/unit.pas", true},  // the save reports the missing folder
      {folder / "link.pas", true},
      {folder / "dangling.pas", true},  // the save makes the file it names
      {folder / "sub", false},
      {folder / "pipe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanReplaceFile(c.name), c.may) << "'" << c.name << "'";
}

TEST(ReplaceFileTest, ASaveMayNotGoToAFileTheUserMayNotWrite) {
  TempFolder folder;
  WriteFileText(folder / "readonly.pas", "x");
  WriteFileText(folder / "writable.pas", "x");
  ASSERT_EQ(::chmod((folder / "readonly.pas").c_str(), 0444), 0);
  std::filesystem::create_symlink(folder / "readonly.pas", folder / "link.pas");
  RunUnprivileged(folder.Path(), [&] {
    EXPECT_FALSE(CanReplaceFile(folder / "readonly.pas"));
    EXPECT_FALSE(CanReplaceFile(folder / "link.pas")) << "a link to it";
    EXPECT_TRUE(CanReplaceFile(folder / "writable.pas"));
  });
}

// The reasons the user is told when a save is refused: those that hold for
// root too, then those of an ordinary user.
TEST(ReplaceFileTest, ARefusedSaveSaysWhy) {
  TempFolder folder;
  WriteFileText(folder / "unit.pas", "x");
  std::filesystem::create_directory(folder / "sub");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  const struct {
    std::string name;
    std::string refusal;
  } cases[] = {
      {"", "No file name"},
      {folder / "sub", "Is a directory"},
      {folder / "pipe", "Not a regular file"},
      {folder / "unit.pas", ""},
      {folder / "new.pas", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceRefusal(c.name), c.refusal) << "'" << c.name << "'";

  // A folder the user may not write, and in it a file open to all.
  TempFolder closed;
  WriteFileText(closed / "open.pas", "x");
  ASSERT_EQ(::chmod((closed / "open.pas").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(closed.Path().c_str(), 0555), 0);
  WriteFileText(folder / "readonly.pas", "x");
  ASSERT_EQ(::chmod((folder / "readonly.pas").c_str(), 0444), 0);
  std::filesystem::create_symlink(closed / "open.pas", folder / "link.pas");
  const std::string closedFolder = "Permission denied for the folder " + closed.Path();
  RunUnprivileged(folder.Path(), [&] {
    EXPECT_EQ(ReplaceRefusal(folder / "readonly.pas"), "The file is read-only");
    EXPECT_EQ(ReplaceRefusal(closed / "open.pas"), closedFolder) << "written, but not replaced in its folder";
    EXPECT_EQ(ReplaceRefusal(folder / "link.pas"), closedFolder) << "the folder of the file the link names";
    EXPECT_EQ(ReplaceRefusal(closed / "new.pas"), closedFolder);
    EXPECT_EQ(ReplaceRefusal(folder / "unit.pas"), "");
  });
  // Someone else's file: as root, the unprivileged user meets root's.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod((closed / "open.pas").c_str(), 0644), 0);
    RunUnprivileged(folder.Path(), [&] { EXPECT_EQ(ReplaceRefusal(closed / "open.pas"), "Permission denied"); });
  }
}

// What a save wrote is what a later look at the file finds, through a link
// too, so that the next save sees no change made by another program.
TEST(ReplaceFileTest, ASaveGivesTheStampOfWhatItWrote) {
  TempFolder folder;
  WriteFileText(folder / "target.pas", "old");
  std::filesystem::create_symlink("target.pas", folder / "link.pas");
  for (const std::string& name : {folder / "new.pas", folder / "target.pas", folder / "link.pas"}) {
    const TFileStamp stamp = ReplaceFileContent(name, "saved by " + name);
    EXPECT_EQ(DiskChangeSince(name, stamp), TDiskChange::dcNone) << name;
    EXPECT_EQ(stamp, FileStampAfterRead(name, "saved by " + name)) << name;
  }
}

// A rename gives the name a new file: a second hard link of the old one
// keeps the old content.
TEST(ReplaceFileTest, AHardLinkKeepsTheOldContent) {
  TempFolder folder;
  WriteFileText(folder / "unit.pas", "old");
  std::filesystem::create_hard_link(folder / "unit.pas", folder / "other.pas");
  ReplaceFileContent(folder / "unit.pas", "new");
  EXPECT_EQ(ReadFileText(folder / "unit.pas"), "new");
  EXPECT_EQ(ReadFileText(folder / "other.pas"), "old");
  EXPECT_EQ(std::filesystem::hard_link_count(folder / "other.pas"), 1u);
}

// A save into a folder removes what killed saves left there, of any file,
// and nothing else.
TEST(ReplaceFileTest, ASaveRemovesTheLeftoversOfKilledSavesInItsFolder) {
  TempFolder folder;
  HeldTemporaryFile killed(folder / "other.pas", "part of another file's save");
  killed.Kill();
  WriteFileText(folder / "unit.pas.Ab12Cd.tmp", "not a leftover of ours");
  ReplaceFileContent(folder / "unit.pas", "new");
  EXPECT_FALSE(std::filesystem::exists(killed.Name()));
  EXPECT_EQ(EntriesIn(folder.Path()), 2u);
  EXPECT_EQ(ReadFileText(folder / "unit.pas.Ab12Cd.tmp"), "not a leftover of ours");
}

}  // namespace
