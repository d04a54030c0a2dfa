// Whole files read by name: which kinds each rule reads and what it says of
// the others, files that change while they are read, and the limit that
// stops a file or an endless input.
#include "platform/FileReading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "base/Exceptions.h"
#include "tests/ReadingSeams.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"
#include "tests/Watchdog.h"

namespace {

using enum TReadStatus;
using enum TReadable;

// Copies the content's view into a string, so EXPECT_EQ compares and prints the bytes themselves.
std::string Bytes(const TFileContent& content) { return std::string(content.View()); }

class FileReadingTest : public ::testing::Test {
 protected:
  // Builds one entry of each kind the rules are checked against: a regular file, an empty one, a
  // named pipe, a folder, a link to the file, a dangling link and a link to /dev/null.
  void SetUp() override {
    WriteFileText(folder_ / "a.pas", "unit A;");
    WriteFileText(folder_ / "empty.pas", "");
    ASSERT_EQ(::mkfifo((folder_ / "fifo.pas").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((folder_ / "folder.pas").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("a.pas", (folder_ / "link.pas").c_str()), 0);
    ASSERT_EQ(::symlink("missing.pas", (folder_ / "dangling.pas").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (folder_ / "null.pas").c_str()), 0);
  }
  TempFolder folder_;
};

TEST_F(FileReadingTest, EachRuleReadsItsKindsAndNamesWhatItRefuses) {
  const struct {
    std::string name;
    TReadable readable;
    TReadStatus status;
    std::string bytes;
  } cases[] = {
      {"a.pas", rdRegularFile, rsOk, "unit A;"},
      {"a.pas", rdAnyFile, rsOk, "unit A;"},
      {"link.pas", rdRegularFile, rsOk, "unit A;"},
      {"empty.pas", rdRegularFile, rsOk, ""},
      {"missing.pas", rdRegularFile, rsNotFound, ""},
      {"missing.pas", rdAnyFile, rsNotFound, ""},
      {"dangling.pas", rdAnyFile, rsNotFound, ""},
      {"a.pas/x.pas", rdAnyFile, rsNotFound, ""},
      {"folder.pas", rdRegularFile, rsFolder, ""},
      {"folder.pas", rdAnyFile, rsFolder, ""},
      {"fifo.pas", rdRegularFile, rsNotRegular, ""},
      {"/dev/null", rdRegularFile, rsNotRegular, ""},
      {"/dev/null", rdAnyFile, rsOk, ""},
      // The panes' rule: a regular file, or the null device as an empty one.
      {"a.pas", rdRegularFileOrNull, rsOk, "unit A;"},
      {"/dev/null", rdRegularFileOrNull, rsOk, ""},
      {"null.pas", rdRegularFileOrNull, rsOk, ""},
      {"/dev/zero", rdRegularFileOrNull, rsNotRegular, ""},
      {"fifo.pas", rdRegularFileOrNull, rsNotRegular, ""},
      {"folder.pas", rdRegularFileOrNull, rsFolder, ""},
      {"missing.pas", rdRegularFileOrNull, rsNotFound, ""},
  };
  // fifo.pas has no writer, and a plain open of a FIFO for reading waits until one comes. The loop
  // therefore runs under a Watchdog, so the cases that expect rsNotRegular for it cannot hang.
  const Watchdog watchdog("reading a named pipe as a regular file");
  for (const auto& c : cases) {
    // Absolute names such as /dev/null are used as they stand; any other name is joined to the
    // test's folder.
    const std::string name = c.name.starts_with("/") ? c.name : folder_ / c.name;
    const TFileContent content = ReadFileContent(name, c.readable);
    EXPECT_EQ(content.Outcome.Status, c.status) << c.name;
    EXPECT_EQ(Bytes(content), c.bytes) << c.name;
    // For the panes' rule, CheckRegularFile must give the same status, and ReadRegularFile the
    // same bytes, as ReadFileContent.
    if (c.readable == rdRegularFileOrNull) {
      EXPECT_EQ(CheckRegularFile(name).Status, c.status) << c.name;
      if (c.status == rsOk) { EXPECT_EQ(Bytes(ReadRegularFile(name)), c.bytes) << c.name; }
    }
  }
}

TEST_F(FileReadingTest, FailuresSayWhatIsWrongWithTheFile) {
  const std::string f = folder_ / "f.pas";
  // The rsTooLarge message quotes the limit in force, which is 1000 here.
  FileSizeLimit limit(1000);
  const struct {
    TReadOutcome outcome;
    std::string message;
  } cases[] = {
      {{rsNotFound, ENOENT}, "Cannot open file " + f + ": " + std::strerror(ENOENT)},
      {{rsFolder, EISDIR}, "Cannot open file " + f + ": " + std::strerror(EISDIR)},
      {{rsCannotOpen, EACCES}, "Cannot open file " + f + ": " + std::strerror(EACCES)},
      {{rsNotRegular}, f + " is not a regular file"},
      {{rsCannotRead, EIO}, "Cannot read file " + f + ": " + std::strerror(EIO)},
      {{rsTooLarge}, "Cannot open file " + f + ": File too large (the limit is 1000 bytes)"},
      {{rsChanged}, "File " + f + " changed while it was read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFailureMessage(f, c.outcome), c.message);
    try {
      // The exception carries the same text as ReadFailureMessage. Only rsCannotRead and rsChanged
      // raise EReadError; every other outcome here raises EFOpenError.
      RaiseReadFailure(f, c.outcome);
    } catch (const EStreamError& e) {
      EXPECT_EQ(e.what(), c.message);
      const bool whileReading = c.outcome.Status == rsCannotRead || c.outcome.Status == rsChanged;
      EXPECT_EQ(dynamic_cast<const EReadError*>(&e) != nullptr, whileReading) << c.message;
      EXPECT_EQ(dynamic_cast<const EFOpenError*>(&e) != nullptr, !whileReading) << c.message;
    }
  }
  // An outcome with no failure set gives an empty message.
  EXPECT_EQ(ReadFailureMessage(f, {}), "");
}

TEST_F(FileReadingTest, AFileThatChangesWhileItIsReadIsReadAgain) {
  // The change happens before the read of the listed number (from 0); a
  // file that changes before every read is given up.
  const std::string text = "unit Changing;\ninterface\nimplementation\nend.\n";
  const struct {
    const char* name;
    int changedAt;  // -1: at every read
    std::string change;
    TReadStatus status;
    std::string bytes;
  } cases[] = {
      {"emptied before the first read", 0, "", rsOk, ""},
      {"cut short before the first read", 0, "unit", rsOk, "unit"},
      {"grown before the first read", 0, text + "{ more }", rsOk, text + "{ more }"},
      {"changed at every read", -1, "", rsChanged, ""},
      {"unchanged", 99, "", rsOk, text},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ / "changing.pas";
    // Every case starts again from the same text, because the case before it rewrote the file.
    WriteFileText(path, text);
    int changes = 0;
    // The seam is called with the number of the read about to happen and rewrites the file only at
    // changedAt, or before every read when changedAt is -1.
    ChangesBetweenReads seam([&](int read) {
      if (c.changedAt >= 0 && read != c.changedAt) return;
      // Each change is a new size, so that no clock can hide it.
      WriteFileText(path, c.changedAt >= 0 ? c.change : c.change + std::string(++changes, '.'));
    });
    // With changedAt 0 the read sees only the changed file, so "cut short" yields the 4 bytes
    // "unit". With -1 each read meets a new size ("." then ".." and so on), so the read is given
    // up with rsChanged and no bytes; with 99 the seam never fires and the original text is read.
    const TFileContent content = ReadFileContent(path, rdRegularFile);
    EXPECT_EQ(content.Outcome.Status, c.status) << c.name;
    EXPECT_EQ(Bytes(content), c.bytes) << c.name;
    // At least one call shows the read really went through the seam.
    EXPECT_GE(seam.Reads(), 1) << c.name;
  }
}

TEST_F(FileReadingTest, PipesAndDevicesAreReadToTheirEndUpToTheLimit) {
  const Watchdog watchdog("reading pipes and devices");
  // Returns a pipe's read end together with a thread that feeds Bytes into the write end and then
  // closes it, so the reader sees end of file after exactly those bytes. The writer runs on its
  // own thread because the large case does not fit in the pipe at once. The loop resumes after
  // partial writes, and a failed write ends it.
  const auto pipeHolding = [](const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    std::thread writer([fd = fds[1], bytes] {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    });
    return std::pair{fds[0], std::move(writer)};
  };
  // 300 * 1024 + 17 = 307217 bytes, which is not a whole number of blocks.
  const std::string large(300 * 1024 + 17, 'p');  // several blocks
  const struct {
    const char* name;
    std::string bytes;
    size_t limit;
    TReadStatus status;
  } cases[] = {
      {"small pipe", "unit P;", kMaxFileBytes, rsOk},
      {"pipe over several blocks", large, kMaxFileBytes, rsOk},
      {"pipe of exactly the limit", large, large.size(), rsOk},
      {"pipe one byte over the limit", large, large.size() - 1, rsTooLarge},
      {"empty pipe", "", kMaxFileBytes, rsOk},
  };
  for (const auto& c : cases) {
    FileSizeLimit limit(c.limit);
    auto [fd, writer] = pipeHolding(c.bytes);
    // The pipe is opened again by its /dev/fd name. rdAnyFile is used because a pipe is not a
    // regular file.
    const TFileContent content = ReadFileContent("/dev/fd/" + std::to_string(fd), rdAnyFile);
    ::close(fd);  // ends a writer that is still writing beyond the limit
    writer.join();
    EXPECT_EQ(content.Outcome.Status, c.status) << c.name;
    // A refused read reports Size 0, even when bytes were taken in before the limit was crossed.
    EXPECT_EQ(content.Size, c.status == rsOk ? c.bytes.size() : 0) << c.name;
    if (c.status == rsOk) {
      EXPECT_TRUE(Bytes(content) == c.bytes) << c.name;
    }
  }
  {
    FileSizeLimit limit(100000);
    // /dev/zero never ends, so only the limit stops the read. The 100001-byte file is one byte
    // over the 100000 limit and is refused by both ReadFileContent and CheckRegularFile.
    EXPECT_EQ(ReadFileContent("/dev/zero", rdAnyFile).Outcome.Status, rsTooLarge) << "endless input";
    WriteFileText(folder_ / "large.pas", std::string(100001, 'l'));
    EXPECT_EQ(ReadFileContent(folder_ / "large.pas", rdAnyFile).Outcome.Status, rsTooLarge);
    EXPECT_EQ(CheckRegularFile(folder_ / "large.pas").Status, rsTooLarge);
  }
  // A file that reports size 0 but has content, as /proc files do.
  const TFileContent status = ReadFileContent("/proc/self/status", rdAnyFile);
  EXPECT_EQ(status.Outcome.Status, rsOk);
  EXPECT_TRUE(Bytes(status).starts_with("Name:")) << Bytes(status);
  // A named pipe is read once its writer comes.
  std::thread writer([path = folder_ / "fifo.pas"] { WriteFileText(path, "unit F;"); });
  // The writer's open of the FIFO and this read's open wait on each other, so the join comes only
  // after the read.
  const TFileContent fifo = ReadFileContent(folder_ / "fifo.pas", rdAnyFile);
  writer.join();
  EXPECT_EQ(fifo.Outcome.Status, rsOk);
  EXPECT_EQ(Bytes(fifo), "unit F;");
}

TEST_F(FileReadingTest, FilesTheUserMayNotReadSaySo) {
  const std::string locked = folder_ / "locked.pas";
  const std::string lockedFifo = folder_ / "locked-fifo.pas";
  WriteFileText(locked, "unit L;");
  // A FIFO with mode 0 cannot be opened by an unprivileged user for either reading or writing.
  ASSERT_EQ(::mkfifo(lockedFifo.c_str(), 0), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // Mode bits do not stop a privileged user, so the checks run inside RunUnprivileged.
  RunUnprivileged(folder_.Path(), [&] {
    for (const TReadable readable : {rdRegularFile, rdAnyFile}) {
      // Both rules fail at the open with rsCannotOpen and keep errno EACCES for the message.
      const TReadOutcome outcome = ReadFileContent(locked, readable).Outcome;
      EXPECT_EQ(outcome.Status, rsCannotOpen);
      EXPECT_EQ(outcome.Error, EACCES);
    }
    EXPECT_EQ(CheckRegularFile(locked).Status, rsCannotOpen);
    // A pipe nobody may open is still called what it is.
    EXPECT_EQ(CheckRegularFile(lockedFifo).Status, rsNotRegular);
    try {
      // RequireRegularFile must throw EFOpenError with the same text ReadFailureMessage gives.
      // ADD_FAILURE records the case where it returns normally.
      RequireRegularFile(locked);
      ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.what(), "Cannot open file " + locked + ": " + std::strerror(EACCES));
    }
  });
}

TEST_F(FileReadingTest, NamesExistUnlessTheSystemSaysTheyDoNot) {
  EXPECT_TRUE(NameExists(folder_ / "a.pas"));
  EXPECT_TRUE(NameExists(folder_ / "fifo.pas"));
  EXPECT_TRUE(NameExists(folder_ / "folder.pas"));
  EXPECT_TRUE(NameExists("/dev/null"));
  EXPECT_FALSE(NameExists(folder_ / "missing.pas"));
  EXPECT_FALSE(NameExists(folder_ / "dangling.pas"));
  EXPECT_FALSE(NameExists(folder_ / "a.pas/x.pas"));
  // An empty name counts as not existing.
  EXPECT_FALSE(NameExists(""));
  const std::string inLocked = folder_ / "folder.pas/unit.pas";
  WriteFileText(inLocked, "");
  // Without search permission on folder.pas, looking up unit.pas fails with a permission error
  // rather than a not-found one.
  ASSERT_EQ(::chmod((folder_ / "folder.pas").c_str(), 0), 0);
  RunUnprivileged(folder_.Path(), [&] {
    // NameExists still counts such a name as existing, while reading it fails with rsCannotOpen.
    EXPECT_TRUE(NameExists(inLocked)) << "a locked folder may hold it";
    EXPECT_EQ(ReadFileContent(inLocked, rdAnyFile).Outcome.Status, rsCannotOpen);
  });
}

}  // namespace
