// The console program's modes and the comparison of one file pair.
#include "console/Quarnel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string_view>

#include "console/PairReports.h"
#include "platform/FileReading.h"
#include "platform/FileSearch.h"
#include "base/AsciiCase.h"
#include "support/ConsoleText.h"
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

// File attributes of the search, as the Windows file search knew them.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;

constexpr int kAllFiles = faReadOnly | faHidden | faSysFile | faArchive;

bool IsRealFolderEntry(const std::string& name) { return name != "." && name != ".."; }

// Appends prefix + name for every entry that matches PathMask (folders, with
// a "/" after them, only when Attributes holds faDirectory).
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

// A listed file with its name folded to upper case once, for ordering and
// matching without folding it again at every comparison.
struct TListedFile {
  uint64_t Head;            // the first eight folded bytes, which order most names
  std::string_view Folded;  // the whole name folded
  std::string_view Name;
  const std::string* Path;
};

// Negative, zero or positive as the folded names order.
int FoldedOrder(const TListedFile& a, const TListedFile& b) {
  if (a.Head != b.Head) return a.Head < b.Head ? -1 : 1;
  return a.Folded.compare(b.Folded);
}

bool FoldedLess(const TListedFile& a, const TListedFile& b) {
  if (const int order = FoldedOrder(a, b)) return order < 0;
  return a.Name < b.Name;
}

// The files of a mask in case-insensitive order of the whole path, paths
// equal but for case in byte order. Every path starts with the same folder,
// so the order of the names is the order of the paths; and byte order of
// the folded names is the order of ascii::Compare.
class TSortedFiles {
 public:
  explicit TSortedFiles(const std::string& pathMask) {
    ListFiles(paths_, pathMask, kAllFiles);
    // Every name is after the last "/" of the mask.
    const size_t nameAt = pathMask.find_last_of('/') + 1;
    size_t total = 0;
    for (const std::string& path : paths_) total += path.size() - nameAt;
    folded_.resize(total);
    files_.reserve(paths_.size());
    char* at = folded_.data();
    for (const std::string& path : paths_) {
      const std::string_view name = std::string_view(path).substr(nameAt);
      uint64_t head = 0;
      for (size_t i = 0; i < name.size(); ++i) {
        at[i] = ascii::ToUpper(name[i]);
        if (i < 8) head |= uint64_t{static_cast<unsigned char>(at[i])} << (56 - 8 * i);
      }
      files_.push_back({head, std::string_view(at, name.size()), name, &path});
      at += name.size();
    }
    std::sort(files_.begin(), files_.end(), FoldedLess);
  }
  // A move keeps the paths, and the names viewed in them, where they are.
  TSortedFiles(TSortedFiles&&) = default;
  TSortedFiles(const TSortedFiles&) = delete;
  TSortedFiles& operator=(const TSortedFiles&) = delete;

  const std::vector<TListedFile>& Files() const { return files_; }

 private:
  std::vector<std::string> paths_;
  std::vector<char> folded_;
  std::vector<TListedFile> files_;
};

// The new files without an old namesake, the old ones without a new one,
// and the pairs, each new file with the old file spelled alike or else the
// first old file of its name without regard to case.
struct TMatchedFiles {
  std::vector<std::string> NewOnly;
  std::vector<std::string> OldOnly;
  std::vector<TFilePair> Pairs;
};

// Both lists are in the order of their folded names, so one walk along
// both meets every name's files on either side together.
TMatchedFiles MatchFiles(const std::vector<TListedFile>& newFiles, const std::vector<TListedFile>& oldFiles) {
  TMatchedFiles matched;
  matched.Pairs.reserve(std::min(newFiles.size(), oldFiles.size()));
  size_t i = 0, j = 0;
  while (i < newFiles.size() || j < oldFiles.size()) {
    const int order = i == newFiles.size()   ? 1
                      : j == oldFiles.size() ? -1
                                             : FoldedOrder(newFiles[i], oldFiles[j]);
    if (order < 0) {
      matched.NewOnly.push_back(*newFiles[i++].Path);
    } else if (order > 0) {
      matched.OldOnly.push_back(*oldFiles[j++].Path);
    } else {
      size_t oldEnd = j;
      while (oldEnd < oldFiles.size() && FoldedOrder(oldFiles[oldEnd], oldFiles[j]) == 0) ++oldEnd;
      for (; i < newFiles.size() && FoldedOrder(newFiles[i], oldFiles[j]) == 0; ++i) {
        size_t old = j;
        while (old < oldEnd && oldFiles[old].Name != newFiles[i].Name) ++old;
        if (old == oldEnd) old = j;
        matched.Pairs.push_back({*newFiles[i].Path, *oldFiles[old].Path, TPairFile::pfListed, TPairFile::pfListed});
      }
      j = oldEnd;
    }
  }
  return matched;
}

void PrintUnmatched(const std::vector<std::string>& paths, const char* heading, std::ostream& out) {
  if (paths.empty()) return;
  out << '\n' << heading << '\n';
  for (const std::string& path : paths) out << "   " << TUnconverted{path} << '\n';
}

// A note begins with the name of its file, one of the pair's, then "(":
// the name is written as the system gave it, the rest, which may quote the
// source, in the console's code page.
void PrintNote(const std::string& note, const TFilePair& pair, std::ostream& err) {
  for (const std::string* name : {&pair.NewFile, &pair.OldFile}) {
    if (note.size() > name->size() && note.starts_with(*name) && note[name->size()] == '(') {
      err << TUnconverted{*name} << std::string_view(note).substr(name->size()) << '\n';
      return;
    }
  }
  err << note << '\n';
}

// The report on Out; its notes after it on Err, in their place among the
// reports where both streams go to one terminal or file.
void PrintReport(const TFilePair& pair, const TPairReport& report, const TOutput& output) {
  if (report.Text.Empty()) return;
  output.Out << '\n' << "***** " << TUnconverted{pair.NewFile} << '\n';
  for (const std::string& block : report.Text.Blocks())
    output.Out.write(block.data(), static_cast<std::streamsize>(block.size()));
  if (report.Notes.empty()) return;
  output.Out.flush();
  for (const std::string& note : report.Notes) PrintNote(note, pair, output.Err);
  output.Err.flush();
}

// The pool that works out the pairs ahead of the printing, or none when one
// thread is to do it all.
std::unique_ptr<TPairReports> StartPool(const std::vector<TFilePair>& pairs, unsigned threads) {
  if (threads <= 1 || pairs.size() <= 1) return nullptr;
  return std::make_unique<TPairReports>(pairs, static_cast<unsigned>(std::min<size_t>(threads, pairs.size())));
}

// Prints the report of every pair in list order.
void PrintReports(const std::vector<TFilePair>& pairs, TPairReports* pool, const TOutput& output) {
  for (size_t i = 0; i < pairs.size(); ++i)
    PrintReport(pairs[i], pool ? pool->Take(i) : ReportPair(pairs[i]), output);
}

void CompareTwoFolders(const std::string& newMask, const std::string& oldFolder, unsigned threads,
                       const TOutput& output) {
  TMatchedFiles matched;
  {
    // The two folders are listed side by side (one after the other where
    // no thread can start).
    std::future<TSortedFiles> listing =
        std::async(std::launch::async | std::launch::deferred, [&oldFolder] { return TSortedFiles(oldFolder + "*.pas"); });
    const TSortedFiles newFiles(newMask);
    const TSortedFiles oldFiles = listing.get();
    matched = MatchFiles(newFiles.Files(), oldFiles.Files());
  }
  // The workers start before the lists of new and deleted files are
  // printed; only a pair can fail, and its error waits for its turn.
  const std::unique_ptr<TPairReports> pool = StartPool(matched.Pairs, threads);
  PrintUnmatched(matched.NewOnly, "***** New files:", output.Out);
  PrintUnmatched(matched.OldOnly, "***** Deleted files:", output.Out);
  PrintReports(matched.Pairs, pool.get(), output);
}

void CompareWithBackups(const std::string& mask, unsigned threads, const TOutput& output) {
  std::vector<std::string> newList;
  ListFiles(newList, mask, kAllFiles);
  std::vector<TFilePair> pairs;
  for (std::string& file : newList) {
    std::string backup = ChangeFileExt(file, ".~pa");
    pairs.push_back({std::move(file), std::move(backup), TPairFile::pfListed, TPairFile::pfLookedAt});
  }
  const std::unique_ptr<TPairReports> pool = StartPool(pairs, threads);
  PrintReports(pairs, pool.get(), output);
}

// Prints the error line of a second folder (ending with "/") that is none:
// "not found" only when nothing of its name exists, else why it is no
// folder. False when it is a folder.
bool PrintFolderError(const std::string& folder, std::ostream& out) {
  struct stat st {};
  const int error = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (error == 0) return false;
  out << "Error: Directory " << TUnconverted{folder};
  if (!NameExists(RemoveBackslash(folder))) out << " not found" << '\n';
  else out << ": " << TUnconverted{std::strerror(error)} << '\n';
  return true;
}

// Compares one pair of files named on the command line (any file but a
// folder, read to its end) and prints its report; prints nothing when
// either name does not exist or the two are equivalent, and raises the
// reason when a file cannot be read.
void CompareFiles(const std::string& newFile, const std::string& oldFile, const TOutput& output) {
  const TFilePair pair{newFile, oldFile, TPairFile::pfNamed, TPairFile::pfNamed};
  PrintReport(pair, ReportPair(pair), output);
}

}  // namespace

unsigned ThreadsToUse() {
  // QUARNEL_THREADS=1 gives the plain single-threaded run.
  if (const char* value = std::getenv("QUARNEL_THREADS")) {
    char* end = nullptr;
    const long threads = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && threads >= 1) return static_cast<unsigned>(std::min(threads, 256L));
  }
  return UsableCores();
}

int RunQuarnel(const std::vector<std::string>& args, const TOutput& output, unsigned threads) {
  std::ostream& out = output.Out;
  out << "Quarnel 1.9.0" << '\n';
  out << "Declaration-level comparison of Object Pascal sources" << '\n';
  if (args.empty()) {
    out << '\n';
    for (const char* line : kUsage) out << line << '\n';
    return 0;
  }
  // A file is anything that is there and no folder (a pipe, /dev/stdin, a
  // device): whether it can be read is found when it is read.
  const std::string& first = args[0];
  if (DirectoryExists(first)) {
    const std::string mask = AddBackslash(first) + "*.pas";
    if (args.size() == 1) {
      CompareWithBackups(mask, threads, output);
    } else {
      const std::string oldFolder = AddBackslash(args[1]);
      if (!PrintFolderError(oldFolder, out)) CompareTwoFolders(mask, oldFolder, threads, output);
    }
  } else if (NameExists(first)) {
    const std::string oldFile = args.size() >= 2 ? args[1] : ChangeFileExt(first, ".~pa");
    if (NameExists(oldFile)) CompareFiles(first, oldFile, output);
    else out << "Error: File " << TUnconverted{oldFile} << " not found" << '\n';
  } else {
    out << "Error: File or directory " << TUnconverted{first} << " not found" << '\n';
  }
  return 0;
}
