// What the folder navigator works out without any widget: whether a file
// has a namesake in the other folder and whether the two are identical, the
// namesake a click selects, the pair a double click loads, and the width of
// the left columns. The window (app/DiffNavigator.h) shows the results.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A file's standing against the other folder: no file of its name there, a
// file of its name that differs, or an identical one.
enum class TNamesake { nsNone, nsDiffers, nsIdentical };

// Path against OtherPath: nsNone when no file OtherPath exists; identical
// when both have the same size and the same CRC-32 register over their whole
// content (started at all ones); a file that cannot be read counts as
// differing. Sizes are compared first, so files of other sizes are not read.
TNamesake CompareNamesake(const std::string& path, const std::string& otherPath);

// The path of Name's namesake in Folder: the file of that name, or else one
// whose name differs from it in ASCII letter case only (the first of them
// in byte order), as on the file systems the navigator was made for; empty
// when there is none.
std::string NamesakePath(const std::string& folder, const std::string& name);

// The standing of each of Names (files of Folder) against OtherFolder.
// Cache holds the pairs already compared, by name; the comparison is the
// same from either side, so the other list's pass reuses it.
using TNamesakeCache = std::map<std::string, TNamesake>;
std::vector<TNamesake> NamesakesOf(const std::string& folder, const std::vector<std::string>& names,
                                   const std::string& otherFolder, TNamesakeCache& cache);

// The selection a click on a file (FileName, a full path or empty) gives the
// other list: nothing to change when both are the same folder (compared
// exactly: folders differing in letter case are two); else the namesake in
// OtherFolder when it exists, or the empty string (no selection).
std::optional<std::string> NamesakeSelection(const std::string& fileName, const std::string& folder,
                                             const std::string& otherFolder);

// What a double click loads: each selected file that exists (else empty).
struct TNavigatorPair {
  std::string Old;
  std::string New;
  bool Any() const { return !Old.empty() || !New.empty(); }
  bool Both() const { return !Old.empty() && !New.empty(); }
  bool operator==(const TNavigatorPair&) const = default;
};
TNavigatorPair SelectedPair(const std::string& oldFileName, const std::string& newFileName);

// The width of the left folder tree and file list in a client area of
// ClientWidth: two 4-pixel borders and a 3-pixel gap go off, the rest is
// shared.
int32_t NavigatorColumnWidth(int32_t clientWidth);
