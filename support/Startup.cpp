// The start and end code of the support library, run in one explicit order
// rather than left to the order of static initialisation across files: the
// settings key must be known before the settings object opens it.
#include "support/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/VersionBlock.h"
#include "base/AsciiCase.h"
#include "support/Classes2.h"
#include "support/ConsoleText.h"
#include "support/CoThread.h"
#include "support/ExTools.h"

std::string ExeFileName;
std::string ExePath;
const std::array<std::string_view, kVersionInfoCount> VersionInfoNames = {
    "CompanyName", "FileDescription", "FileVersion",    "InternalName", "LegalCopyright",
    "OriginalFilename", "ProductName", "ProductVersion", "Comments",     "Flags",
    "",
};
std::array<std::string, kVersionInfoCount> VersionInfo;
std::string RegistryKey(RegistryKeyTemplate);
bool InIDE = false;
TDateTime FarDate = 0;
std::string TempPath;
std::string WindowsDir;
std::string SystemDir;
std::vector<std::string> TempFileList;

namespace {

constexpr size_t kFlagsIndex = 9;
constexpr size_t kMajorMinorIndex = 10;

// The file-flags bits and their texts, in the order they are listed.
constexpr struct {
  uint32_t Bit;
  std::string_view Text;
} kFileFlagTexts[] = {
    {0x01, ", Debug Build"},   {0x02, ", Pre-Release Build"}, {0x04, ", Patched Build"},
    {0x08, ", Private Build"}, {0x10, ", InfoInferred"},      {0x20, ", Special Build"},
};

bool started = false;

std::string Hex4(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

unsigned Word16(std::string_view data, size_t offset) {
  return static_cast<unsigned char>(data[offset]) |
         static_cast<unsigned>(static_cast<unsigned char>(data[offset + 1])) << 8;
}

// The flags word of the fixed information; bytes missing from a short one
// count as zero.
uint32_t FileFlagsOf(std::string_view fixedInfo) {
  uint32_t flags = 0;
  for (size_t i = 0; i < 4; ++i)
    if (kFileFlagsOffset + i < fixedInfo.size())
      flags |= static_cast<uint32_t>(static_cast<unsigned char>(fixedInfo[kFileFlagsOffset + i]))
               << (8 * i);
  return flags;
}

std::string FlagsText(uint32_t flags) {
  std::string text;
  for (const auto& flag : kFileFlagTexts)
    if (flags & flag.Bit) text += flag.Text;
  if (!text.empty() && text[0] == ',') text.erase(0, 2);
  return text;
}

// Reads the strings of the block; false when it has no translation table.
bool ReadVersionStrings(const std::string& block) {
  std::string_view value;
  if (!QueryVersionValue(block, kTranslationPath, value) || value.size() < 4) return false;
  const std::string translation = Hex4(Word16(value, 0)) + Hex4(Word16(value, 2));
  for (size_t i = 0; i <= 8; ++i) {
    const std::string path =
        std::string(kStringFileInfoPath) + translation + "\\" + std::string(VersionInfoNames[i]);
    if (QueryVersionValue(block, path, value) && value.size() >= 2)
      VersionInfo[i] = std::string(value.substr(0, value.size() - 1));
  }
  if (QueryVersionValue(block, kVersionRootPath, value) && value.size() >= 2)
    VersionInfo[kFlagsIndex] = FlagsText(FileFlagsOf(value));
  return true;
}

std::string ReadExecutableName() {
  char path[PATH_MAX] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// The language of the messages locale: LC_ALL overrides LC_MESSAGES, which
// overrides LANG. Russian is "ru", alone or followed by a territory,
// code set or modifier ("ru_UA.UTF-8").
bool LocaleIsRussian() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    return locale.size() >= 2 && ascii::Equal(locale.substr(0, 2), "ru") &&
           (locale.size() == 2 || locale.find_first_of("_.@") == 2);
  }
  return false;
}

std::string TemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return AddBackslash(tmpdir && *tmpdir ? tmpdir : "/tmp");
}

void StartExTools(const TStartOptions& options) {
  ExeFileName = ReadExecutableName();
  ExePath = AddBackslash(ExeFileName.substr(0, ExeFileName.find_last_of('/') + 1));
  ReadVersionInfo(ReadVersionBlock("/proc/self/exe"));
  RussianUI = LocaleIsRussian();
  const size_t slash = ExeFileName.find_last_of('/');
  InIDE = ascii::Equal(slash == std::string::npos ? ExeFileName : ExeFileName.substr(slash + 1),
                       "DELPHI32.EXE");
  GetTimeZoneBias();
  FarDate = EncodeDate(3000, 1, 1);
  TempFileList.clear();
  TempPath = TemporaryFolder();
  WindowsDir.clear();
  SystemDir.clear();
  PerfFrequency = 1000000000;  // QueryPerfCounter counts the monotonic clock in nanoseconds
  InitBitCountTable();
  ReadNetworkNames();
  // Only the console program converts its standard input and output; the
  // drivers' open never fails.
  if (options.ConsoleProcess) AssignConsoleText();
}

void EndExTools() {
  for (const std::string& fileName : TempFileList) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) continue;
    try {
      WipeFile(fileName);
    } catch (const std::exception&) {
      // The next file is still wiped.
    }
  }
  TempFileList.clear();
  ReleaseWipeBuffer();
  ReleaseConsoleText();
}

}  // namespace

void ReadVersionInfo(const std::optional<std::string>& block) {
  for (std::string& entry : VersionInfo) entry.clear();
  RegistryKey = RegistryKeyTemplate;
  // Without a translation table the strings cannot be found, and the key
  // and the major.minor text stay as they are.
  if (block && !block->empty() && !ReadVersionStrings(*block)) return;
  if (!VersionInfo[0].empty() && !VersionInfo[6].empty())
    RegistryKey = "\\Software\\" + VersionInfo[0] + "\\" + VersionInfo[6];
  const TCharSet point(".");
  VersionInfo[kMajorMinorIndex] =
      ExtractWord(VersionInfo[2], 1, point) + "." + ExtractWord(VersionInfo[2], 2, point);
}

TSupportLibrary::TSupportLibrary(const TStartOptions& options) {
  if (started) throw std::logic_error("The support library is started already");
  try {
    StartExTools(options);
    AllocateThreadSlot();
    AppRegistry = std::make_unique<TAppRegistry>();
  } catch (...) {
    End();
    throw;
  }
  started = true;
}

TSupportLibrary::~TSupportLibrary() {
  End();
  started = false;
}

void TSupportLibrary::End() {
  AppRegistry.reset();
  FreeThreadSlot();
  EndExTools();
}
