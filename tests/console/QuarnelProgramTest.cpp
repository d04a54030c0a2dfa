// Drives the built quarnel program in a temporary folder and compares its
// complete output and exit code, for every mode and error line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/ChangePairs.h"
#include "tests/TempFolder.h"
#include "tests/Watchdog.h"

namespace {

const std::string kBanner =
    "Quarnel 1.9.0\n"
    "Declaration-level comparison of Object Pascal sources\n";

struct Result {
  std::string out;
  int exitCode = -1;
  std::string err;  // standard error
};

struct RunOptions {
  std::map<std::string, std::string> env;
  std::optional<uid_t> user;           // run as this user (the test runs as root)
  std::optional<std::string> outPath;  // send standard output to this file
  bool readerGone = false;             // standard output a pipe nobody reads any more
  bool errToOut = false;               // standard error where standard output goes
  std::optional<std::string> input;    // standard input: a pipe holding this
};

Result RunProgram(const std::vector<std::string>& args, const std::string& settings,
           const RunOptions& options = {}) {
  int pipeFds[2];
  int inFds[2];
  if (::pipe(pipeFds) != 0 || ::pipe(inFds) != 0) return {};
  // Standard error goes to a file of its own, read once the program ends.
  FILE* errFile = std::tmpfile();
  if (errFile == nullptr) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    int out = options.outPath ? ::open(options.outPath->c_str(), O_WRONLY) : pipeFds[1];
    int gone[2];
    if (options.readerGone && ::pipe(gone) == 0) {
      ::close(gone[0]);
      out = gone[1];
    }
    ::dup2(out, STDOUT_FILENO);
    ::dup2(options.errToOut ? out : ::fileno(errFile), STDERR_FILENO);
    ::close(pipeFds[0]);
    if (options.input) ::dup2(inFds[0], STDIN_FILENO);
    ::close(inFds[0]);
    ::close(inFds[1]);
    ::setenv("QUARNEL_REGISTRY", settings.c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("QUARNEL_CODEPAGE");
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    if (options.user && (::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(QUARNEL_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUARNEL_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  ::close(inFds[0]);
  // Small enough for the pipe's buffer: written before the output is read.
  if (options.input && ::write(inFds[1], options.input->data(), options.input->size()) < 0) return {};
  ::close(inFds[1]);
  Result result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::rewind(errFile);
  while (const size_t got = std::fread(buffer, 1, sizeof buffer, errFile)) result.err.append(buffer, got);
  std::fclose(errFile);
  return result;
}

// A unit whose initialization part is the only thing that changes, so the
// report of a pair is known whatever the rest of the grammar records.
std::string Unit(const std::string& name, const std::string& init) {
  return "unit " + name + ";\ninterface\nimplementation\ninitialization\n  " + init + ";\nend.\n";
}

const std::string kInitChanged = ">>> Other\n* initialization change\n";

class QuarnelProgram : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileText(path, text);
    return path;
  }
  Result Quarnel(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return RunProgram(args, dir_ / "settings/registry.reg", options);
  }
  TempFolder dir_;
};

TEST_F(QuarnelProgram, UsageAndMissingPaths) {
  const std::string d = dir_.Path();
  Write("only.pas", Unit("Only", "A"));
  struct Case { std::vector<std::string> args; std::string out; } cases[] = {
      {{},
       kBanner + "\nUsage:\n  >Quarnel newfile [oldfile]\n    compare newfile with oldfile\n"
                 "    if oldfile not present - compare with newfile.~pa\n"
                 "  >Quarnel newpath [oldpath]\n    compare all files in newpath and oldpath\n"
                 "    if oldpath not present - compare with newpath/*.~pa\n"},
      {{d + "/nothing"}, kBanner + "Error: File or directory " + d + "/nothing not found\n"},
      {{d + "/only.pas"}, kBanner + "Error: File " + d + "/only.~pa not found\n"},
      {{d + "/only.pas", d + "/other.pas"}, kBanner + "Error: File " + d + "/other.pas not found\n"},
      {{d, d + "/missing"}, kBanner + "Error: Directory " + d + "/missing/ not found\n"},
      {{d + "/", d + "/missing/", "ignored"}, kBanner + "Error: Directory " + d + "/missing/ not found\n"},
  };
  for (const auto& c : cases) {
    const Result r = Quarnel(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exitCode, 0) << testing::PrintToString(c.args);
  }
}

TEST_F(QuarnelProgram, FilePairsAndBackups) {
  const std::string newFile = Write("Shapes.pas", Unit("Shapes", "A := 1"));
  const std::string oldFile = Write("old/Shapes.pas", Unit("Shapes", "A := 2"));
  Write("Shapes.~pa", Unit("Shapes", "A := 3"));
  const std::string bare = Write("Project1", Unit("Project1", "B"));
  Write("Project1.~pa", Unit("Project1", "C"));
  const std::string layout = Write("Layout.pas", Unit("Layout", "A := 1"));
  Write("Layout.~pa", "UNIT layout; { old }\nINTERFACE IMPLEMENTATION\n// note\nINITIALIZATION a:=1; END.");
  struct Case { std::vector<std::string> args; std::string out; } cases[] = {
      {{newFile, oldFile}, kBanner + "\n***** " + newFile + "\n" + kInitChanged},
      {{newFile}, kBanner + "\n***** " + newFile + "\n" + kInitChanged},
      {{bare}, kBanner + "\n***** " + bare + "\n" + kInitChanged},
      {{newFile, newFile}, kBanner},
      {{layout}, kBanner},
  };
  for (const auto& c : cases) {
    const Result r = Quarnel(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.exitCode, 0);
  }
}

// A settings file that cannot be used (a folder, a loop of links) is no
// reason to stop: the run is the same as with good settings.
TEST_F(QuarnelProgram, AnUnusableSettingsFileChangesNothing) {
  const std::string newFile = Write("Shapes.pas", Unit("Shapes", "A := 1"));
  const std::string oldFile = Write("old/Shapes.pas", Unit("Shapes", "A := 2"));
  std::filesystem::create_directories(dir_ / "unusable/folder.reg");
  MakeLoopOfLinks(dir_ / "unusable/loop.reg");
  for (const std::string& settings : {dir_ / "unusable/folder.reg", dir_ / "unusable/loop.reg"}) {
    const Result r = RunProgram({newFile, oldFile}, settings);
    EXPECT_EQ(r.out, kBanner + "\n***** " + newFile + "\n" + kInitChanged) << settings;
    EXPECT_EQ(r.err, "") << settings;
    EXPECT_EQ(r.exitCode, 0) << settings;
  }
}

TEST_F(QuarnelProgram, OneFolderComparesEachFileWithItsBackup) {
  const std::string changed = Write("src/a.pas", Unit("A", "X := 1"));
  Write("src/a.~pa", Unit("A", "X := 2"));
  Write("src/b.pas", Unit("B", "X := 1"));  // no backup: skipped silently
  Write("src/c.pas", Unit("C", "X := 1"));
  Write("src/c.~pa", Unit("C", "X := 1"));
  Write("src/notes.txt", "not Pascal");
  EXPECT_EQ(Quarnel({dir_ / "src"}).out, kBanner + "\n***** " + changed + "\n" + kInitChanged);
  EXPECT_EQ(Quarnel({dir_ / "src/"}).out, kBanner + "\n***** " + changed + "\n" + kInitChanged);
}

TEST_F(QuarnelProgram, TwoFolders) {
  Write("new/A.pas", Unit("A", "X := 1"));
  Write("old/a.pas", Unit("A", "X := 2"));
  Write("new/Same.pas", Unit("Same", "X := 1"));
  Write("old/Same.pas", Unit("Same", "X := 1"));
  Write("new/Fresh.pas", Unit("Fresh", "X := 1"));
  Write("old/Gone.pas", Unit("Gone", "X := 1"));
  Write("old/Older.PAS", Unit("Older", "X := 1"));
  const std::string n = dir_ / "new/", o = dir_ / "old/";
  const std::string expected = kBanner +
                               "\n***** New files:\n   " + n + "Fresh.pas\n"
                               "\n***** Deleted files:\n   " + o + "Gone.pas\n   " + o + "Older.PAS\n"
                               "\n***** " + n + "A.pas\n" + kInitChanged;
  EXPECT_EQ(Quarnel({dir_ / "new", dir_ / "old"}).out, expected);
  EXPECT_EQ(Quarnel({n, o}).out, expected);

  TempFolder empty;
  EXPECT_EQ(Quarnel({empty.Path(), empty.Path()}).out, kBanner);
}

TEST_F(QuarnelProgram, NamesThatDifferOnlyInCasePairByName) {
  // Linux folders can hold both; each new file finds the old file of its
  // own name, the one spelled alike first.
  Write("new/X.pas", Unit("X", "A := 1"));
  Write("new/x.pas", Unit("X", "A := 2"));
  Write("old/x.pas", Unit("X", "A := 2"));
  Write("new/y.pas", Unit("Y", "A := 1"));
  Write("old/Y.pas", Unit("Y", "A := 3"));
  Write("old/y2.pas", Unit("Y2", "A := 3"));
  const std::string n = dir_ / "new/", o = dir_ / "old/";
  EXPECT_EQ(Quarnel({dir_ / "new", dir_ / "old"}).out,
            kBanner + "\n***** Deleted files:\n   " + o + "y2.pas\n" +
                "\n***** " + n + "X.pas\n" + kInitChanged +
                "\n***** " + n + "y.pas\n" + kInitChanged);
}

TEST_F(QuarnelProgram, FolderListsInCaseInsensitiveOrder) {
  // Letters fold to upper case and other bytes keep their value; names equal
  // but for case go in byte order, and a new name spelled alike in neither
  // case pairs with the first old one of its name in that order.
  for (const char* name : {"b.pas", "B.pas", "A.pas", "ab.pas", "a.pas", "_x.pas", "\xC4.pas", "a b.pas", "Same.pas"})
    Write(std::string("new/") + name, Unit("U", "X := 1"));
  for (const char* name : {"z.pas", "Z.pas", "SAME.pas", "\xE4.pas"}) Write(std::string("old/") + name, Unit("U", "X := 1"));
  Write("old/same.pas", Unit("U", "X := 2"));
  const std::string n = dir_ / "new/", o = dir_ / "old/";
  std::string expected = kBanner + "\n***** New files:\n";
  for (const char* name : {"a b.pas", "A.pas", "a.pas", "ab.pas", "B.pas", "b.pas", "_x.pas", "\xC4.pas"})
    expected += "   " + n + name + "\n";
  expected += "\n***** Deleted files:\n   " + o + "Z.pas\n   " + o + "z.pas\n   " + o + "\xE4.pas\n";
  for (const char* threads : {"1", "4"}) {
    RunOptions options;
    options.env["QUARNEL_THREADS"] = threads;
    options.env["QUARNEL_CODEPAGE"] = "UTF-8";
    EXPECT_EQ(Quarnel({n, o}, options).out, expected) << threads << " threads";
  }
}

// A change no declaration shows is reported as unknown; where a file's
// parse stopped or met a syntax error is noted on standard error after the
// report it qualifies, leaving the report as it is.
TEST_F(QuarnelProgram, NotesOnParsesThatStoppedFollowTheirReports) {
  const auto unit = [](const std::string& interface, const std::string& init) {
    return "unit U;\ninterface\n" + interface + "\nimplementation\ninitialization\n  " + init + ";\nend.\n";
  };
  const std::string stops = "operator := (V: Integer): string;";
  const std::string stopNote = "(3): parse stopped: \"IMPLEMENTATION\" expected but \"operator\" found\n";
  const std::string errorNote = "(5): syntax error: \";\" expected but \"B\" found\n";
  const std::string recovers = "var\n  A: Integer\n  B: Integer;";
  const std::string newFile = dir_ / "new.pas", oldFile = dir_ / "old.pas";
  struct Case {
    const char* name;
    std::string newText, oldText;
    std::string out;  // after the heading; nothing at all when empty
    std::string err;
  } cases[] = {
      {"uses clause alone", unit("uses A, B;", "X"), unit("uses A;", "X"), "* source change (unknown)\n", ""},
      {"change after the point where both stop", unit(stops, "X := 1"), unit(stops, "X := 2"),
       "* source change (unknown)\n", newFile + stopNote + oldFile + stopNote},
      {"only the old file stops, before its initialization", unit("", "X"), unit(stops, "X"), kInitChanged,
       oldFile + stopNote},
      {"an error the parse reads past", unit(recovers, "X := 1"), unit(recovers, "X := 2"), kInitChanged,
       newFile + errorNote + oldFile + errorNote},
      {"equivalent files need no note", unit(stops, "X := 1"), unit(stops, "{ one } X := 1"), "", ""},
  };
  for (const Case& c : cases) {
    Write("new.pas", c.newText);
    Write("old.pas", c.oldText);
    const Result r = Quarnel({newFile, oldFile});
    EXPECT_EQ(r.out, kBanner + (c.out.empty() ? "" : "\n***** " + newFile + "\n" + c.out)) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.exitCode, 0) << c.name;
  }
}

// The order of tokens counts, layout, comments and letter case do not, and
// text after a NUL or Ctrl+Z byte is compared too; the notes on standard
// error say where each text ended, after a report they qualify.
TEST_F(QuarnelProgram, TokenOrderCountsAndNoByteEndsTheTextSilently) {
  const std::string newFile = dir_ / "new.pas", oldFile = dir_ / "old.pas";
  for (const auto& table : {change_pairs::TokenOrderPairs(), change_pairs::LayoutPairs(), change_pairs::EarlyEndPairs()})
    for (const change_pairs::TPair& c : table) {
      Write("new.pas", c.NewText);
      Write("old.pas", c.OldText);
      const Result r = Quarnel({newFile, oldFile});
      std::string out = kBanner, err;
      if (!c.Report.empty()) {
        out += "\n***** " + newFile + "\n";
        for (const std::string& line : c.Report) out += line + "\n";
        for (const std::string& note : c.NewNotes) err += newFile + note + "\n";
        for (const std::string& note : c.OldNotes) err += oldFile + note + "\n";
      }
      EXPECT_EQ(r.out, out) << c.Name;
      EXPECT_EQ(r.err, err) << c.Name;
      EXPECT_EQ(r.exitCode, 0) << c.Name;
    }
}

TEST_F(QuarnelProgram, NotesComeInListOrderAfterTheirReports) {
  // Every third pair stops in both files; the notes of a pair stand right
  // after its report where both streams go to one place, whatever the
  // threads.
  std::string expected = kBanner;
  for (int i = 10; i < 40; ++i) {
    const std::string name = "Unit" + std::to_string(i);
    const std::string stop = i % 3 == 0 ? "operator := (V: Integer): string;" : "";
    const auto unit = [&](const char* init) {
      return "unit " + name + ";\ninterface\n" + stop + "\nimplementation\ninitialization\n  " + init + ";\nend.\n";
    };
    const std::string newFile = Write("new/" + name + ".pas", unit("X := 1"));
    const std::string oldFile = Write("old/" + name + ".pas", unit("X := 2"));
    expected += "\n***** " + newFile + "\n" + (stop.empty() ? kInitChanged : "* source change (unknown)\n");
    if (!stop.empty())
      for (const std::string& file : {newFile, oldFile})
        expected += file + "(3): parse stopped: \"IMPLEMENTATION\" expected but \"operator\" found\n";
  }
  for (const char* threads : {"1", "4"}) {
    RunOptions options;
    options.env["QUARNEL_THREADS"] = threads;
    options.errToOut = true;
    EXPECT_EQ(Quarnel({dir_ / "new/", dir_ / "old/"}, options).out, expected) << threads << " threads";
  }
}

TEST_F(QuarnelProgram, UnreadableFileEndsTheRunWithItsError) {
  const std::string newFile = Write("Locked.pas", Unit("Locked", "A := 1"));
  Write("Locked.~pa", Unit("Locked", "A := 2"));
  ASSERT_EQ(::chmod(newFile.c_str(), 0), 0);
  // Root reads every file, so the program runs as an ordinary user.
  RunOptions options;
  if (::geteuid() == 0) {
    options.user = 65534;
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0777), 0);
  }
  const Result r = Quarnel({newFile}, options);
  EXPECT_EQ(r.out, kBanner + "EFOpenError: Cannot open file " + newFile + ": Permission denied\n");
  EXPECT_EQ(r.exitCode, 1);
}

TEST_F(QuarnelProgram, AFileIsAnythingThatCanBeReadButAFolder) {
  // As git difftool names /dev/null for an added or deleted file, and as a
  // shell hands over a pipe (standard input, a process substitution).
  const std::string newFile = Write("Shapes.pas", Unit("Shapes", "A := 1"));
  const std::string oldFile = Write("old/Shapes.pas", Unit("Shapes", "A := 2"));
  const std::string folder = dir_ / "old";
  const std::string empty = Write("empty.pas", "");
  const std::string fifo = dir_ / "fifo.pas";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string emptyAgainstNew = Quarnel({empty, newFile}).out;
  ASSERT_NE(emptyAgainstNew, kBanner);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> input;
    std::string out;
    int exitCode;
  } cases[] = {
      {"standard input", {"/dev/stdin", oldFile}, Unit("Shapes", "A := 1"),
       kBanner + "\n***** /dev/stdin\n" + kInitChanged, 0},
      {"a pipe as the old file", {newFile, "/dev/stdin"}, Unit("Shapes", "A := 2"),
       kBanner + "\n***** " + newFile + "\n" + kInitChanged, 0},
      {"a named pipe", {fifo, oldFile}, std::nullopt, kBanner + "\n***** " + fifo + "\n" + kInitChanged, 0},
      {"an added file", {"/dev/null", newFile}, std::nullopt,
       std::string(emptyAgainstNew).replace(kBanner.size() + 7, empty.size(), "/dev/null"), 0},
      {"a deleted file", {newFile, "/dev/null"}, std::nullopt, Quarnel({newFile, empty}).out, 0},
      {"both /dev/null", {"/dev/null", "/dev/null"}, std::nullopt, kBanner, 0},
      {"a folder as the old file", {newFile, folder}, std::nullopt,
       kBanner + "EFOpenError: Cannot open file " + folder + ": Is a directory\n", 1},
      {"a file as the old folder", {folder, newFile}, std::nullopt,
       kBanner + "Error: Directory " + newFile + "/: Not a directory\n", 0},
      {"a name inside a file", {newFile, newFile + "/x.pas"}, std::nullopt,
       kBanner + "Error: File " + newFile + "/x.pas not found\n", 0},
  };
  const Watchdog watchdog("quarnel reading pipes");
  for (const auto& c : cases) {
    std::thread writer;
    if (c.args[0] == fifo) writer = std::thread([&] { WriteFileText(fifo, Unit("Shapes", "A := 1")); });
    RunOptions options;
    options.input = c.input;
    const Result r = Quarnel(c.args, options);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
    // An empty side has nothing to note.
    EXPECT_EQ(r.err, "") << c.name;
  }
}

// Two folders with new, deleted, changed and equal files, many more pairs
// than the workers hold at once, and a pair large enough to be worked out
// ahead of its turn; and the same pairs as files with their backups in a
// third folder.
struct TPoolFolders {
  std::string newFolder, oldFolder, backupFolder;
};

TPoolFolders WritePoolFolders(const TempFolder& dir) {
  const TPoolFolders f{dir / "new/", dir / "old/", dir / "one/"};
  for (const std::string& folder : {f.newFolder, f.oldFolder, f.backupFolder})
    std::filesystem::create_directories(folder);
  const auto write = [&f](const std::string& name, const std::string& newText, const std::string& oldText) {
    if (!newText.empty()) WriteFileText(f.newFolder + name + ".pas", newText);
    if (!oldText.empty()) WriteFileText(f.oldFolder + name + ".pas", oldText);
    WriteFileText(f.backupFolder + name + ".pas", newText);
    if (!oldText.empty()) WriteFileText(f.backupFolder + name + ".~pa", oldText);
  };
  for (int i = 10; i < 50; ++i) {
    const std::string name = "Pair" + std::to_string(i);
    write(name, Unit(name, i % 3 == 0 ? "X := 1" : "X := 0"), Unit(name, "X := 0"));
  }
  const std::string padding = "{" + std::string(300 * 1024, '.') + "}\n";
  write("Pair48b", padding + Unit("Pair48b", "X := 1"), Unit("Pair48b", "X := 2"));
  write("Fresh", Unit("Fresh", "X := 1"), "");
  write("Gone", "", Unit("Gone", "X := 1"));
  return f;
}

TEST_F(QuarnelProgram, WorkerPoolPrintsWhatOneThreadPrints) {
  const TPoolFolders f = WritePoolFolders(dir_);
  // Root reads every file, so the program runs as an ordinary user.
  RunOptions asUser;
  if (::geteuid() == 0) {
    asUser.user = 65534;
    for (const std::string& d : {dir_.Path(), f.newFolder, f.oldFolder, f.backupFolder})
      ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
  }
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string unreadable;  // made unreadable for the run
  } cases[] = {
      {"two folders", {f.newFolder, f.oldFolder}, ""},
      {"unreadable new file", {f.newFolder, f.oldFolder}, f.newFolder + "Pair30.pas"},
      {"unreadable old file", {f.newFolder, f.oldFolder}, f.oldFolder + "Pair31.pas"},
      {"one folder", {f.backupFolder}, ""},
      {"unreadable backup", {f.backupFolder}, f.backupFolder + "Pair20.~pa"},
  };
  for (const Case& c : cases) {
    if (!c.unreadable.empty()) {
      ASSERT_EQ(::chmod(c.unreadable.c_str(), 0), 0) << c.name;
    }
    RunOptions one = asUser;
    one.env["QUARNEL_THREADS"] = "1";
    const Result expected = Quarnel(c.args, one);
    if (c.unreadable.empty()) {
      EXPECT_EQ(expected.exitCode, 0) << c.name;
      EXPECT_NE(expected.out.find("Pair48b.pas\n" + kInitChanged), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(expected.exitCode, 1) << c.name;
      const std::string error = "EFOpenError: Cannot open file " + c.unreadable + ": Permission denied\n";
      EXPECT_TRUE(expected.out.ends_with(error)) << c.name << "\n" << expected.out;
    }
    for (const char* threads : {"2", "3", "16"}) {
      RunOptions pool = asUser;
      pool.env["QUARNEL_THREADS"] = threads;
      const Result r = Quarnel(c.args, pool);
      EXPECT_EQ(r.out, expected.out) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.exitCode, expected.exitCode) << c.name << ", " << threads << " threads";
    }
    if (!c.unreadable.empty()) {
      ASSERT_EQ(::chmod(c.unreadable.c_str(), 0644), 0);
    }
  }
}

TEST_F(QuarnelProgram, OutputInTheConsoleCodePage) {
  // A variable's type with a comment in code page 1251 ("Привет") shown on a
  // UTF-8 terminal, on one that knows only ASCII, and unconverted where both
  // are UTF-8.
  const std::string init = "unit P;\ninterface\nimplementation\ninitialization\n  A := 1;\nend.\n";
  const std::string newFile = Write(
      "P.pas", std::string(init).insert(init.find("implementation"),
                                        "var V: array { \xCF\xF0\xE8\xE2\xE5\xF2 } [0..1] of Integer;\n"));
  Write("P.~pa", init);
  const struct {
    const char* codePage;
    const char* locale;
    std::string shown;
  } cases[] = {
      {"CP1251", "C.UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"CP1251", "C", "??????"},
      {"UTF-8", "C.UTF-8", "\xCF\xF0\xE8\xE2\xE5\xF2"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.env = {{"QUARNEL_CODEPAGE", c.codePage}, {"LC_ALL", c.locale}};
    EXPECT_EQ(Quarnel({newFile}, options).out,
              kBanner + "\n***** " + newFile + "\n>>> Variable\n+ V: array { " + c.shown + " } [0..1] of Integer\n")
        << c.codePage << " on " << c.locale;
  }
}

// File names are the system's bytes, whatever code page the sources are
// read in: the heading, the lists of new and deleted files, the error lines
// and the notes name them as they are, while what the sources say is
// converted ("größe.pas" in a UTF-8 locale with CP1252 sources).
TEST_F(QuarnelProgram, FileNamesAreWrittenAsTheSystemGaveThem) {
  const std::string name = "gr\xC3\xB6\xC3\x9F" "e";
  const std::string stop = "operator := (V: Integer): string;\n";
  const auto unit = [&](const std::string& init) {
    return "unit U;\ninterface\n" + stop + "implementation\ninitialization\n  " + init + ";\nend.\n";
  };
  const std::string newFile = Write("new/" + name + ".pas", unit("X := 1"));
  const std::string oldFile = Write("old/" + name + ".pas", unit("X := 2"));
  const std::string added = Write("new/" + name + "2.pas", Unit("A", "X"));
  const std::string deleted = Write("old/" + name + "3.pas", Unit("A", "X"));
  const std::string lone = Write(name + ".pas", Unit("A", "X := 1"));
  RunOptions cp1252;
  cp1252.env = {{"QUARNEL_CODEPAGE", "CP1252"}};
  const Result folders = Quarnel({dir_ / "new", dir_ / "old"}, cp1252);
  const std::string note = "(3): parse stopped: \"IMPLEMENTATION\" expected but \"operator\" found\n";
  EXPECT_EQ(folders.out, kBanner + "\n***** New files:\n   " + added + "\n\n***** Deleted files:\n   " + deleted +
                             "\n\n***** " + newFile + "\n* source change (unknown)\n");
  EXPECT_EQ(folders.err, newFile + note + oldFile + note);
  EXPECT_EQ(Quarnel({lone}, cp1252).out, kBanner + "Error: File " + dir_.Path() + "/" + name + ".~pa not found\n");
  EXPECT_EQ(Quarnel({dir_ / (name + "4.pas")}, cp1252).out,
            kBanner + "Error: File or directory " + dir_.Path() + "/" + name + "4.pas not found\n");
  EXPECT_EQ(Quarnel({newFile, dir_ / name}, cp1252).out,
            kBanner + "Error: File " + dir_.Path() + "/" + name + " not found\n");
}

// A reader that went away (quarnel ... | head -1) ends the run at once
// and quietly, as diff and git do, with the exit code of a normal end;
// any other failed write ends it with the reason and exit code 1.
TEST_F(QuarnelProgram, FailedOutput) {
  const TPoolFolders f = WritePoolFolders(dir_);
  RunOptions gone;
  gone.readerGone = true;
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {f.newFolder, f.oldFolder}}) {
    const Result r = Quarnel(args, gone);
    EXPECT_EQ(r.exitCode, 0) << args.size();
    EXPECT_EQ(r.err, "") << args.size();
  }
  RunOptions full;
  full.outPath = "/dev/full";
  const Result r = Quarnel({}, full);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "quarnel: cannot write to standard output: No space left on device\n");
}

}  // namespace
