// The registry file: its text form, damaged files, atomic changes, and two
// processes (or a killed one) writing the same file.
#include "platform/RegistryFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "platform/ReplaceFile.h"
#include "base/Exceptions.h"
#include "tests/HeldTemporaryFile.h"
#include "tests/TempFolder.h"
#include "tests/Unprivileged.h"

namespace {

using namespace std::string_literals;

// The pointer from FindSubKey is dereferenced as is, so the root must already hold the hive. Roots
// from ParseRegistryText, even of an empty text, and from a store's tree hold it, as the tests
// below rely on.
RegKey& CurrentUser(RegKey& root) { return *root.FindSubKey("HKEY_CURRENT_USER"); }

// The value at Key ("K\Sub") under HKEY_CURRENT_USER, or null.
const RegValue* Find(const RegKey& root, const std::string& key, const std::string& name) {
  // Each step keeps null once any key on the way is missing, so a missing hive or middle key
  // yields null rather than a crash. For example, "K\Sub" looks up K under the hive, then Sub
  // under K.
  const RegKey* k = root.FindSubKey("HKEY_CURRENT_USER");
  for (const auto& part : SplitKeyPath(key)) k = k ? k->FindSubKey(part) : nullptr;
  return k ? k->FindValue(name) : nullptr;
}

// Lays out the four bytes lowest first. For example, 10 becomes 0A 00 00 00, which the writer
// shows as dword:0000000a.
std::string Dword(uint32_t n) { return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; }

// Every parent key gets its own section, even without values. Subkeys come out sorted without
// regard to case: b, A, c added give A, b, c. Values keep the order they were set in.
TEST(RegistryText, WritesTheClassicExportFormat) {
  RegKey root = ParseRegistryText("").Root;
  RegKey& quarnel = CurrentUser(root).AddSubKey("Software").AddSubKey("Quarnel");
  // Backslash and quote are escaped in quoted text, and the high bytes stay raw. The one trailing
  // zero byte is left out of the quotes.
  quarnel.SetValue("Text", REG_SZ, "a\\b \"q\" \xC0\xFF\0"s);
  // The value named by an empty string is written as @, and a text holding only its zero byte
  // becomes "".
  quarnel.SetValue("", REG_SZ, "\0"s);
  quarnel.SetValue("Count", REG_DWORD, Dword(10));
  quarnel.SetValue("Bin", REG_BINARY, "\x01\x02\xFF"s);
  // An expandable text is not written as quoted text but as hex(2) with its zero byte.
  quarnel.SetValue("Exp", REG_EXPAND_SZ, "%\0"s);
  // The type is given as a bare number; a type with no form of its own is written as hex(n) with n
  // in hex.
  quarnel.SetValue("Multi", 7, "a\0\0"s);
  // The fallback keeps the REG_SZ type as hex(1), so the type survives the trip too.
  quarnel.SetValue("Lines", REG_SZ, "a\nb\0"s);  // a line break cannot stay in a quoted text
  quarnel.SetValue("Say \"hi\"\\", REG_DWORD, Dword(0xFFFFFFFF));
  for (const char* name : {"b", "A", "c"}) quarnel.AddSubKey(name);
  EXPECT_EQ(FormatRegistryText(root),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER]\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarnel]\n"
            "\"Text\"=\"a\\\\b \\\"q\\\" \xC0\xFF\"\n"
            "@=\"\"\n"
            "\"Count\"=dword:0000000a\n"
            "\"Bin\"=hex:01,02,ff\n"
            "\"Exp\"=hex(2):25,00\n"
            "\"Multi\"=hex(7):61,00,00\n"
            "\"Lines\"=hex(1):61,0a,62,00\n"
            "\"Say \\\"hi\\\"\\\\\"=dword:ffffffff\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarnel\\A]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarnel\\b]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarnel\\c]\n\n");
}

// Formats one key holding many awkward values, parses the text back and compares type and bytes.
// Data that quoted text or dword cannot carry exactly must fall back to a hex form for this to
// hold.
TEST(RegistryText, EveryValueComesBackByteForByte) {
  const struct {
    const char* what;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"plain text", REG_SZ, "Courier New\0"s},
      {"empty text", REG_SZ, "\0"s},
      {"text without its zero byte", REG_SZ, "abc"s},
      {"text with a zero inside", REG_SZ, "a\0b\0"s},
      {"text with CR LF", REG_SZ, "a\r\nb\0"s},
      {"all bytes", REG_BINARY,
       [] {
         // Every byte from 0 to 255 once, in order, so each must survive the hex form.
         std::string s;
         for (int i = 0; i < 256; ++i) s += char(i);
         return s;
       }()},
      {"no bytes", REG_BINARY, ""s},
      {"short integer", REG_DWORD, "\x01\x02"s},
      {"negative integer", REG_DWORD, Dword(0xFFFFFFFE)},
      {"expandable", REG_EXPAND_SZ, "%HOME%\\x\0"s},
      {"other type", 0x4711, "xyz"s},
  };
  RegKey root = ParseRegistryText("").Root;
  RegKey& key = CurrentUser(root).AddSubKey("K");
  // Each case's description doubles as its value name, so every case is a separate value under K.
  for (const auto& c : cases) key.SetValue(c.what, c.type, c.data);
  const std::string text = FormatRegistryText(root);
  const RegistryText parsed = ParseRegistryText(text);
  EXPECT_FALSE(parsed.Damaged);
  for (const auto& c : cases) {
    const RegValue* value = Find(parsed.Root, "K", c.what);
    ASSERT_NE(value, nullptr) << c.what;
    EXPECT_EQ(value->Type, c.type) << c.what;
    EXPECT_EQ(value->Data, c.data) << c.what;
  }
  // Formatting the parsed tree gives the same text again, so reading and writing reach a fixed
  // point and repeated saves do not drift.
  EXPECT_EQ(FormatRegistryText(parsed.Root), text);
}

// Covers CR LF line ends, ';' comment lines, and a hex list continued by a trailing backslash onto
// an indented line. It also has upper-case hex digits, a value given twice, and spaces after a
// section's bracket.
TEST(RegistryText, ReadsFilesWrittenByOtherTools) {
  const RegistryText parsed = ParseRegistryText(
      "REGEDIT4\r\n\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Quarnel]\r\n"
      "\"Long\"=hex:01,02,\\\r\n"
      "  03,FF\r\n"
      "\"Size\"=dword:0000000D\r\n"
      "\"Size\"=dword:0000000E\r\n"
      "[HKEY_CURRENT_USER\\Software\\quarnel\\Opt]  \r\n"
      "\"Path\"=\"C:\\\\\"\r\n");
  EXPECT_FALSE(parsed.Damaged);
  // The key path and value name are spelled with other cases than the file, so lookups ignore
  // case.
  EXPECT_EQ(Find(parsed.Root, "software\\QUARNEL", "long")->Data, "\x01\x02\x03\xFF"s);
  // Size appears twice; the later line wins: 0x0E is 14, and the earlier 0x0D is gone.
  EXPECT_EQ(Find(parsed.Root, "Software\\Quarnel", "Size")->Data, Dword(14));
  // A text ending in a backslash is not a continued line.
  EXPECT_EQ(Find(parsed.Root, "Software\\Quarnel\\Opt", "Path")->Data, "C:\\\0"s);
  // One key whatever the case of its sections; it keeps its first spelling.
  const RegKey& user = *parsed.Root.FindSubKey("HKEY_CURRENT_USER");
  // SOFTWARE and Software name the same key, so the hive has just one subkey.
  ASSERT_EQ(user.SubKeys.size(), 1u);
  EXPECT_EQ(user.SubKeys[0].Name, "SOFTWARE");
  EXPECT_EQ(user.SubKeys[0].SubKeys[0].Name, "Quarnel");
}

// Each case adds one bad part to a good key K with value Keep. The parse must flag damage, keep
// Keep, and leave out the bad value, so one bad line costs only itself.
TEST(RegistryText, DamagedFilesReadAsFarAsTheyCan) {
  // The good part written the way the writer writes it; a quoted "1" is stored with its zero byte.
  const std::string keep = "[HKEY_CURRENT_USER\\K]\n\"Keep\"=\"1\"\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no header", keep},
      {"another header", "Windows Registry Editor Version 5.00\n" + keep},
      {"garbage line", "REGEDIT4\n" + keep + "garbage\n"},
      {"value before any key", "REGEDIT4\n\"Bad\"=\"1\"\n" + keep},
      {"unterminated text", "REGEDIT4\n" + keep + "\"Bad\"=\"abc\n"},
      {"text followed by more", "REGEDIT4\n" + keep + "\"Bad\"=\"a\" x\n"},
      {"unterminated name", "REGEDIT4\n" + keep + "\"Bad=\"a\"\n"},
      {"bad integer", "REGEDIT4\n" + keep + "\"Bad\"=dword:xyz\n"},
      {"integer too long", "REGEDIT4\n" + keep + "\"Bad\"=dword:123456789\n"},
      {"bad hex byte", "REGEDIT4\n" + keep + "\"Bad\"=hex:01,zz\n"},
      {"hex list ending in a comma", "REGEDIT4\n" + keep + "\"Bad\"=hex:01,\n"},
      {"bad hex type", "REGEDIT4\n" + keep + "\"Bad\"=hex(q):01\n"},
      {"unknown value form", "REGEDIT4\n" + keep + "\"Bad\"=-\n"},
      {"empty key name", "REGEDIT4\n" + keep + "[HKEY_CURRENT_USER\\\\X]\n\"Bad\"=\"1\"\n"},
      {"deleted key", "REGEDIT4\n" + keep + "[-HKEY_CURRENT_USER\\X]\n\"Bad\"=\"1\"\n"},
      {"binary noise", "REGEDIT4\n" + keep + "\x00\x01\xFF\xFE\n"s},
      {"key too deep", "REGEDIT4\n" + keep + "[HKEY_CURRENT_USER" + [] {
         // A path of 100000 levels. The parse must neither build it nor keep its value.
         std::string path;
         for (int i = 0; i < 100000; ++i) path += "\\a";
         return path;
       }() + "]\n\"Bad\"=\"1\"\n"},
  };
  for (const auto& c : cases) {
    const RegistryText parsed = ParseRegistryText(c.text);
    EXPECT_TRUE(parsed.Damaged) << c.what;
    const RegValue* kept = Find(parsed.Root, "K", "Keep");
    ASSERT_NE(kept, nullptr) << c.what;
    EXPECT_EQ(kept->Data, "1\0"s) << c.what;
    // Bad must be missing whether its line or its section was the broken part.
    EXPECT_EQ(Find(parsed.Root, "K", "Bad"), nullptr) << c.what;
  }
  // An empty text, blank lines or the header alone are not damage, so a fresh or empty file reads
  // cleanly.
  for (const char* clean : {"", "  \n\n", "REGEDIT4\n", "REGEDIT4\r\n\r\n"})
    EXPECT_FALSE(ParseRegistryText(clean).Damaged) << '"' << clean << '"';
}

// ---------------------------------------------------------------------------
// The settings file

TEST(RegistryFileName, FromTheEnvironment) {
  // Order of choice: a non-empty QUARNEL_REGISTRY is used as is. Otherwise an absolute
  // XDG_CONFIG_HOME gets quarnel/registry.reg added. Otherwise HOME gets
  // .config/quarnel/registry.reg added. An empty value counts as unset.
  const struct {
    const char* registry;  // QUARNEL_REGISTRY, null: unset
    const char* xdg;       // XDG_CONFIG_HOME
    const char* expected;
  } cases[] = {
      {"/x/settings.reg", "/cfg", "/x/settings.reg"},
      {nullptr, "/cfg", "/cfg/quarnel/registry.reg"},
      {"", "/cfg", "/cfg/quarnel/registry.reg"},
      {nullptr, nullptr, "/home/u/.config/quarnel/registry.reg"},
      {nullptr, "", "/home/u/.config/quarnel/registry.reg"},
      {nullptr, "relative", "/home/u/.config/quarnel/registry.reg"},  // only absolute ones count
  };
  // Null unsets the variable rather than setting it empty, since the cases tell the two apart.
  const auto set = [](const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  };
  // HOME is saved before it is overwritten, so it can be put back at the end for the tests that
  // follow.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/u", 1);
  for (const auto& c : cases) {
    set("QUARNEL_REGISTRY", c.registry);
    set("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(DefaultRegistryFileName(), c.expected) << c.expected;
  }
  ::unsetenv("QUARNEL_REGISTRY");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", home.c_str(), 1);
}

// Each test gets its own temporary folder. The file sits two folders deep below it, folders that
// do not exist yet, so a first write must make them.
class RegistryStoreTest : public ::testing::Test {
 protected:
  std::string FileName() const { return folder_ / "config/quarnel/registry.reg"; }

  // Each change walks the path with AddSubKey. The tests below use it both to make keys and to
  // reach ones already there: A, B and C added in turn all end up under one K.
  static void SetText(RegistryStore& store, const std::string& key, const std::string& name,
                      const std::string& text) {
    store.Change([&](RegKey& root) {
      RegKey* k = &CurrentUser(root);
      for (const auto& part : SplitKeyPath(key)) k = &k->AddSubKey(part);
      // Text is stored with its zero byte, as the parser returns a quoted value, so comparisons
      // with parsed data match.
      k->SetValue(name, REG_SZ, text + '\0');
    });
  }

  // Yields 0 when the file cannot be found. Tests compare inodes to tell a file left in place from
  // one replaced by a new file.
  static ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  TempFolder folder_;
};

// Opening and reading a missing file gives a tree with just an empty hive, and no folder appears
// on disk.
TEST_F(RegistryStoreTest, ReadingAMissingFileCreatesNothing) {
  RegistryStore store(FileName());
  const RegKey& tree = store.Tree();
  ASSERT_EQ(tree.SubKeys.size(), 1u);
  EXPECT_EQ(tree.SubKeys[0].Name, "HKEY_CURRENT_USER");
  EXPECT_TRUE(tree.SubKeys[0].SubKeys.empty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "config"));
}

// A first change writes the full text in the writer's format, makes both missing folders, and
// gives the file mode 0600.
TEST_F(RegistryStoreTest, AChangeWritesTheWholeFileAndCreatesItsFolders) {
  RegistryStore store(FileName());
  SetText(store, "Software\\Quarnel", "FontName", "Courier New");
  EXPECT_EQ(ReadFileText(FileName()),
            "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Quarnel]\n\"FontName\"=\"Courier New\"\n\n");
  // Settings are private to the user.
  struct stat st {};
  ASSERT_EQ(::stat(FileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left behind.
  int files = 0;
  // The lock file beside the settings is expected and not counted. A count of 1 means no temporary
  // file of the write is left over.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "config/quarnel"))
    files += entry.path().filename() != "registry.reg.lock";
  EXPECT_EQ(files, 1);
}

// Two stores on one file stand for two programs. Each Tree() shows the other's writes, and a
// change starts from the file as it is now.
TEST_F(RegistryStoreTest, ChangesOfAnotherProgramAreSeen) {
  RegistryStore mine(FileName());
  RegistryStore theirs(FileName());
  SetText(mine, "K", "A", "1");
  ASSERT_NE(Find(theirs.Tree(), "K", "A"), nullptr);
  SetText(theirs, "K", "B", "2");
  EXPECT_NE(Find(mine.Tree(), "K", "B"), nullptr);
  // Mine's change has to build on the file holding theirs' B; otherwise writing C would drop B,
  // and the checks on theirs would fail.
  SetText(mine, "K", "C", "3");
  EXPECT_NE(Find(theirs.Tree(), "K", "A"), nullptr);
  EXPECT_NE(Find(theirs.Tree(), "K", "B"), nullptr);
  EXPECT_NE(Find(theirs.Tree(), "K", "C"), nullptr);
}

// The edit's exception passes through Change. The file keeps its bytes and its inode, so it was
// not rewritten even with the same text, and the tree in memory is back to before the edit.
TEST_F(RegistryStoreTest, AFailedEditWritesNothing) {
  RegistryStore store(FileName());
  SetText(store, "K", "A", "1");
  const std::string before = ReadFileText(FileName());
  const ino_t inode = InodeOf(FileName());
  // The edit makes a key and a value before it throws, so the rollback must undo a change that was
  // partly made.
  const auto failingEdit = [](RegKey& root) {
    CurrentUser(root).AddSubKey("New").SetValue("X", REG_SZ, "x\0"s);
    throw ERegistryException("half-way");
  };
  EXPECT_THROW(store.Change(failingEdit), ERegistryException);
  EXPECT_EQ(ReadFileText(FileName()), before);
  EXPECT_EQ(InodeOf(FileName()), inode);
  EXPECT_EQ(store.Tree().FindSubKey("HKEY_CURRENT_USER")->FindSubKey("New"), nullptr);
}

// A Change inside another works on the outer change's tree, which Tree() shows meanwhile. The file
// is written only when the outermost change returns.
TEST_F(RegistryStoreTest, NestedChangesAreWrittenOnceAtTheEnd) {
  RegistryStore store(FileName());
  SetText(store, "K", "A", "1");
  const std::string before = ReadFileText(FileName());
  store.Change([&](RegKey&) {
    SetText(store, "K", "B", "2");
    EXPECT_NE(Find(store.Tree(), "K", "B"), nullptr);  // the tree being changed
    SetText(store, "K", "C", "3");
    // Mid-way through the outer change the file still holds only A.
    EXPECT_EQ(ReadFileText(FileName()), before);
  });
  const RegistryText written = ParseRegistryText(ReadFileText(FileName()));
  EXPECT_NE(Find(written.Root, "K", "B"), nullptr);
  EXPECT_NE(Find(written.Root, "K", "C"), nullptr);
}

// A damaged file is copied to .bak before its first rewrite. The rewrite holds what could be read
// plus the new value.
TEST_F(RegistryStoreTest, TheFirstWriteAfterDamageKeepsTheDamagedFile) {
  const std::string damaged = "garbage\n[HKEY_CURRENT_USER\\K]\n\"Keep\"=\"1\"\n\"Bad\"=dword:x\n";
  std::filesystem::create_directories(folder_ / "config/quarnel");
  // The folder is made first so the damaged file is in place before the store reads it.
  WriteFileText(FileName(), damaged);
  RegistryStore store(FileName());
  EXPECT_NE(Find(store.Tree(), "K", "Keep"), nullptr);
  SetText(store, "K", "New", "2");
  EXPECT_EQ(ReadFileText(FileName() + ".bak"), damaged);
  const RegistryText written = ParseRegistryText(ReadFileText(FileName()));
  EXPECT_FALSE(written.Damaged);
  EXPECT_NE(Find(written.Root, "K", "Keep"), nullptr);
  EXPECT_NE(Find(written.Root, "K", "New"), nullptr);
  // The repaired file is no longer damaged: later writes leave no new ".bak".
  std::filesystem::remove(FileName() + ".bak");
  SetText(store, "K", "Later", "3");
  EXPECT_FALSE(std::filesystem::exists(FileName() + ".bak"));
}

// With all permissions cleared, a reader that cannot open the file sees an empty tree. A change
// must then fail rather than replace a file whose contents it never saw.
TEST_F(RegistryStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
  RegistryStore store(FileName());
  SetText(store, "K", "A", "1");
  const std::string before = ReadFileText(FileName());
  std::filesystem::permissions(FileName(), std::filesystem::perms::none);
  RunUnprivileged(folder_.Path(), [&] {
    RegistryStore other(FileName());
    EXPECT_EQ(Find(other.Tree(), "K", "A"), nullptr);  // reads as empty, never stops
    EXPECT_THROW(SetText(other, "K", "B", "2"), ERegistryException);
  });
  // Read permission is given back so the test itself can compare the bytes.
  std::filesystem::permissions(FileName(), std::filesystem::perms::owner_read);
  EXPECT_EQ(ReadFileText(FileName()), before);
}

// With no write permission on the folder, the change throws and its new value is dropped from the
// tree in memory as well.
TEST_F(RegistryStoreTest, AnUnwritableFolderRaises) {
  RegistryStore store(FileName());
  SetText(store, "K", "A", "1");
  const std::string before = ReadFileText(FileName());
  std::filesystem::permissions(folder_ / "config/quarnel", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
  RunUnprivileged(folder_.Path(), [&] {
    EXPECT_THROW(SetText(store, "K", "B", "2"), ERegistryException);
    EXPECT_EQ(Find(store.Tree(), "K", "B"), nullptr);
  });
  std::filesystem::permissions(folder_ / "config/quarnel", std::filesystem::perms::owner_all);
  // The old file is untouched after the failed change.
  EXPECT_EQ(ReadFileText(FileName()), before);
}

// ---------------------------------------------------------------------------
// Several processes

// Runs Body in a child process; its exit code is 0 when Body returned and 1
// when it raised.
pid_t Spawn(const std::function<void()>& body) {
  // The child ends with _exit, so it runs no atexit handlers or static destructors copied from the
  // test process. Only its exit code reaches the parent; failed checks inside the child do not.
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      body();
    } catch (...) {
      // Any exception at all becomes exit code 1.
      code = 1;
    }
    ::_exit(code);
  }
  return pid;
}

// A child ended by a signal, such as the kill or an alarm below, gives -1 and so fails every check
// for 0.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both children write 25 values each at the same time. All 50 values plus Before survive only if
// each change reads, edits and writes under one lock.
TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceBothKeepTheirValues) {
  constexpr int kWrites = 25;
  RegistryStore store(FileName());
  SetText(store, "K", "Before", "0");
  // A start gate: the children block reading it until every write end is closed; the read then
  // returns 0 and they go on.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (const std::string writer : {"A", "B"}) {
    // The child first closes its own copy of the write end. Otherwise that copy would keep the
    // pipe open, and the read would never see its end.
    children.push_back(Spawn([&, writer] {
      ::close(gate[1]);
      char c;
      if (::read(gate[0], &c, 1) < 0) ::_exit(5);  // returns once the parent closes the gate
      // Each child opens its own store only after the gate, so both start writing together and
      // contend for the lock.
      RegistryStore own(FileName());
      for (int i = 0; i < kWrites; ++i) SetText(own, "K", writer + std::to_string(i), writer);
    }));
  }
  ::close(gate[0]);
  ::close(gate[1]);  // both start now
  // Exit code 0 means no SetText in either child threw.
  for (const pid_t child : children) EXPECT_EQ(ExitCodeOf(child), 0);

  const RegistryText written = ParseRegistryText(ReadFileText(FileName()));
  EXPECT_FALSE(written.Damaged);
  EXPECT_NE(Find(written.Root, "K", "Before"), nullptr);
  for (const std::string writer : {"A", "B"})
    for (int i = 0; i < kWrites; ++i)
      EXPECT_NE(Find(written.Root, "K", writer + std::to_string(i)), nullptr) << writer << i;
}

// The child stops inside its change, with its edit made only in memory. It is killed there, and
// the file must keep the old text.
TEST_F(RegistryStoreTest, AWriterKilledInsideItsChangeLeavesThePreviousFile) {
  RegistryStore store(FileName());
  SetText(store, "K", "A", "1");
  const std::string before = ReadFileText(FileName());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = Spawn([&] {
    RegistryStore own(FileName());
    own.Change([&](RegKey& root) {
      CurrentUser(root).AddSubKey("K").SetValue("B", REG_SZ, "2\0"s);
      // The signal is sent only after the edit, so the kill lands while the child is inside the
      // change.
      if (::write(ready[1], "x", 1) != 1) ::_exit(6);
      // The change never returns, so the child can only end by the kill.
      for (;;) ::pause();
    });
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the child holds the lock now
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Nothing of an unfinished change reached the file.
  EXPECT_EQ(ReadFileText(FileName()), before);
  // The lock died with the writer.
  SetText(store, "K", "C", "3");
  EXPECT_NE(Find(ParseRegistryText(ReadFileText(FileName())).Root, "K", "C"), nullptr);
}

TEST_F(RegistryStoreTest, AWriterKilledWhileWritingLeavesAWholeFile) {
  // The writer rewrites a large tree over and over, each version marked in
  // every value; whenever it dies, the file holds one whole version.
  RegistryStore store(FileName());
  SetText(store, "K", "V0", "start");
  const pid_t child = Spawn([&] {
    RegistryStore own(FileName());
    for (int version = 1;; ++version) {
      own.Change([&](RegKey& root) {
        RegKey& key = CurrentUser(root).AddSubKey("K");
        // Clearing first makes every version exactly 2000 values with one text. A file mixing two
        // versions would show two texts.
        key.Values.clear();
        for (int i = 0; i < 2000; ++i)
          key.SetValue("V" + std::to_string(i), REG_SZ,
                       "version " + std::to_string(version) + '\0');
      });
    }
  });
  // Each completed write replaces the file, giving a new inode. Four distinct inodes prove the
  // writer finished several versions before it was killed.
  std::set<ino_t> versionsSeen;
  // The deadline ends the wait if the writer stalls; the assertion after the kill then reports it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (versionsSeen.size() < 4 && std::chrono::steady_clock::now() < deadline) {
    versionsSeen.insert(InodeOf(FileName()));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The kill must come while writes are going on, not before the first one.
  ASSERT_GE(versionsSeen.size(), 4u) << "the writer made no progress";

  const RegistryText written = ParseRegistryText(ReadFileText(FileName()));
  EXPECT_FALSE(written.Damaged);
  const RegKey& key = *written.Root.FindSubKey("HKEY_CURRENT_USER")->FindSubKey("K");
  ASSERT_EQ(key.Values.size(), 2000u);
  // Every value equals the first, so the file holds a single whole version.
  for (const RegValue& value : key.Values) EXPECT_EQ(value.Data, key.Values[0].Data);
}

// ---------------------------------------------------------------------------
// Hostile files and file systems

// The path of a key below HKEY_CURRENT_USER of the given total length, made
// of names of at most NameLength characters.
std::string PathOfLength(size_t length, size_t nameLength) {
  // The hive name takes 17 characters, so a length below that returns the hive alone.
  std::string path = "HKEY_CURRENT_USER";
  while (path.size() < length) {
    // The last name takes what is left; one of a single character would
    // leave no room for its separator.
    size_t name = std::min(nameLength, length - path.size() - 1);
    // For example, length 23 and NameLength 4: after the hive 5 remain, and a name of 4 would
    // leave 1, room only for a separator with an empty name. The name shrinks to 3 (path 21), and
    // the last step adds \k to reach 23.
    if (length - path.size() - 1 - name == 1) name -= 1;
    path += '\\' + std::string(name, 'k');
  }
  // For lengths of 17 or more the path is exactly length characters long, with no empty name.
  return path;
}

std::string SectionOfLength(size_t length, size_t nameLength) {
  // One section line for the key, without the sections of its parents.
  return "[" + PathOfLength(length, nameLength) + "]\n";
}

// The sections of a key and of each of its parents, as a written file has.
std::string SectionsDownTo(const std::string& path) {
  // For "A\B\C" this gives [A], [A\B] and [A\B\C], one section for each separator plus the full
  // path.
  std::string text;
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1))
    text += "[" + path.substr(0, end) + "]\n";
  return text + "[" + path + "]\n";
}

// Key names up to 255 characters and paths up to kMaxKeyPathLength are read. One character more
// makes the text damaged, and the overlong key is dropped with its value.
TEST(RegistryText, OverlongKeyNamesAndPathsAreDamage) {
  const struct {
    const char* what;
    std::string path;
    bool damaged;
  } cases[] = {
      {"name of 255", "HKEY_CURRENT_USER\\" + std::string(255, 'n'), false},
      {"name of 256", "HKEY_CURRENT_USER\\" + std::string(256, 'n'), true},
      {"hive name of 256", std::string(256, 'H'), true},
      {"path of 32768", PathOfLength(kMaxKeyPathLength, 200), false},
      {"path of 32769", PathOfLength(kMaxKeyPathLength + 1, 200), true},
      {"511 levels of 2 KB names", PathOfLength(511 * 2049, 2048), true},
  };
  for (const auto& c : cases) {
    // Every parent gets its own section, so damage can come only from the lengths under test.
    const std::string text = "REGEDIT4\n\n" + SectionsDownTo(c.path) + "\"Value\"=\"1\"\n";
    const RegistryText parsed = ParseRegistryText(text);
    EXPECT_EQ(parsed.Damaged, c.damaged) << c.what;
    const RegKey* key = &parsed.Root;
    // The path begins with the hive, so the walk starts at the root itself.
    for (const auto& name : SplitKeyPath(c.path)) key = key ? key->FindSubKey(name) : nullptr;
    // The value is reachable exactly when the text is not damaged.
    EXPECT_EQ(key && key->FindValue("Value"), !c.damaged) << c.what;
    // Even a damaged parse must not write back more than twice the text it read.
    EXPECT_LE(FormatRegistryText(parsed.Root).size(), 2 * text.size()) << c.what;
  }
}

// Each deep section implies all its parent keys. Writing each of them with its full path would
// make the output grow with the square of the depth, so the output is capped.
TEST(RegistryText, AWrittenFileIsNeverMuchLargerThanTheFileRead) {
  // Deep sections each imply hundreds of keys, each written with its whole
  // path; a file of sections of its own keys is written back as it was.
  std::string deep = "REGEDIT4\n\n";
  for (char top = 'a'; top <= 'z'; ++top) {
    // A path of the largest allowed length, made of 60-character names.
    std::string section = SectionOfLength(kMaxKeyPathLength, 60);
    // The first letter after the hive separator becomes a to z, so the 26 sections share no parent
    // keys and each brings its own chain.
    section[section.find('\\') + 1] = top;
    deep += section;
  }
  const RegistryText parsedDeep = ParseRegistryText(deep);
  EXPECT_TRUE(parsedDeep.Damaged);
  // The cap allows twice the input plus two full paths for the one written file.
  EXPECT_LE(FormatRegistryText(parsedDeep.Root).size(), 2 * deep.size() + 2 * kMaxKeyPathLength);

  RegKey root = ParseRegistryText("").Root;
  RegKey* key = &CurrentUser(root);
  // 400 levels of 60 characters plus separators and hive give 24417 characters, which this test
  // expects to be read without damage.
  for (int level = 0; level < 400; ++level) key = &key->AddSubKey(std::string(60, 'k'));
  const std::string flat = FormatRegistryText(root);
  const RegistryText parsedFlat = ParseRegistryText(flat);
  EXPECT_FALSE(parsedFlat.Damaged);
  // A file already listing every parent section is written back unchanged.
  EXPECT_EQ(FormatRegistryText(parsedFlat.Root), flat);
}

// The lookup work of reading a file of Count keys or values, writing it, and
// finding each of them once.
uint64_t WorkOfATree(const std::string& shape, int count) {
  // Builds a file of count subkeys or values under K, counts the lookup steps of parsing,
  // formatting and finding each item once, and returns the difference.
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n";
  for (int i = 0; i < count; ++i) {
    // Reversed keys are written from count down to 1, so each new key comes before every key
    // already read.
    const std::string name = "item" + std::to_string(shape == "reversed keys" ? count - i : i);
    if (shape == "values") {
      text += '"' + name + "\"=\"x\"\n";
    } else {
      text += "[HKEY_CURRENT_USER\\K\\" + name + "]\n";
    }
  }
  // Steps are counted as a difference, so earlier work in the process does not matter.
  const uint64_t before = RegistryLookupSteps();
  RegistryText parsed = ParseRegistryText(text);
  FormatRegistryText(parsed.Root);
  RegKey& key = *CurrentUser(parsed.Root).FindSubKey("K");
  for (int i = 0; i < count; ++i) {
    // Lookups use upper-case ITEM to go through the case-blind path. The + 1 matches the reversed
    // names, which run from 1 to count.
    const std::string name = "ITEM" + std::to_string(i + (shape == "reversed keys"));
    if (shape == "values") {
      EXPECT_NE(key.FindValue(name), nullptr) << name;
      // Setting an existing value goes through the lookup too, so its cost is counted.
      key.SetValue(name, REG_SZ, "y\0"s);
    } else {
      EXPECT_NE(key.FindSubKey(name), nullptr) << name;
    }
  }
  return RegistryLookupSteps() - before;
}

// 32000 is 16 times 2000. A ratio below 48 allows 16 times a factor of 3, while the 256 of a
// quadratic search would fail.
TEST(RegistryText, ReadingAndWritingGrowNearLinearly) {
  // Sixteen times the keys may cost a logarithmic factor more, far from the
  // 256 times of a search through every key for every key.
  for (const std::string shape : {"keys", "reversed keys", "values"}) {
    const double small = static_cast<double>(WorkOfATree(shape, 2000));
    const double large = static_cast<double>(WorkOfATree(shape, 32000));
    EXPECT_LT(large / small, 16 * 3) << shape;
  }
}

// A FIFO, a folder, a link to a device and a loop of links read as empty. A change is refused with
// "Cannot read name: reason", the name keeps its kind, and no lock file is made.
TEST_F(RegistryStoreTest, AFileThatIsNoRegularFileReadsAsEmptyAndStays) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string reason;  // why a change refuses it
  } cases[] = {
      {"FIFO", [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); },
       "Is a pipe, not a regular file"},
      {"folder", [](const std::string& name) { std::filesystem::create_directory(name); },
       std::strerror(EISDIR)},
      {"link to a device", [](const std::string& name) { std::filesystem::create_symlink("/dev/zero", name); },
       "Is a device, not a regular file"},
      {"loop of links", MakeLoopOfLinks, std::strerror(ELOOP)},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string name = folder / "registry.reg";
    c.make(name);
    // symlink_status does not follow links, so the kind checked is that of the name itself.
    // Comparing it after the run shows the name was not replaced.
    const auto kindOf = [&] { return std::filesystem::symlink_status(name).type(); };
    const auto kind = kindOf();
    // A child reads and tries to write; an open that blocks would hang it,
    // so it has a generous alarm that ends it with a signal. The refusal
    // says why, and what it says comes back on a pipe.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    // The child runs in its own process because an open of the FIFO could block. After 60 seconds
    // the alarm ends it by a signal, which ExitCodeOf turns into -1.
    const pid_t child = Spawn([&] {
      ::alarm(60);
      ::close(said[0]);
      RegistryStore store(name);
      // const_cast only lets CurrentUser be used to read. Exit 2 means the tree was not empty.
      if (!CurrentUser(const_cast<RegKey&>(store.Tree())).SubKeys.empty()) ::_exit(2);
      // Exit codes: 0 when the whole message reached the pipe, 4 on a short write, 3 when the
      // change did not throw.
      try {
        SetText(store, "K", "A", "1");
      } catch (const ERegistryException& e) {
        const std::string message = e.what();
        ::_exit(::write(said[1], message.data(), message.size()) == static_cast<ssize_t>(message.size()) ? 0 : 4);
      }
      ::_exit(3);
    });
    ::close(said[1]);
    // The parent closed its write end before this, so the read loop ends once the child's copy
    // closes at its exit.
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
    ::close(said[0]);
    EXPECT_EQ(ExitCodeOf(child), 0) << c.what;
    EXPECT_EQ(message, "Cannot read " + name + ": " + c.reason) << c.what;
    EXPECT_EQ(kindOf(), kind) << c.what;
    // Nothing is made beside what the name stands for.
    std::string lock = name + ".lock";
    try {
      lock = ResolvedFileName(name) + ".lock";
    } catch (const EInOutError&) {
      // A loop: the lock would be beside the name itself.
    }
    // No lock file beside the name or target shows the store made nothing while refusing.
    EXPECT_FALSE(std::filesystem::exists(lock)) << c.what;
  }
}

// The read-only modes lack the owner's write bit, and the writable ones have it. Either way the
// file's mode must stay as set.
TEST_F(RegistryStoreTest, AReadOnlyFileIsReadButNeverWritten) {
  const struct {
    mode_t mode;
    bool readOnly;
  } cases[] = {{0444, true}, {0400, true}, {0440, true}, {0644, false}, {0600, false}};
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string name = folder / "registry.reg";
    RegistryStore store(name);
    SetText(store, "K", "A", "1");
    // The mode is set after the first write, so the store itself made the file in every case.
    ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
    const std::string before = ReadFileText(name);
    const ino_t inode = InodeOf(name);

    RegistryStore other(name);
    EXPECT_NE(Find(other.Tree(), "K", "A"), nullptr) << std::oct << c.mode;
    std::string error;
    try {
      SetText(other, "K", "B", "2");
    } catch (const ERegistryException& e) {
      error = e.what();
    }
    if (c.readOnly) {
      EXPECT_EQ(error, "The settings file " + name + " is read-only") << std::oct << c.mode;
      EXPECT_EQ(ReadFileText(name), before) << std::oct << c.mode;
      // Same inode and bytes: the refused change did not replace the file.
      EXPECT_EQ(InodeOf(name), inode) << std::oct << c.mode;
      EXPECT_EQ(Find(other.Tree(), "K", "B"), nullptr) << std::oct << c.mode;
    } else {
      EXPECT_EQ(error, "") << std::oct << c.mode;
      EXPECT_NE(Find(ParseRegistryText(ReadFileText(name)).Root, "K", "B"), nullptr);
    }
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // In the writable cases the replaced file still carries the user's mode: 0644 stays 0644
    // rather than the 0600 of a new file.
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

TEST_F(RegistryStoreTest, AFileAnotherUserOwnsIsNeverReplaced) {
  // Made by root, written by a child that has become another user, in a
  // folder everyone may write: the rename would succeed, the file is not
  // that user's to replace.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  // A folder everyone may write lets the other user make and rename files there, so only the
  // ownership check can stop the write.
  ASSERT_EQ(::chmod(folder_.Path().c_str(), 0777), 0);
  const std::string name = folder_ / "registry.reg";
  RegistryStore store(name);
  SetText(store, "K", "A", "1");
  // Mode 0644 lets the other user read A but not write the file.
  ASSERT_EQ(::chmod(name.c_str(), 0644), 0);
  const std::string before = ReadFileText(name);
  const pid_t child = Spawn([&] {
    // The group is changed before the user, because after setuid the process could no longer
    // change its group.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    RegistryStore own(name);
    if (Find(own.Tree(), "K", "A") == nullptr) ::_exit(3);
    try {
      // Exit codes: 2 when switching failed, 3 when A could not be read, 0 for the read-only
      // refusal, 4 for another error, 5 when the write went through.
      SetText(own, "K", "B", "2");
    } catch (const ERegistryException& e) {
      ::_exit(std::string(e.what()).ends_with(" is read-only") ? 0 : 4);
    }
    ::_exit(5);
  });
  EXPECT_EQ(ExitCodeOf(child), 0);
  EXPECT_EQ(ReadFileText(name), before);
}

// The backup takes the first free name among .bak, .bak.1, .bak.2 and so on. Any file there before
// is left alone, and a dangling link counts as taken.
TEST_F(RegistryStoreTest, ABackupIsNeverOverwritten) {
  const std::string damaged = "garbage\n[HKEY_CURRENT_USER\\K]\n\"Keep\"=\"1\"\n";
  const struct {
    std::vector<std::string> existing;  // backups there before, by suffix
    const char* chosen;
  } cases[] = {
      {{}, ".bak"},
      {{".bak"}, ".bak.1"},
      {{".bak", ".bak.1", ".bak.2"}, ".bak.3"},
      {{".bak.1"}, ".bak"},
      {{".bak=link"}, ".bak.1"},  // a dangling link is not followed
  };
  for (const auto& c : cases) {
    TempFolder folder;
    const std::string name = folder / "registry.reg";
    for (const std::string& suffix : c.existing) {
      // "=link" marks a case where the backup name is a link to a missing file; the five marker
      // characters are cut off to get the name.
      if (suffix.ends_with("=link")) {
        std::filesystem::create_symlink(folder / "elsewhere", name + suffix.substr(0, suffix.size() - 5));
      } else {
        WriteFileText(name + suffix, "the user's " + suffix);
      }
    }
    WriteFileText(name, damaged);
    RegistryStore store(name);
    SetText(store, "K", "New", "2");
    EXPECT_EQ(ReadFileText(name + c.chosen), damaged) << c.chosen;
    for (const std::string& suffix : c.existing) {
      if (!suffix.ends_with("=link")) {
        EXPECT_EQ(ReadFileText(name + suffix), "the user's " + suffix);
      }
    }
    // Nothing appeared at the link's target, so the backup was not written through the link.
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere"));
  }
  // A second repair keeps the first backup too.
  TempFolder folder;
  const std::string name = folder / "registry.reg";
  // Each round opens a fresh store on a newly damaged file. The second backup must go to .bak.1
  // and keep the first.
  for (const char* text : {"first damage\n", "second damage\n"}) {
    WriteFileText(name, text);
    RegistryStore store(name);
    SetText(store, "K", "New", "2");
  }
  EXPECT_EQ(ReadFileText(name + ".bak"), "first damage\n");
  EXPECT_EQ(ReadFileText(name + ".bak.1"), "second damage\n");
}

// One writer goes through the link and one through the real path. All 40 values survive only if
// both take the same lock, and the link must remain a link with the same text.
TEST_F(RegistryStoreTest, WritersThroughALinkShareTheLockAndKeepTheLink) {
  const struct {
    const char* what;
    const char* link;    // its name, in the folder
    const char* target;  // what it says
  } cases[] = {
      {"relative link", "registry.reg", "real/registry.reg"},
      {"absolute link", "registry.reg", "ABS/real/registry.reg"},
      {"link to a link", "registry.reg", "middle.reg"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    const std::string real = folder / "real/registry.reg";
    const std::string link = folder / c.link;
    std::string target = c.target;
    // The ABS/ prefix stands for the test folder, so this case gets an absolute target.
    if (target.starts_with("ABS/")) target = folder / target.substr(4);
    // A chain: registry.reg points to middle.reg, which points to the real file.
    if (target == "middle.reg") std::filesystem::create_symlink("real/registry.reg", folder / "middle.reg");
    std::filesystem::create_symlink(target, link);

    constexpr int kWrites = 20;
    std::vector<pid_t> children;
    // name is captured by value so each child keeps its own path.
    for (const std::string& name : {link, real}) {
      children.push_back(Spawn([&, name] {
        RegistryStore own(name);
        // Value names include the writer's path, so the two writers' names never clash.
        for (int i = 0; i < kWrites; ++i) SetText(own, "K", name + std::to_string(i), "x");
      }));
    }
    for (const pid_t child : children) EXPECT_EQ(ExitCodeOf(child), 0) << c.what;
    const RegistryText written = ParseRegistryText(ReadFileText(real));
    for (const std::string& name : {link, real})
      for (int i = 0; i < kWrites; ++i)
        EXPECT_NE(Find(written.Root, "K", name + std::to_string(i)), nullptr) << c.what << i;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), target) << c.what;
  }
}

// A dangling link whose target folder exists is written through and made into the real file. If
// the folder is missing the change throws and no folder is made, unlike the store's own path at
// the top.
TEST_F(RegistryStoreTest, ADanglingLinkIsWrittenThroughOrReported) {
  const struct {
    const char* what;
    const char* target;
    bool written;
  } cases[] = {
      {"its folder exists", "real/registry.reg", true},
      {"its folder is missing", "missing/registry.reg", false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "real");
    const std::string link = folder / "registry.reg";
    std::filesystem::create_symlink(c.target, link);
    RegistryStore store(link);
    if (c.written) {
      SetText(store, "K", "A", "1");
      // The value landed in the target file, read by its real path.
      EXPECT_NE(Find(ParseRegistryText(ReadFileText(folder / c.target)).Root, "K", "A"), nullptr);
    } else {
      EXPECT_THROW(SetText(store, "K", "A", "1"), ERegistryException) << c.what;
      EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), c.target) << c.what;
  }
}

// A write removes temporary files whose writer is gone. It leaves those of live writers and every
// file that only looks like one.
TEST_F(RegistryStoreTest, TemporaryFilesOfKilledWritersAreRemoved) {
  const std::string name = FileName();
  RegistryStore store(name);
  SetText(store, "K", "A", "1");
  const std::string folder = FolderOf(name);
  HeldTemporaryFile killed(name, "REGEDIT4\n");
  HeldTemporaryFile held(name, "REGEDIT4\n");  // by a live writer
  killed.Kill();
  // Names like a temporary file's, of files no writer of the store left:
  // another program's, an older version's or the user's.
  const char* const others[] = {
      "registry.reg.Ab12Cd.tmp", "registry.reg.zzzzzz.tmp", "registry.reg.1.tmp", "registry.reg.backup",
      "registry.reg.Ab12Cd",     "registry.reg.bak",        "other.reg.Ab12Cd.tmp", "registry.reg.Ab-2Cd.tmp",
  };
  // These files exist before the change, so any removal would happen during it.
  for (const char* other : others) WriteFileText(folder + "/" + other, "REGEDIT4\n");
  SetText(store, "K", "B", "2");
  // Only the killed writer's file is gone; the held one still has a live writer.
  EXPECT_FALSE(std::filesystem::exists(killed.Name()));
  EXPECT_TRUE(std::filesystem::exists(held.Name()));
  for (const char* other : others) EXPECT_TRUE(std::filesystem::exists(folder + "/" + other)) << other;

  // Once its writer is gone, the next writer removes it.
  held.Kill();
  // The next change removes the held file once its writer is gone, and the look-alikes still stay.
  SetText(store, "K", "C", "3");
  EXPECT_FALSE(std::filesystem::exists(held.Name()));
  for (const char* other : others) EXPECT_TRUE(std::filesystem::exists(folder + "/" + other)) << other;
}

}  // namespace
