// Replacing a file through a temporary file: the new content, the kept
// permissions and links, and failures that leave everything as it was.
#include "platform/ReplaceFile.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "platform/SaveWarnings.h"
#include "tests/FileSystemSeams.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

// A user other than the test's and the unprivileged one.
constexpr uid_t kOtherUser = 65533;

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

// On every kind of file system, down to one that can only create and
// rename files: saves and backups work, and what a killed save left goes
// with the next save.
TEST(ReplaceFileTest, SavesWorkWhereTheFileSystemOnlyCreatesAndRenames) {
  for (const FileSystemKind& kind : kFileSystemKinds) {
    SCOPED_TRACE(kind.Name);
    const FileSystemAs fileSystem(kind);
    TempFolder folder;
    const std::string unit = folder / "unit1.pas";
    WriteFileText(unit, "version 1");
    HeldTemporaryFile killed(unit, "part of a killed save");
    killed.Kill();
    WriteFileText(unit + ".000.bak", "taken");

    const TFreeNameCopy backup = CopyToFirstFreeName(unit, {unit + ".000.bak", unit + ".001.bak"});
    EXPECT_EQ(backup.Name, unit + ".001.bak");
    ReplaceFileContent(unit, "version 2");
    ReplaceFileContent(folder / "new.pas", "new");
    EXPECT_EQ(ReadFileText(unit), "version 2");
    EXPECT_EQ(ReadFileText(unit + ".000.bak"), "taken");
    EXPECT_EQ(ReadFileText(unit + ".001.bak"), "version 1");
    EXPECT_EQ(ReadFileText(folder / "new.pas"), "new");
    EXPECT_EQ(EntriesIn(folder.Path()), 4u) << "the killed save's file is gone, nothing else is left";
  }
}

// Names as long as the file system takes are saved; backup names that do
// not fit are passed over as taken ones are, and said to be too long.
TEST(ReplaceFileTest, ALongNameIsSavedAndItsBackupNamesMayNotFit) {
  for (const FileSystemKind& kind : kFileSystemKinds) {
    SCOPED_TRACE(kind.Name);
    const FileSystemAs fileSystem(kind);
    TempFolder folder;
    const std::string unit = folder / std::string(250, 'u');
    WriteFileText(unit, "version 1");
    ReplaceFileContent(unit, "version 2");
    EXPECT_EQ(ReadFileText(unit), "version 2");

    const TFreeNameCopy tooLong = CopyToFirstFreeName(unit, {unit + ".000.bak", unit + ".001.bak"});
    EXPECT_EQ(tooLong.Name, std::nullopt);
    EXPECT_TRUE(tooLong.NamesTooLong);
    const TFreeNameCopy fits = CopyToFirstFreeName(unit, {unit + ".000.bak", unit + ".bak"});
    EXPECT_EQ(fits.Name, unit + ".bak");
    EXPECT_TRUE(fits.NamesTooLong) << "the first did not fit";
    EXPECT_EQ(ReadFileText(unit + ".bak"), "version 2");
    EXPECT_EQ(EntriesIn(folder.Path()), 2u);
  }
}

// In a shared sticky folder (/tmp) another user may make files under any
// name. One who made them under the names the next saves would try first,
// had they been predictable, blocks nothing: a taken name is passed over.
// Nor does a clean-up touch that user's files, leftovers in form or not.
TEST(ReplaceFileTest, AnotherUserCannotBlockSavesInASharedFolder) {
  for (const FileSystemKind& kind : {kFileSystemKinds[0], kFileSystemKinds[3]}) {
    SCOPED_TRACE(kind.Name);
    const FileSystemAs fileSystem(kind);
    const PredictableTemporaryNames predictable;
    TempFolder shared;
    ASSERT_EQ(::chmod(shared.Path().c_str(), 01777), 0);
    const std::string unit = shared / "unit1.pas";
    WriteFileText(unit, "version 1");
    std::vector<std::string> others;
    for (uint64_t n = 1; n <= 60; ++n)
      for (const std::string& target : {unit, unit + ".000.bak"}) others.push_back(TemporaryFileName(target, n));
    for (const std::string& name : others) WriteFileText(name, "the other user's");
    if (::geteuid() == 0) {
      for (const std::string& name : others) ASSERT_EQ(::chown(name.c_str(), kOtherUser, kOtherUser), 0);
      ASSERT_EQ(::chown(unit.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
    TempFolder own;
    RunUnprivileged(own.Path(), [&] {
      EXPECT_NO_THROW(ReplaceFileContent(unit, "version 2"));
      EXPECT_EQ(CopyToFirstFreeName(unit, {unit + ".000.bak"}).Name, unit + ".000.bak");
    });
    EXPECT_EQ(ReadFileText(unit), "version 2");
    EXPECT_EQ(ReadFileText(unit + ".000.bak"), "version 2");
    for (const std::string& name : others) EXPECT_EQ(ReadFileText(name), "the other user's") << name;
    EXPECT_EQ(EntriesIn(shared.Path()), others.size() + 2);
  }
}

std::optional<std::string> AttributeOf(const std::string& file, const std::string& name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(static_cast<size_t>(size));
  return value;
}

// A folder on a file system that takes user attributes: /tmp, else the
// current folder (the build folder); none when neither does.
std::unique_ptr<TempFolder> FolderWithUserAttributes() {
  for (const std::string& parent : {std::string("/tmp"), std::filesystem::current_path().string()}) {
    auto folder = std::make_unique<TempFolder>(parent);
    const std::string probe = *folder / "probe";
    WriteFileText(probe, "");
    const bool takes = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    std::filesystem::remove(probe);
    if (takes) return folder;
  }
  return nullptr;
}

// An access ACL in the kernel's form: the owner may read and write, the
// unprivileged user nothing at all, everyone else read.
std::string AccessListClosedToTheUnprivileged() {
  const auto entry = [](uint16_t tag, uint16_t perm, uint32_t id) {
    char bytes[8];
    std::memcpy(bytes, &tag, 2);
    std::memcpy(bytes + 2, &perm, 2);
    std::memcpy(bytes + 4, &id, 4);
    return std::string(bytes, 8);
  };
  constexpr uint32_t kNoId = 0xFFFFFFFF;
  const uint32_t version = 2;
  return std::string(reinterpret_cast<const char*>(&version), 4) + entry(0x01, 6, kNoId) +
         entry(0x02, 0, kUnprivilegedId) + entry(0x04, 4, kNoId) + entry(0x10, 4, kNoId) + entry(0x20, 4, kNoId);
}

// A save keeps the file's extended attributes, its ACL among them, and so
// does its backup.
TEST(ReplaceFileTest, ExtendedAttributesAreKept) {
  const std::unique_ptr<TempFolder> folder = FolderWithUserAttributes();
  if (!folder) GTEST_SKIP() << "neither /tmp nor the current folder takes user attributes";
  const std::string unit = *folder / "unit1.pas";
  WriteFileText(unit, "version 1");
  ASSERT_EQ(::chmod(unit.c_str(), 0644), 0);
  ASSERT_EQ(::setxattr(unit.c_str(), "user.note", "reviewed", 8, 0), 0);
  const std::string acl = AccessListClosedToTheUnprivileged();
  const bool hasAcl = ::setxattr(unit.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  const std::optional<std::string> aclBefore = AttributeOf(unit, "system.posix_acl_access");

  const TSaveWarnings warnings;
  const TFreeNameCopy backup = CopyToFirstFreeName(unit, {unit + ".000.bak"});
  ReplaceFileContent(unit, "version 2");
  EXPECT_EQ(ReadFileText(unit), "version 2");
  for (const std::string& file : {unit, unit + ".000.bak"}) {
    EXPECT_EQ(AttributeOf(file, "user.note"), "reviewed") << file;
    if (hasAcl) { EXPECT_EQ(AttributeOf(file, "system.posix_acl_access"), aclBefore) << file; }
    EXPECT_EQ(ModeOf(file), 0644u) << file;
  }
  EXPECT_TRUE(warnings.Texts().empty());
  ASSERT_EQ(backup.Name, unit + ".000.bak");
}

// An attribute the user may not give a file (a capability, which root
// gave it) is not kept: the save goes ahead, keeps the others, and warns.
TEST(ReplaceFileTest, AnAttributeThatCannotBeKeptIsAWarningNotAFailedSave) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file a capability";
  TempFolder folder;
  const std::string unit = folder / "unit1.pas";
  WriteFileText(unit, "version 1");
  for (const std::string& path : {folder.Path(), unit})
    ASSERT_EQ(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
  // After the owner: a change of owner drops capabilities.
  const uint32_t capability[5] = {0x02000000, 1u << 10, 0, 0, 0};  // version 2, CAP_NET_BIND_SERVICE
  ASSERT_EQ(::setxattr(unit.c_str(), "security.capability", capability, sizeof capability, 0), 0);
  ASSERT_EQ(::setxattr(unit.c_str(), "user.note", "reviewed", 8, 0), 0);
  TempFolder own;
  RunUnprivileged(own.Path(), [&] {
    const TSaveWarnings warnings;
    ReplaceFileContent(unit, "version 2");
    EXPECT_EQ(ReadFileText(unit), "version 2");
    EXPECT_EQ(AttributeOf(unit, "user.note"), "reviewed");
    EXPECT_EQ(AttributeOf(unit, "security.capability"), std::nullopt);
    EXPECT_EQ(warnings.Texts(), std::vector<std::string>{"Cannot keep the extended attributes of " + unit +
                                                         ": security.capability (Operation not permitted). "
                                                         "The file is saved without them."});
  });
}

}  // namespace
