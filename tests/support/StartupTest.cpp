// The start and end code: the version block's strings and the settings key
// derived from them, the values set at start, the language flag, the end
// code, and whole programs started with and without their version block.
#include "support/Startup.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "platform/VersionBlock.h"
#include "support/Classes2.h"
#include "support/CoThread.h"
#include "support/ExTools.h"
#include "tests/support/StartedLibrary.h"
#include "tests/support/VersionProbe.h"

// posix_spawn is given this environment, so the child inherits QUARNEL_REGISTRY.
extern char** environ;

namespace {

using namespace std::string_literals;

// This is the settings key expected whenever the company or product name is missing or empty.
constexpr const char* kTemplate = "\\Software\\CompanyName\\ProductName";

// Every test block carries a translation unless hasTranslation is false, and the strings are filed
// under the language and code page given here.
std::string Block(std::initializer_list<TVersionString> strings, uint32_t flags = 0,
                  bool hasTranslation = true, uint16_t language = 0x0409,
                  uint16_t codePage = 1252) {
  const std::vector<TVersionString> list(strings);
  TVersionBlockSource source;
  source.FileFlags = flags;
  source.HasTranslation = hasTranslation;
  source.Language = language;
  source.CodePage = codePage;
  source.Strings = list;
  return EncodeVersionBlock(source);
}

// A block entry written by hand, for shapes the encoder never makes.
std::string Entry(const std::string& path, const std::string& data) {
  // Each entry is the path, a zero byte, the data length as 4 bytes least significant first, and
  // then the data. Two bytes of data give a length field of 02 00 00 00.
  std::string entry = path + '\0';
  for (int i = 0; i < 4; ++i) entry += static_cast<char>(data.size() >> (8 * i));
  return entry + data;
}

// Slot 0 holds the company name, 6 the product name, 9 the flag names and 10 the first two fields
// of the file version. The key takes the company and product names only when both are non-empty.
// With 0x09, the first and fourth of the six names listed for 0x3F appear, and bits above 0x3F add
// nothing.
TEST(ReadVersionInfo, StringsFlagsAndTheSettingsKey) {
  const struct {
    const char* what;
    std::optional<std::string> block;
    const char* company;
    const char* product;
    const char* flags;
    const char* majorMinor;
    const char* registryKey;
  } cases[] = {
      {"complete",
       Block({{"CompanyName", "A"}, {"ProductName", "B"}, {"FileVersion", "1.9.0.0"}}, 0x09), "A",
       "B", "Debug Build, Private Build", "1.9", "\\Software\\A\\B"},
      {"without product name", Block({{"CompanyName", "A"}, {"FileVersion", "1.9.0.0"}}), "A", "",
       "", "1.9", kTemplate},
      {"without company name", Block({{"ProductName", "B"}}), "", "B", "", ".", kTemplate},
      {"empty product name", Block({{"CompanyName", "A"}, {"ProductName", ""}}), "A", "", "", ".",
       kTemplate},
      {"file version 2", Block({{"FileVersion", "2"}}), "", "", "", "2.", kTemplate},
      {"every flag", Block({}, 0x3F), "", "",
       "Debug Build, Pre-Release Build, Patched Build, Private Build, InfoInferred, Special Build",
       ".", kTemplate},
      {"flags beyond the known ones", Block({}, 0xC0), "", "", "", ".", kTemplate},
      {"another translation",
       Block({{"CompanyName", "A"}, {"ProductName", "B"}}, 0, true, 0x0419, 1251), "A", "B", "",
       ".", "\\Software\\A\\B"},
      {"no version block", std::nullopt, "", "", "", ".", kTemplate},
      {"an empty version block", ""s, "", "", "", ".", kTemplate},
      {"no translation",
       Block({{"CompanyName", "A"}, {"ProductName", "B"}, {"FileVersion", "1.9"}}, 1, false), "",
       "", "", "", kTemplate},
      {"translation too short",
       "QVB1" + Entry("\\VarFileInfo\\Translation", "\x09\x04") +
           Entry("\\StringFileInfo\\04090000\\CompanyName", "A\0"s),
       "", "", "", "", kTemplate},
      {"short fixed information",
       "QVB1" + Entry("\\", "\x01\x00"s) +
           Entry("\\VarFileInfo\\Translation", "\x09\x04\xE4\x04"s) +
           Entry("\\StringFileInfo\\040904E4\\CompanyName", "A\0"s),
       "A", "", "", ".", kTemplate},
  };
  // The same globals are reused for every case, so a case such as "without product name" after
  // "complete" also checks that old values are cleared.
  for (const auto& c : cases) {
    ReadVersionInfo(c.block);
    EXPECT_EQ(VersionInfo[0], c.company) << c.what;
    EXPECT_EQ(VersionInfo[6], c.product) << c.what;
    EXPECT_EQ(VersionInfo[9], c.flags) << c.what;
    EXPECT_EQ(VersionInfo[10], c.majorMinor) << c.what;
    EXPECT_EQ(RegistryKey, c.registryKey) << c.what;
  }
}

// Slots 0 to 8 follow the order of VersionInfoNames. Slot 9's name is "Flags" and slot 10's is
// empty.
TEST(ReadVersionInfo, EveryStringHasItsSlot) {
  std::vector<TVersionString> strings;
  for (size_t i = 0; i <= 8; ++i) strings.push_back({VersionInfoNames[i], VersionInfoNames[i]});
  TVersionBlockSource source;
  source.Strings = strings;
  ReadVersionInfo(EncodeVersionBlock(source));
  for (size_t i = 0; i <= 8; ++i) EXPECT_EQ(VersionInfo[i], VersionInfoNames[i]) << i;
  EXPECT_EQ(VersionInfoNames[9], "Flags");
  EXPECT_EQ(VersionInfoNames[10], "");
}

using Startup = StartedLibrary;

// ExePath runs up to and including the last '/' of the executable's own path. PerfFrequency is
// 1000000000 ticks a second. While one TSupportLibrary lives, constructing a second throws
// std::logic_error.
TEST_F(Startup, TheStartCodeSetsTheEnvironment) {
  char self[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(ExeFileName, self);
  EXPECT_EQ(ExePath, ExeFileName.substr(0, ExeFileName.rfind('/') + 1));
  // This test program carries no version block.
  EXPECT_EQ(RegistryKey, kTemplate);
  EXPECT_EQ(VersionInfo[10], ".");
  EXPECT_TRUE(AppRegistry->KeyExists(RegistryKey));
  EXPECT_EQ(PerfFrequency, 1000000000);
  EXPECT_EQ(BitCountTable[0xFF], 8);
  EXPECT_EQ(BitCountTable[0x51], 3);
  EXPECT_EQ(FarDate, EncodeDate(3000, 1, 1));
  EXPECT_EQ(TempPath.back(), '/');
  EXPECT_FALSE(InIDE);
  int slotValue = 0;
  EXPECT_EQ(pthread_setspecific(ThreadSlot, &slotValue), 0);
  EXPECT_EQ(pthread_getspecific(ThreadSlot), &slotValue);
  EXPECT_THROW(TSupportLibrary second, std::logic_error);
}

// The missing name and the folder cannot be wiped, yet the last file is still wiped and the list
// ends empty. TearDown calls End again, which resets an empty optional and does nothing.
TEST_F(Startup, TheEndCodeWipesTheListedFilesAndGoesOnAfterAFailure) {
  const std::string first = folder_ / "first.tmp";
  const std::string last = folder_ / "last.tmp";
  WriteFileText(first, "secret");
  WriteFileText(last, "secret");
  std::filesystem::create_directory(folder_ / "folder");
  TempFileList = {first, folder_ / "missing", folder_ / "folder", last};
  End();
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(last));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "folder"));
  EXPECT_TRUE(TempFileList.empty());
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and empty values are passed over. The
// language must be exactly "ru", alone or before '_', so "rue_UA" does not count.
TEST_F(Startup, RussianUIFollowsTheMessagesLocale) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    bool russian;
  } cases[] = {
      {"", "", "ru_RU.UTF-8", true},
      {"", "", "ru", true},
      {"", "", "ru_UA.KOI8-U", true},
      {"", "ru_RU.CP1251", "en_US.UTF-8", true},
      {"", "en_US.UTF-8", "ru_RU.UTF-8", false},
      {"C", "", "ru_RU.UTF-8", false},
      {"ru_RU.UTF-8", "en_GB.UTF-8", "", true},
      {"", "", "rue_UA", false},
      {"", "", "en_US.UTF-8", false},
      {"", "", "", false},
  };
  // The three variables are saved and restored at the end, because setenv changes the whole
  // process's environment.
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  for (const auto& c : cases) {
    // The flag is set when the library starts, so each case ends the library and starts it again
    // after changing the variables.
    End();
    ::setenv("LC_ALL", c.all, 1);
    ::setenv("LC_MESSAGES", c.messages, 1);
    ::setenv("LANG", c.lang, 1);
    Start();
    EXPECT_EQ(RussianUI, c.russian) << c.all << "|" << c.messages << "|" << c.lang;
  }
  for (const auto& [name, value] : saved) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

// ---------------------------------------------------------------------------
// Whole programs: the probe prints what its start code found.

class StartedProgram : public ::testing::Test {
 protected:
  // The registry path is set in the environment so that every spawned program uses this test's own
  // settings file.
  void SetUp() override { ::setenv("QUARNEL_REGISTRY", (folder_ / "registry.reg").c_str(), 1); }
  void TearDown() override { ::unsetenv("QUARNEL_REGISTRY"); }

  // Runs Program with an argument 0 of its own and returns its "name=value"
  // lines.
  static std::map<std::string, std::string> Run(const std::string& program) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the pipe, and the child closes the read end it does not
    // need.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Argument 0 differs from the program path, so the child cannot learn its path from it.
    char argument0[] = "not-the-program";
    char* argv[] = {argument0, nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program;
    std::map<std::string, std::string> values;
    for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = output.substr(start, end - start);
      // A line without '=' gives npos here, and npos + 1 wraps to 0, so both the name and the
      // value become the whole line.
      const size_t eq = line.find('=');
      values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }

  TempFolder folder_;
};

// Slot 9 depends on how the program was built: it reads "Debug Build" unless NDEBUG is defined.
// The registry file must hold a section for the key that the start code created.
TEST_F(StartedProgram, WithItsVersionBlock) {
  auto found = Run(VERSION_PROBE_PATH);
  EXPECT_EQ(found["0"], "Quarnel");
  EXPECT_EQ(found["2"], "1.9.0.0");
  EXPECT_EQ(found["4"].rfind("Copyright", 0), 0u) << found["4"];
  EXPECT_EQ(found["6"], "Brevant");
  EXPECT_EQ(found["7"], "1.9.0.0");
#ifdef NDEBUG
  EXPECT_EQ(found["9"], "");
#else
  EXPECT_EQ(found["9"], "Debug Build");
#endif
  EXPECT_EQ(found["10"], "1.9");
  EXPECT_EQ(found["RegistryKey"], "\\Software\\Quarnel\\Brevant");
  EXPECT_EQ(found["AppKeyExists"], "1");
  EXPECT_NE(ReadFileText(folder_ / "registry.reg")
                .find("[HKEY_CURRENT_USER\\Software\\Quarnel\\Brevant]"),
            std::string::npos);
}

// The copy lives in the temporary folder, so ExePath must be that folder with a trailing '/'.
TEST_F(StartedProgram, FindsItselfWhateverItsArgumentZero) {
  const std::string copy = CopyOfVersionProbe(folder_, "probe", "");
  auto found = Run(copy);
  EXPECT_EQ(found["ExeFileName"], copy);
  EXPECT_EQ(found["ExePath"], folder_.Path() + "/");
}

// Without a block, slots 0 to 9 are empty, slot 10 is ".", and the default key is still created.
TEST_F(StartedProgram, WithoutAVersionBlock) {
  auto found = Run(CopyWithoutVersionBlock(folder_, "stripped"));
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(found[std::to_string(i)], "") << i;
  EXPECT_EQ(found["10"], ".");
  EXPECT_EQ(found["RegistryKey"], kTemplate);
  EXPECT_EQ(found["AppKeyExists"], "1");
}

// Slot 10 comes out empty here, not ".", and the missing translation also leaves the company name
// unread.
TEST_F(StartedProgram, WithABlockWithoutTranslation) {
  auto found = Run(CopyWithVersionBlock(
      folder_, "untranslated", Block({{"CompanyName", "A"}, {"ProductName", "B"}}, 0, false)));
  EXPECT_EQ(found["0"], "");
  EXPECT_EQ(found["10"], "");
  EXPECT_EQ(found["RegistryKey"], kTemplate);
}

// Flag 0x08 gives "Private Build" and "3.1.4" gives "3.1". Without a product name the default key
// is used.
TEST_F(StartedProgram, WithABlockWithoutProductName) {
  auto found = Run(CopyWithVersionBlock(
      folder_, "unnamed", Block({{"CompanyName", "A"}, {"FileVersion", "3.1.4"}}, 0x08)));
  EXPECT_EQ(found["0"], "A");
  EXPECT_EQ(found["9"], "Private Build");
  EXPECT_EQ(found["10"], "3.1");
  EXPECT_EQ(found["RegistryKey"], kTemplate);
}

}  // namespace
