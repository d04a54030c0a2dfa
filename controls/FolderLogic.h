// What the folder controls work out without a widget: the rows of a folder
// list (the folders from the root down to the current one, then its
// sub-folders), the file systems a drive selector offers on Linux, and the
// entries of a filter selector. Tested without a display.
#pragma once

#include <string>
#include <vector>

// One row of a folder list: Level is its indentation; the folders down to
// the current one are shown opened, its sub-folders closed.
struct TDirectoryItem {
  std::string Text;
  std::string Path;
  int Level = 0;
  bool Open = false;
  bool operator==(const TDirectoryItem&) const = default;
};

// The rows for Folder (an absolute path): "/", each folder down to Folder,
// then the sub-folders of Folder in the file list's order (hidden ones, whose
// names begin with ".", left out). A folder that cannot be read has no
// sub-folders.
std::vector<TDirectoryItem> DirectoryItems(const std::string& folder);

// Linux has one tree of folders; what stands in for the drives are the roots
// of its mounted file systems. From the text of /proc/self/mounts: "/", then
// the mount points of block devices (loop devices left out) and network
// shares, sorted and each once. Octal escapes ("\040") are decoded.
std::vector<std::string> DriveRoots(const std::string& mountsText);
// The root of Roots that holds Folder: the longest one that is Folder or a
// folder above it; "/" when none is.
std::string DriveOfFolder(const std::string& folder, const std::vector<std::string>& roots);

// A filter text of "description|masks" pairs, as the file dialogs take it.
struct TFilterEntry {
  std::string Description;
  std::string Mask;
  bool operator==(const TFilterEntry&) const = default;
};
// A description without its mask gets the mask "*".
std::vector<TFilterEntry> ParseFilter(const std::string& filter);
