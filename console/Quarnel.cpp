// The console program's modes and the comparison of one file pair.
#include "console/Quarnel.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "console/PairReports.h"
#include "platform/FileSearch.h"
#include "base/AsciiCase.h"
#include "support/ExTools.h"

namespace {

const char* const kUsage[] = {
    "Usage:",
    "  >Quarnel newfile [oldfile]",
    "    compare newfile with oldfile",
    "    if oldfile not present - compare with newfile.~pa",
    "  >Quarnel newpath [oldpath]",
    "    compare all files in newpath and oldpath",
    "    if oldpath not present - compare with newpath/*.~pa",
};

constexpr int kAllFiles = faReadOnly | faHidden | faSysFile | faArchive;

// Case-insensitive order of whole entries; entries equal but for case keep
// a fixed order.
void SortFileList(std::vector<std::string>& list) {
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    const int order = ascii::Compare(a, b);
    return order != 0 ? order < 0 : a < b;
  });
}

// The file-name parts of a list, folded to upper case: the names
// IndexOfFileName finds in it, looked up without walking the list.
std::unordered_set<std::string> FoldedNames(const std::vector<std::string>& list) {
  std::unordered_set<std::string> names;
  for (const std::string& path : list) names.insert(ascii::Upper(ExtractFileName(path)));
  return names;
}

// Prints and removes the entries of List that have no namesake in Others.
void ReportUnmatched(std::vector<std::string>& list, const std::vector<std::string>& others,
                     const char* heading, std::ostream& out) {
  const std::unordered_set<std::string> otherNames = FoldedNames(others);
  bool printed = false;
  std::vector<std::string> kept;
  for (std::string& path : list) {
    if (otherNames.count(ascii::Upper(ExtractFileName(path)))) {
      kept.push_back(std::move(path));
      continue;
    }
    if (!printed) out << '\n' << heading << '\n';
    printed = true;
    out << "   " << path << '\n';
  }
  list = std::move(kept);
}

// Finds the old file of the same name: the one spelled alike when a folder
// holds names differing only in case, else the first that matches without
// case, as IndexOfFileName finds it.
class TNamesakes {
 public:
  explicit TNamesakes(const std::vector<std::string>& oldList) {
    for (const std::string& path : oldList) {
      const std::string name = ExtractFileName(path);
      exact_.emplace(name, &path);
      folded_.emplace(ascii::Upper(name), &path);
    }
  }
  const std::string* Find(const std::string& newFile) const {
    const std::string name = ExtractFileName(newFile);
    if (const auto it = exact_.find(name); it != exact_.end()) return it->second;
    const auto it = folded_.find(ascii::Upper(name));
    return it == folded_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::string, const std::string*> exact_;
  std::unordered_map<std::string, const std::string*> folded_;
};

void PrintReport(const std::string& newFile, const TReportLines& report, std::ostream& out) {
  if (report.empty()) return;
  out << '\n' << "***** " << newFile << '\n';
  for (const std::string& line : report) out << line << '\n';
}

// Prints the report of every pair in list order; with more than one thread
// the pairs are worked out ahead of the printing by a pool of workers.
void ComparePairs(const std::vector<TFilePair>& pairs, unsigned threads, std::ostream& out) {
  if (threads <= 1 || pairs.size() <= 1) {
    for (const TFilePair& pair : pairs) PrintReport(pair.NewFile, ReportPair(pair), out);
    return;
  }
  TPairReports reports(pairs, static_cast<unsigned>(std::min<size_t>(threads, pairs.size())));
  for (size_t i = 0; i < pairs.size(); ++i) PrintReport(pairs[i].NewFile, reports.Take(i), out);
}

void CompareTwoFolders(const std::string& newMask, const std::string& oldFolder, unsigned threads,
                       std::ostream& out) {
  std::vector<std::string> newList, oldList;
  ListFiles(newList, newMask, kAllFiles);
  ListFiles(oldList, oldFolder + "*.pas", kAllFiles);
  SortFileList(newList);
  SortFileList(oldList);
  ReportUnmatched(newList, oldList, "***** New files:", out);
  ReportUnmatched(oldList, newList, "***** Deleted files:", out);
  const TNamesakes namesakes(oldList);
  std::vector<TFilePair> pairs;
  for (const std::string& newFile : newList)
    if (const std::string* oldFile = namesakes.Find(newFile)) pairs.push_back({newFile, *oldFile});
  ComparePairs(pairs, threads, out);
}

void CompareWithBackups(const std::string& mask, unsigned threads, std::ostream& out) {
  std::vector<std::string> newList;
  ListFiles(newList, mask, kAllFiles);
  std::vector<TFilePair> pairs;
  for (const std::string& file : newList) pairs.push_back({file, ChangeFileExt(file, ".~pa")});
  ComparePairs(pairs, threads, out);
}

}  // namespace

bool IsRealFolderEntry(const std::string& name) { return name != "." && name != ".."; }

int IndexOfFileName(const std::string& name, const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (ascii::Equal(ExtractFileName(list[i]), name)) return static_cast<int>(i);
  return -1;
}

void ListFiles(std::vector<std::string>& list, const std::string& pathMask, int attributes) {
  const size_t slash = pathMask.find_last_of('/');
  const std::string prefix = slash == std::string::npos ? "" : AddBackslash(pathMask.substr(0, slash + 1));
  const std::string mask = slash == std::string::npos ? pathMask : pathMask.substr(slash + 1);
  const bool folders = (attributes & faDirectory) != 0;
  for (const std::string& name : ListFolder(prefix, mask, folders)) {
    if (folders && DirectoryExists(prefix + name)) {
      if (IsRealFolderEntry(name)) list.push_back(prefix + name + "/");
    } else {
      list.push_back(prefix + name);
    }
  }
}

void CompareFiles(const std::string& newFile, const std::string& oldFile, std::ostream& out) {
  PrintReport(newFile, ReportPair({newFile, oldFile}), out);
}

unsigned ThreadsToUse() {
  // QUARNEL_THREADS=1 gives the plain single-threaded run.
  if (const char* value = std::getenv("QUARNEL_THREADS")) {
    char* end = nullptr;
    const long threads = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && threads >= 1) return static_cast<unsigned>(std::min(threads, 256L));
  }
  return UsableCores();
}

int RunQuarnel(const std::vector<std::string>& args, std::ostream& out, unsigned threads) {
  out << "Quarnel 1.9.0" << '\n';
  out << "Declaration-level comparison of Object Pascal sources" << '\n';
  if (args.empty()) {
    out << '\n';
    for (const char* line : kUsage) out << line << '\n';
    return 0;
  }
  const std::string& first = args[0];
  if (FileExists(first)) {
    const std::string oldFile = args.size() >= 2 ? args[1] : ChangeFileExt(first, ".~pa");
    if (FileExists(oldFile)) CompareFiles(first, oldFile, out);
    else out << "Error: File " << oldFile << " not found" << '\n';
  } else if (DirectoryExists(first)) {
    const std::string mask = AddBackslash(first) + "*.pas";
    if (args.size() == 1) {
      CompareWithBackups(mask, threads, out);
    } else {
      const std::string oldFolder = AddBackslash(args[1]);
      if (!DirectoryExists(oldFolder)) out << "Error: Directory " << oldFolder << " not found" << '\n';
      else CompareTwoFolders(mask, oldFolder, threads, out);
    }
  } else {
    out << "Error: File or directory " << first << " not found" << '\n';
  }
  return 0;
}
