// The console program's modes and the comparison of one file pair.
#include "console/Quarnel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/FileMapping.h"
#include "model/DiffReport.h"
#include "platform/FileSearch.h"
#include "support/AsciiCase.h"
#include "support/ExTools.h"

namespace {

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension is the part from the last "." after the last "/".
std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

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

// Prints and removes the entries of List that have no namesake in Others.
void ReportUnmatched(std::vector<std::string>& list, const std::vector<std::string>& others,
                     const char* heading, std::ostream& out) {
  bool printed = false;
  for (size_t i = 0; i < list.size();) {
    if (IndexOfFileName(FileNamePart(list[i]), others) >= 0) {
      ++i;
      continue;
    }
    if (!printed) out << '\n' << heading << '\n';
    printed = true;
    out << "   " << list[i] << '\n';
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The old file of the same name: the one spelled alike when a folder holds
// names differing only in case, else the first that matches without case.
const std::string* OldNamesake(const std::string& newFile, const std::vector<std::string>& oldList) {
  const std::string name = FileNamePart(newFile);
  for (const std::string& old : oldList)
    if (FileNamePart(old) == name) return &old;
  const int index = IndexOfFileName(name, oldList);
  return index < 0 ? nullptr : &oldList[static_cast<size_t>(index)];
}

void CompareTwoFolders(const std::string& newMask, const std::string& oldFolder, std::ostream& out) {
  std::vector<std::string> newList, oldList;
  ListFiles(newList, newMask, kAllFiles);
  ListFiles(oldList, oldFolder + "*.pas", kAllFiles);
  SortFileList(newList);
  SortFileList(oldList);
  ReportUnmatched(newList, oldList, "***** New files:", out);
  ReportUnmatched(oldList, newList, "***** Deleted files:", out);
  for (const std::string& newFile : newList)
    if (const std::string* oldFile = OldNamesake(newFile, oldList)) CompareFiles(newFile, *oldFile, out);
}

void ParseFile(const std::string& fileName, TPasSrc& model) {
  TFileMapping mapping(fileName, fmOpenRead, 0, 0);
  model.Parse(mapping.View(), mapping.View() ? mapping.Size : 0, nullptr);
}

// Two files with the same bytes are equivalent without parsing them.
bool SameBytes(const std::string& newFile, const std::string& oldFile) {
  TFileMapping newMap(newFile, fmOpenRead, 0, 0);
  TFileMapping oldMap(oldFile, fmOpenRead, 0, 0);
  if (newMap.Size != oldMap.Size) return false;
  if (newMap.Size == 0) return true;
  return newMap.View() && oldMap.View() &&
         std::memcmp(newMap.View(), oldMap.View(), static_cast<size_t>(newMap.Size)) == 0;
}

}  // namespace

bool IsRealFolderEntry(const std::string& name) { return name != "." && name != ".."; }

int IndexOfFileName(const std::string& name, const std::vector<std::string>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (ascii::Equal(FileNamePart(list[i]), name)) return static_cast<int>(i);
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
  if (!FileExists(newFile) || !FileExists(oldFile)) return;
  if (SameBytes(newFile, oldFile)) return;
  TPasSrc newSrc, oldSrc;
  ParseFile(newFile, newSrc);
  ParseFile(oldFile, oldSrc);
  TReportLines report;
  CompareSources(oldSrc, newSrc, report);
  if (report.empty()) return;
  out << '\n' << "***** " << newFile << '\n';
  for (const std::string& line : report) out << line << '\n';
}

int RunQuarnel(const std::vector<std::string>& args, std::ostream& out) {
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
      std::vector<std::string> newList;
      ListFiles(newList, mask, kAllFiles);
      for (const std::string& file : newList) CompareFiles(file, ChangeFileExt(file, ".~pa"), out);
    } else {
      const std::string oldFolder = AddBackslash(args[1]);
      if (!DirectoryExists(oldFolder)) out << "Error: Directory " << oldFolder << " not found" << '\n';
      else CompareTwoFolders(mask, oldFolder, out);
    }
  } else {
    out << "Error: File or directory " << first << " not found" << '\n';
  }
  return 0;
}
