// opendir/readdir listing with a small wildcard matcher.
#include "platform/FileSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "base/AsciiCase.h"

bool MatchesMask(const std::string& name, const std::string& mask) {
  // Iterative matcher: on a mismatch, let the last "*" take one more char.
  size_t n = 0, m = 0, starMask = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || ascii::ToUpper(mask[m]) == ascii::ToUpper(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                    bool includeFolders) {
  std::vector<std::string> names;
  const std::string path = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!MatchesMask(name, mask)) continue;
    struct stat st {};
    const std::string full = path + (path.back() == '/' ? "" : "/") + name;
    if (::stat(full.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode) || (includeFolders && S_ISDIR(st.st_mode))) names.push_back(name);
  }
  return names;
}
