// One pass over a folder: the masks, the file types, the order.
#include "controls/FileListLogic.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/FileSearch.h"
#include "base/AsciiCase.h"
#include "support/ExTools.h"

namespace {

std::vector<std::string> Masks(const std::string& mask) {
  std::vector<std::string> masks;
  size_t start = 0;
  // The "<=" lets the last word, even an empty one, be read: " *.pas ; ;*.*" gives "*.pas" and "*"
  // after trimming, the empty word dropped.
  while (start <= mask.size()) {
    const size_t end = std::min(mask.find(';', start), mask.size());
    std::string word = mask.substr(start, end - start);
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    // "*.*" becomes "*" so names without a dot match it too.
    if (!word.empty()) masks.push_back(word == "*.*" ? "*" : word);
    start = end + 1;
  }
  if (masks.empty()) masks.push_back("*");
  return masks;
}

// The types an entry carries; 0 when it is neither a file nor a folder.
TFileType EntryTypes(const std::string& path, const std::string& name, TFileKind& kind) {
  struct stat st {};
  // stat follows symbolic links, so a link lists as what it points to; one whose target fails stat
  // is skipped.
  if (::stat(path.c_str(), &st) != 0) return 0;
  TFileType types = 0;
  // ".." is never hidden, so the parent shows whenever folders are asked for.
  if (name.size() > 1 && name[0] == '.' && name != "..") types |= ftHidden;
  if (S_ISDIR(st.st_mode)) {
    kind = TFileKind::fkDirectory;
    return types | ftDirectory;
  }
  if (!S_ISREG(st.st_mode)) return 0;
  kind = (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) ? TFileKind::fkExecutable : TFileKind::fkFile;
  types |= ftArchive;
  if (!(st.st_mode & S_IWUSR)) types |= ftReadOnly;
  return types;
}

}  // namespace

std::vector<TFileEntry> ReadFileEntries(const std::string& folder, const std::string& mask, TFileType fileType) {
  const std::vector<std::string> masks = Masks(mask);
  // asked keeps the named types; ftNormal alone gives 0.
  const TFileType asked = fileType & ~ftNormal;
  std::vector<TFileEntry> entries;
  const std::string path = AddBackslash(folder.empty() ? "." : folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
  if (!dir) return entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // "." is always dropped, and the masks are tested before stat, so an unmatched name costs no
    // stat call.
    if (name == "." ||
        std::none_of(masks.begin(), masks.end(), [&](const std::string& m) { return MatchesMask(name, m); }))
      continue;
    TFileKind kind = TFileKind::fkFile;
    const TFileType types = EntryTypes(path + name, name, kind);
    if (types == 0) continue;
    // Hidden entries and folders only when asked for; then ftNormal admits
    // the rest, else one of the asked types must be there.
    if ((types & (ftHidden | ftDirectory)) & ~asked) continue;
    if (!(fileType & ftNormal) && !(types & asked)) continue;
    entries.push_back({kind == TFileKind::fkDirectory ? "[" + name + "]" : name, kind});
  }
  std::sort(entries.begin(), entries.end(), [](const TFileEntry& a, const TFileEntry& b) {
    const int order = ascii::Compare(a.Text, b.Text);
    // Names equal but for case fall back to byte order, so "A.txt" comes before "a.txt" and the
    // order is the same every run.
    return order != 0 ? order < 0 : a.Text < b.Text;
  });
  return entries;
}

int ItemTextOffset(bool glyphDrawn, int glyphWidth) { return glyphDrawn ? glyphWidth + 6 : 2; }

// Integer division: a 16-pixel glyph in a 15-pixel row from 0 gets the top (0 + 15 - 16) / 2 = 0.
int ItemGlyphTop(int top, int bottom, int glyphHeight) { return (top + bottom - glyphHeight) / 2; }
