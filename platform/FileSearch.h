// Folder listings for file masks such as "*.pas", standing in for the
// Windows file search: no shell glob, letter case ignored as Windows did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// True when Name matches Mask, where "*" stands for any run of characters
// and "?" for one; ASCII letters match without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The names in Folder that match Mask, in the order the folder lists them.
// Regular files count (after following links), names beginning with "."
// included; folders only when IncludeFolders is set ("." and ".." too).
std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                    bool includeFolders);
