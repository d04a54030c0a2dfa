// Handing a document or a web address to the desktop's opener.
#pragma once

#include <string>

// Starts "xdg-open Target" with the target as one argument, never through a
// shell. True when the opener could be started.
bool StartDesktopOpener(const std::string& target);
