// The navigator's comparison of namesakes and its selection rules.
#include "app/core/NavigatorLogic.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/FileSearch.h"
#include "platform/FileReading.h"
#include "base/AsciiCase.h"
#include "support/Crc1632.h"
#include "support/ExTools.h"

namespace {

// The CRC-32 register over the whole file, started at all ones; nothing
// when the file cannot be read.
std::optional<uint32_t> ContentCrc(const std::string& path) {
  const TFileContent file = ReadFileContent(path, TReadable::rdRegularFile);
  // A file that cannot be read gives nothing, which CompareNamesake counts as differing.
  if (!file.Outcome.Ok()) return std::nullopt;
  // The register is not inverted at the end; both files go through the same steps, so equal
  // content gives equal values.
  uint32_t crc = 0xFFFFFFFF;
  Crc32Update(file.Block.Bytes.get(), static_cast<int32_t>(file.Size), crc);
  return crc;
}

std::optional<int64_t> SizeOf(const std::string& path) {
  struct stat st {};
  // A path that stat fails on gives nothing and compares as differing.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_size;
}

// Finds namesakes in one folder, listing it once, when a name is first
// missing there.
class TNamesakeFinder {
 public:
  explicit TNamesakeFinder(const std::string& folder) : folder_(AddBackslash(folder)) {}

  std::string Find(const std::string& name) {
    if (name.empty()) return {};
    // The exact name is tried first, so a file present under its own name never makes the folder
    // be listed.
    if (FileExists(folder_ + name)) return folder_ + name;
    // The folder is listed at most once per finder, on the first name missing from it.
    if (!byFoldedName_) {
      byFoldedName_.emplace();
      std::vector<std::string> names = ListFolder(folder_, "*", false);
      std::sort(names.begin(), names.end());
      // emplace keeps the first of names that fold alike: "A.PAS" and "a.pas" both fold to
      // "A.PAS", and "A.PAS" sorts first, so it wins.
      for (const std::string& other : names) byFoldedName_->emplace(ascii::Upper(other), other);
    }
    const auto found = byFoldedName_->find(ascii::Upper(name));
    return found == byFoldedName_->end() ? std::string() : folder_ + found->second;
  }

 private:
  std::string folder_;
  std::optional<std::map<std::string, std::string>> byFoldedName_;
};

}  // namespace

std::string NamesakePath(const std::string& folder, const std::string& name) {
  // A new finder on each call, so each miss lists the folder again; NamesakesOf keeps one finder
  // for a whole list.
  return TNamesakeFinder(folder).Find(name);
}

TNamesake CompareNamesake(const std::string& path, const std::string& otherPath) {
  if (!FileExists(otherPath)) return TNamesake::nsNone;
  const std::optional<int64_t> size = SizeOf(path);
  // Sizes first, so files of other sizes are never read.
  if (!size || size != SizeOf(otherPath)) return TNamesake::nsDiffers;
  const std::optional<uint32_t> crc = ContentCrc(path);
  // Both CRCs must exist and be equal; one unreadable file gives nsDiffers.
  return crc && crc == ContentCrc(otherPath) ? TNamesake::nsIdentical : TNamesake::nsDiffers;
}

std::vector<TNamesake> NamesakesOf(const std::string& folder, const std::vector<std::string>& names,
                                   const std::string& otherFolder, TNamesakeCache& cache) {
  const std::string here = AddBackslash(folder);
  TNamesakeFinder there(otherFolder);
  std::vector<TNamesake> result;
  result.reserve(names.size());
  for (const std::string& name : names) {
    // The cache is keyed by the bare name, so a name compared once is not looked up in the other
    // folder again.
    auto found = cache.find(name);
    if (found == cache.end()) {
      const std::string other = there.Find(name);
      found = cache.emplace(name, other.empty() ? TNamesake::nsNone : CompareNamesake(here + name, other)).first;
    }
    result.push_back(found->second);
  }
  return result;
}

std::optional<std::string> NamesakeSelection(const std::string& fileName, const std::string& folder,
                                             const std::string& otherFolder) {
  // Both folders go through RemoveBackslash before the exact comparison.
  if (RemoveBackslash(folder) == RemoveBackslash(otherFolder)) return std::nullopt;
  return NamesakePath(otherFolder, ExtractFileName(fileName));
}

TNavigatorPair SelectedPair(const std::string& oldFileName, const std::string& newFileName) {
  return {FileExists(oldFileName) ? oldFileName : "", FileExists(newFileName) ? newFileName : ""};
}

// A client width of 611 gives (611 - 11) / 2 = 300 pixels per column.
int32_t NavigatorColumnWidth(int32_t clientWidth) { return (clientWidth - 11) / 2; }
