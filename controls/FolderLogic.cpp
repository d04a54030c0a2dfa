// Folder rows, drive roots and filter entries.
#include "controls/FolderLogic.h"

#include <algorithm>
#include <sstream>

#include "controls/FileListLogic.h"
#include "support/ExTools.h"

namespace {

// A field of /proc/self/mounts with its "\ooo" escapes decoded.
std::string Unescape(const std::string& field) {
  std::string text;
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    // Only a backslash with three octal digits after it is decoded: "\040" gives (0 << 6) | (4 <<
    // 3) | 0 = 32, a space; any other backslash is kept.
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      text += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

bool IsDriveSource(const std::string& source) {
  // "/dev/sda1" counts and "/dev/loop0" does not; "//host/share" and "host:/path" count as shares.
  const bool device = source.starts_with("/dev/") && !source.starts_with("/dev/loop");
  const bool share = source.starts_with("//") || source.find(":/") != std::string::npos;
  return device || share;
}

}  // namespace

std::vector<TDirectoryItem> DirectoryItems(const std::string& folder) {
  // The root is level 0; each part below gets the number of rows before it, so "/home/a" gives "/"
  // 0, "home" 1, "a" 2 and its sub-folders level 3.
  std::vector<TDirectoryItem> items{{"/", "/", 0, true}};
  const std::string current = RemoveBackslash(folder);
  std::string path;
  size_t start = 1;
  while (start < current.size()) {
    const size_t end = std::min(current.find('/', start), current.size());
    // Empty parts, as from "//", add no row.
    if (end > start) {
      path += "/" + current.substr(start, end - start);
      items.push_back({current.substr(start, end - start), path, static_cast<int>(items.size()), true});
    }
    start = end + 1;
  }
  const int level = static_cast<int>(items.size());
  const std::string base = AddBackslash(current);
  // ftDirectory without ftNormal or ftHidden lists visible folders only, but ".." passes, hence
  // the check below.
  for (const TFileEntry& entry : ReadFileEntries(current, "*", ftDirectory)) {
    // The entries of folders come in brackets: "[src]".
    const std::string name = entry.Text.substr(1, entry.Text.size() - 2);
    if (name == "..") continue;
    items.push_back({name, base + name, level, false});
  }
  return items;
}

std::vector<std::string> DriveRoots(const std::string& mountsText) {
  std::vector<std::string> roots;
  std::istringstream lines(mountsText);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source;
    std::string point;
    // Lines with fewer than two fields, or from other sources, are skipped.
    if (!(fields >> source >> point) || !IsDriveSource(source)) continue;
    const std::string root = Unescape(point);
    // "/" is left out here and put first after sorting, so it is always index 0 and listed once.
    if (root != "/") roots.push_back(root);
  }
  std::sort(roots.begin(), roots.end());
  // unique removes neighbours only, so it needs the sort before it to drop every repeated mount
  // point.
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  roots.insert(roots.begin(), "/");
  return roots;
}

std::string DriveOfFolder(const std::string& folder, const std::vector<std::string>& roots) {
  std::string best = "/";
  for (const std::string& root : roots) {
    const bool holds = folder == root || folder.starts_with(AddBackslash(root));
    // The longest holding root wins: for "/mnt/usb/x" with "/mnt" and "/mnt/usb" both given,
    // "/mnt/usb" is returned.
    if (holds && root.size() > best.size()) best = root;
  }
  return best;
}

std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
  std::vector<TFilterEntry> entries;
  size_t start = 0;
  while (start < filter.size()) {
    const size_t bar = std::min(filter.find('|', start), filter.size());
    // "Text|*.txt|All" gives {"Text", "*.txt"} and {"All", "*"}; an empty filter gives no entries.
    TFilterEntry entry{filter.substr(start, bar - start), "*"};
    start = bar + 1;
    if (bar < filter.size()) {
      const size_t next = std::min(filter.find('|', start), filter.size());
      entry.Mask = filter.substr(start, next - start);
      start = next + 1;
    }
    entries.push_back(entry);
  }
  return entries;
}
