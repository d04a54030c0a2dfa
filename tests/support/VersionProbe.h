// Version blocks made from a source, and copies of the version probe program
// (a small program built with its version block) changed by objcopy, for the
// version block tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/VersionBlock.h"
#include "tests/TempFolder.h"

// The block that the build would make of Source.
inline std::string EncodeVersionBlock(const TVersionBlockSource& source) {
  std::string block(EncodeVersionBlock(source, nullptr), '\0');
  EncodeVersionBlock(source, block.data());
  return block;
}

// The probe copied into Folder as Name, with objcopy run over the copy with
// ObjcopyArgs (none: an unchanged copy).
inline std::string CopyOfVersionProbe(const TempFolder& folder, const std::string& name,
                                      const std::string& objcopyArgs) {
  const std::string copy = folder / name;
  std::filesystem::copy_file(VERSION_PROBE_PATH, copy);
  if (!objcopyArgs.empty()) {
    const std::string command = std::string(OBJCOPY_PATH) + " " + objcopyArgs + " '" + copy + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return copy;
}

inline std::string CopyWithoutVersionBlock(const TempFolder& folder, const std::string& name) {
  return CopyOfVersionProbe(folder, name, "--remove-section " QUARNEL_VERSION_SECTION);
}

// The copy's version section replaced by Block.
inline std::string CopyWithVersionBlock(const TempFolder& folder, const std::string& name,
                                        const std::string& block) {
  const std::string blockFile = folder / (name + ".block");
  WriteFileText(blockFile, block);
  return CopyOfVersionProbe(folder, name,
                            "--update-section " QUARNEL_VERSION_SECTION "='" + blockFile + "'");
}
