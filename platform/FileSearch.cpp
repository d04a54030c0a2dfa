// opendir/readdir listing with a small wildcard matcher.
#include "platform/FileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "base/AsciiCase.h"

bool MatchesMask(std::string_view name, std::string_view mask) {
  // Iterative matcher: on a mismatch, let the last "*" take one more char.
  size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || ascii::ToUpper(mask[m]) == ascii::ToUpper(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

namespace {

enum class TEntryKind { ekFile, ekFolder, ekOther };

TEntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TEntryKind::ekFile;
  return S_ISDIR(mode) ? TEntryKind::ekFolder : TEntryKind::ekOther;
}

// The kind of an entry after following links. The listing's own word on
// regular files and folders saves a lookup per name; links, file systems
// that do not say, and folders we may read but not search are looked up,
// so that an entry we could not stat is left out as it always was.
TEntryKind EntryKind(DIR* dir, const dirent& entry, bool searchable) {
  if (searchable) {
    if (entry.d_type == DT_REG) return TEntryKind::ekFile;
    if (entry.d_type == DT_DIR) return TEntryKind::ekFolder;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return TEntryKind::ekOther;
  }
  struct stat st {};
  if (::fstatat(::dirfd(dir), entry.d_name, &st, 0) != 0) return TEntryKind::ekOther;
  return KindOf(st.st_mode);
}

}  // namespace

std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                    bool includeFolders) {
  std::vector<std::string> names;
  const std::string path = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return names;
  const bool searchable = ::faccessat(::dirfd(dir.get()), ".", X_OK, AT_EACCESS) == 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!MatchesMask(entry->d_name, mask)) continue;
    const TEntryKind kind = EntryKind(dir.get(), *entry, searchable);
    if (kind == TEntryKind::ekFile || (includeFolders && kind == TEntryKind::ekFolder))
      names.emplace_back(entry->d_name);
  }
  return names;
}
