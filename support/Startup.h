// The start and end of the support library: the values every part of the
// system reads (the program's folder, its version block, the settings key)
// and the one settings object, set up and released in a fixed order.
//
// Both programs make a TSupportLibrary first thing in main() and keep it
// until main() returns:
//     int main(int argc, char* argv[]) {
//       TSupportLibrary supportLibrary({.ConsoleProcess = true});  // Quarnel
//       ...
//     }
// Start, in this order: ExeFileName, ExePath, ReadVersionInfo (VersionInfo,
// RegistryKey), RussianUI, InIDE, TimeZoneBias, FarDate, TempFileList,
// TempPath, PerfFrequency, BitCountTable, ComputerName, WorkgroupName,
// UserName, (console process only) the console text drivers; then
// ThreadSlot; then AppRegistry, which creates the application key if it is
// missing. End, in the reverse order: AppRegistry is freed, ThreadSlot is
// freed, the files of TempFileList are wiped.
// The settings file is the one DefaultRegistryFileName names (tests set
// QUARNEL_REGISTRY). Only one TSupportLibrary may exist at a time.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Registry.h"

struct TStartOptions {
  // The console program: its standard input and output pass through the
  // console text drivers.
  bool ConsoleProcess = false;
};

class TSupportLibrary {
 public:
  explicit TSupportLibrary(const TStartOptions& options = {});
  ~TSupportLibrary();
  TSupportLibrary(const TSupportLibrary&) = delete;
  TSupportLibrary& operator=(const TSupportLibrary&) = delete;

 private:
  static void End();
};

// The running executable (read from /proc/self/exe) and its folder, ending
// in "/".
extern std::string ExeFileName;
extern std::string ExePath;

// The version block's strings: 0 "CompanyName", 1 "FileDescription",
// 2 "FileVersion", 3 "InternalName", 4 "LegalCopyright", 5 "OriginalFilename",
// 6 "ProductName", 7 "ProductVersion", 8 "Comments", 9 the build flags text
// ("Debug Build", ...), 10 the major.minor text of "FileVersion" ("1.9").
inline constexpr size_t kVersionInfoCount = 11;
extern const std::array<std::string_view, kVersionInfoCount> VersionInfoNames;
extern std::array<std::string, kVersionInfoCount> VersionInfo;

// The settings key: "\Software\" + company + "\" + product from the version
// block, or the template "\Software\CompanyName\ProductName" without them.
inline constexpr HKEY RegistryRootKey = HKEY_CURRENT_USER;
inline constexpr std::string_view RegistryKeyTemplate = "\\Software\\CompanyName\\ProductName";
inline constexpr std::string_view RegistrySubKey = "";
extern std::string RegistryKey;

// Fills VersionInfo and RegistryKey from a version block (nothing for an
// executable without one); the start code gives it the running
// executable's.
void ReadVersionInfo(const std::optional<std::string>& block);

// Values set at start that nothing in the system reads.
extern bool InIDE;
extern TDateTime FarDate;
extern std::string TempPath;    // $TMPDIR or /tmp, ending in "/"
extern std::string WindowsDir;  // empty: Linux has no Windows folder
extern std::string SystemDir;   // empty likewise
// Files to wipe at the end; nothing adds to it.
extern std::vector<std::string> TempFileList;
