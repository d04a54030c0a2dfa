// File stamps: a change another program made to a file after it was read,
// told by its size, its time and, where those agree, its bytes.
#include "platform/FileStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

// The text each case writes and hands to FileStampAfterRead as what was read.
const char kLoaded[] = "unit Unit1;\nend.\n";

// Sets the modification time of Path to Stamp's, plus Seconds.
void SetModified(const std::string& path, const TFileStamp& stamp, int seconds = 0) {
  // Seconds are widened to 64 bits before the multiplication, so a shift of 1 adds 1000000000 ns
  // without int overflow.
  const int64_t ns = stamp.ModifiedNs + int64_t{seconds} * 1000000000;
  // UTIME_OMIT leaves the access time alone. The modification time splits ns into seconds and
  // nanoseconds, e.g. 5250000000 gives {5, 250000000}.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {ns / 1000000000, ns % 1000000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Size and time differ in most cases, but where both match the bytes decide. A new file holding
// the same bytes at the same time counts as no change, a deletion is dcGone, and a folder in the
// file's place counts as changed.
TEST(FileStampTest, AChangeOnDiskIsToldBySizeTimeAndBytes) {
  const struct {
    const char* name;
    std::function<void(const std::string& file, const TFileStamp& stamp)> change;
    TDiskChange expected;
  } cases[] = {
      {"untouched", [](const std::string&, const TFileStamp&) {}, TDiskChange::dcNone},
      {"another size", [](const std::string& file, const TFileStamp&) { WriteFileText(file, "unit Unit1;\n"); },
       TDiskChange::dcChanged},
      {"only the time",
       [](const std::string& file, const TFileStamp& stamp) { SetModified(file, stamp, 1); },
       TDiskChange::dcChanged},
      {"other bytes of the same size at the same time",
       [](const std::string& file, const TFileStamp& stamp) {
         WriteFileText(file, "unit Unit2;\nend.\n");
         SetModified(file, stamp);
       },
       TDiskChange::dcChanged},
      {"the same bytes and time in a new file put in its place",
       [](const std::string& file, const TFileStamp& stamp) {
         WriteFileText(file + ".new", kLoaded);
         SetModified(file + ".new", stamp);
         std::filesystem::rename(file + ".new", file);
       },
       TDiskChange::dcNone},
      {"deleted", [](const std::string& file, const TFileStamp&) { std::filesystem::remove(file); },
       TDiskChange::dcGone},
      {"a folder in its place",
       [](const std::string& file, const TFileStamp&) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
       },
       TDiskChange::dcChanged},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string file = folder / "unit1.pas";
    WriteFileText(file, kLoaded);
    // The stamp is taken after writing, together with the loaded text, so bytes can be compared
    // later.
    const TFileStamp stamp = FileStampAfterRead(file, kLoaded);
    ASSERT_TRUE(stamp.Known()) << c.name;
    c.change(file, stamp);
    EXPECT_EQ(DiskChangeSince(file, stamp), c.expected) << c.name;
  }
  TempFolder folder;
  // A missing file gives an unknown stamp, and an empty stamp never reports a change.
  EXPECT_FALSE(FileStampAfterRead(folder / "missing.pas", "").Known());
  EXPECT_EQ(DiskChangeSince(folder / "missing.pas", TFileStamp{}), TDiskChange::dcNone)
      << "text from no file has nothing to compare";
}

// Bytes that cannot be read cannot be shown to be the same.
TEST(FileStampTest, AFileThatCannotBeReadCountsAsChanged) {
  TempFolder folder;
  const std::string file = folder / "unit1.pas";
  WriteFileText(file, kLoaded);
  const TFileStamp stamp = FileStampAfterRead(file, kLoaded);
  // Mode 0200 lets the unprivileged user stat the file but not read it. Size and time still match,
  // so the bytes would decide, and the file counts as changed.
  ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
  RunUnprivileged(folder.Path(), [&] { EXPECT_EQ(DiskChangeSince(file, stamp), TDiskChange::dcChanged); });
}

TEST(FileStampTest, SameFileFollowsLinks) {
  TempFolder folder;
  WriteFileText(folder / "a.pas", kLoaded);
  WriteFileText(folder / "copy.pas", kLoaded);
  std::filesystem::create_hard_link(folder / "a.pas", folder / "hard.pas");
  std::filesystem::create_symlink("a.pas", folder / "soft.pas");
  const struct {
    std::string other;
    bool same;
  } cases[] = {{folder / "a.pas", true},
               {folder / "hard.pas", true},
               {folder / "soft.pas", true},
               {folder.Path() + "/./a.pas", true},
               {folder / "copy.pas", false},
               {folder / "missing.pas", false}};
  // A hard link, a symbolic link and a path through "./" all name the same file. A copy with equal
  // bytes does not, and neither does a missing file.
  for (const auto& c : cases) EXPECT_EQ(SameFile(folder / "a.pas", c.other), c.same) << c.other;
}

}  // namespace
