// A small program carrying a version block, for the start-up tests: it starts
// the support library and prints what the start code found, one "name=value"
// line each.
#include <cstdio>

#include "support/Classes2.h"
#include "support/Startup.h"

int main() {
  TSupportLibrary supportLibrary;
  for (size_t i = 0; i < VersionInfo.size(); ++i)
    std::printf("%zu=%s\n", i, VersionInfo[i].c_str());
  std::printf("RegistryKey=%s\n", RegistryKey.c_str());
  std::printf("ExeFileName=%s\n", ExeFileName.c_str());
  std::printf("ExePath=%s\n", ExePath.c_str());
  std::printf("AppKeyExists=%d\n", AppRegistry->KeyExists(RegistryKey) ? 1 : 0);
  return 0;
}
