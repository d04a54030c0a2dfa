// The file errors of the platform layer: what failed, the file's name and
// the system's reason, as one EInOutError.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

#include "base/Exceptions.h"

// Raises EInOutError "<What> <FileName>: <strerror(errno)>".
[[noreturn]] inline void RaiseFileError(const std::string& what, const std::string& fileName) {
  throw EInOutError(what + " " + fileName + ": " + std::strerror(errno));
}
