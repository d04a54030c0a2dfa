// Mapped source files: the view holds the file's bytes, empty files have
// none, open failures carry the file name and the reason, and large files
// are refused.
#include "console/FileMapping.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/Exceptions.h"
#include "tests/TempFolder.h"

namespace {

// folder_ is declared before dir_, so the folder exists when dir_ copies its path.
class FileMappingTest : public ::testing::Test {
 protected:
  // Writes in binary mode so the bytes land unchanged, and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    return dir_ + "/" + name;
  }
  TempFolder folder_;
  std::string dir_ = folder_.Path();
};

TEST_F(FileMappingTest, ReadOnlyViewOfTheWholeFile) {
  // Seventeen bytes with an embedded NUL; the length argument keeps the string from ending at it.
  const std::string text = std::string("unit A;\0interface", 17);
  const TFileMapping map(Write("a.pas", text), fmOpenRead, 0, 0);
  EXPECT_EQ(map.Size, 17);
  ASSERT_NE(map.View(), nullptr);
  EXPECT_EQ(std::string(map.View(), 17), text);
  EXPECT_EQ(map.PageProtect, PAGE_READONLY);
  EXPECT_EQ(map.MapAccess, FILE_MAP_READ);
  EXPECT_EQ(map.WritableView(), nullptr);
}

TEST_F(FileMappingTest, EmptyFileHasNoView) {
  // A zero-length file gets Size 0, but neither a mapping object nor a view.
  const TFileMapping map(Write("empty.pas", ""), fmOpenRead, 0, 0);
  EXPECT_EQ(map.Size, 0);
  EXPECT_FALSE(map.Mapping());
  EXPECT_EQ(map.View(), nullptr);
}

TEST_F(FileMappingTest, WriteModesMapReadWrite) {
  const std::string path = Write("w.pas", "abc");
  {
    TFileMapping map(path, fmOpenWrite, 0, 0);  // write-only is widened
    EXPECT_EQ(map.PageProtect, PAGE_READWRITE);
    EXPECT_EQ(map.MapAccess, FILE_MAP_ALL_ACCESS);
    ASSERT_NE(map.WritableView(), nullptr);
    map.WritableView()[0] = 'X';
  }
  std::ifstream in(path);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "Xbc");
  // fmCreate makes the file, empty, with a read-write mapping.
  const TFileMapping created(dir_ + "/new.pas", fmCreate, 0, 0);
  EXPECT_EQ(created.Size, 0);
  EXPECT_EQ(created.PageProtect, PAGE_READWRITE);
  EXPECT_EQ(::access((dir_ + "/new.pas").c_str(), F_OK), 0);
}

TEST_F(FileMappingTest, ViewsBeyondTheFileAreRefused) {
  TFileMapping map(Write("b.pas", std::string(10000, 'b')), fmOpenRead, 0, 0);
  // The page size keeps this view's bounds on a page boundary; the later calls reach past the
  // 10000-byte file and get no view.
  const long page = ::sysconf(_SC_PAGESIZE);
  map.Map(static_cast<int32_t>(page), 0);
  ASSERT_NE(map.View(), nullptr);
  EXPECT_EQ(map.View()[0], 'b');
  map.Map(0, 20000);
  EXPECT_EQ(map.View(), nullptr);
  map.Map(20000, 0);
  EXPECT_EQ(map.View(), nullptr);
}

TEST_F(FileMappingTest, OpenFailuresNameTheFileAndTheReason) {
  const std::string large = dir_ + "/large.pas";
  // 0x80000000 bytes is one more than the 2147483647-byte limit the message names, and truncate
  // makes the file that long without writing it.
  ASSERT_EQ(::truncate(Write("large.pas", "").c_str(), INT64_C(0x80000000)), 0);
  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {dir_ + "/missing.pas", std::strerror(ENOENT)},
      {large, "File too large (the limit is 2147483647 bytes)"},
      {dir_, std::strerror(EISDIR)},
  };
  // Each name must throw EFOpenError; a constructor that returns counts as a failure.
  for (const auto& c : cases) {
    try {
      TFileMapping map(c.name, fmOpenRead, 0, 0);
      ADD_FAILURE() << "opened " << c.name;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file " + c.name + ": " + c.reason);
    }
  }
}

TEST_F(FileMappingTest, SizeByHandleKeepsThePosition) {
  const int fd = ::open(Write("p.pas", "0123456789").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Seeking to 3 first shows that the size is taken without moving the descriptor's position.
  ASSERT_EQ(::lseek(fd, 3, SEEK_SET), 3);
  EXPECT_EQ(GetFileSizeByHandle(fd), 10);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  ::close(fd);
}

TEST_F(FileMappingTest, ReadingOnlyRegularFiles) {
  // Null for what is no regular file, never waiting on a FIFO, and for a
  // regular file too large to map.
  ASSERT_EQ(::truncate(Write("large.pas", "").c_str(), INT64_C(0x80000000)), 0);
  ASSERT_EQ(::mkfifo((dir_ + "/fifo.pas").c_str(), 0644), 0);
  // The links are made before a.pas exists and are resolved only when read, so link.pas reads
  // a.pas's 7 bytes and dangling.pas is not found.
  ASSERT_EQ(::symlink("a.pas", (dir_ + "/link.pas").c_str()), 0);
  ASSERT_EQ(::symlink("missing.pas", (dir_ + "/dangling.pas").c_str()), 0);
  Write("a.pas", "unit A;");
  Write("empty.pas", "");
  using enum TReadStatus;
  struct Case { std::string name; TReadStatus status; int32_t size; } cases[] = {
      {dir_ + "/a.pas", rsOk, 7},         {dir_ + "/link.pas", rsOk, 7},           {dir_ + "/empty.pas", rsOk, 0},
      {dir_ + "/missing.pas", rsNotFound, 0}, {dir_ + "/dangling.pas", rsNotFound, 0}, {dir_, rsFolder, 0},
      {dir_ + "/fifo.pas", rsNotRegular, 0},  {"/dev/null", rsNotRegular, 0},        {dir_ + "/large.pas", rsTooLarge, 0},
  };
  for (const Case& c : cases) {
    TReadOutcome failure;
    const std::unique_ptr<TFileMapping> map = TFileMapping::Read(c.name, TReadable::rdRegularFile, failure);
    // A mapping comes back only for rsOk; every other status returns null, with the reason in
    // failure.
    ASSERT_EQ(map != nullptr, c.status == rsOk) << c.name;
    EXPECT_EQ(failure.Status, c.status) << c.name;
    if (!map) continue;
    EXPECT_EQ(map->Size, c.size) << c.name;
    EXPECT_EQ(map->MapAccess, FILE_MAP_READ) << c.name;
    // An empty file may have no view, so its bytes count as empty and are compared with no bytes
    // of the text.
    EXPECT_EQ(map->View() ? std::string(map->View(), static_cast<size_t>(map->Size)) : "",
              std::string("unit A;").substr(0, static_cast<size_t>(c.size))) << c.name;
  }
}

TEST_F(FileMappingTest, FilesReadOneAfterAnotherEachShowOnlyTheirOwnBytes) {
  // Read blocks are used again for later files: a smaller file read after a
  // larger one, two open at once, and files over the size of a block kept
  // for reuse still show exactly their bytes.
  const std::string big(3u << 20, 'b');
  // Sizes alternate between larger and smaller, with 3 MiB twice. Each neighbouring pair is open
  // at once, and the second round reads every file again.
  const std::string texts[] = {std::string(70000, 'x'), "unit A;", std::string(100000, 'y'), "u", big,
                               "unit Short;", big.substr(0, 5000) + "end."};
  for (size_t i = 0; i < std::size(texts); ++i) Write("f" + std::to_string(i) + ".pas", texts[i]);
  auto read = [&](size_t i) {
    TReadOutcome failure;
    return TFileMapping::Read(dir_ + "/f" + std::to_string(i) + ".pas", TReadable::rdRegularFile, failure);
  };
  auto bytes = [](const TFileMapping& map) { return std::string(map.View(), static_cast<size_t>(map.Size)); };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i + 1 < std::size(texts); ++i) {
      const std::unique_ptr<TFileMapping> first = read(i);
      const std::unique_ptr<TFileMapping> second = read(i + 1);
      ASSERT_TRUE(first && second) << i;
      EXPECT_EQ(bytes(*first), texts[i]) << i;
      EXPECT_EQ(bytes(*second), texts[i + 1]) << i;
      // Two mappings open together must not share a view.
      EXPECT_NE(first->View(), second->View()) << i;
    }
  }
}

}  // namespace
