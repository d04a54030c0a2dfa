// The executable's version block: fixed information, one translation and the
// string values, carried as data in an ELF section of the executable's own
// and queried by the paths the Windows version block used. The build writes
// the section (quarnel_version_block() in VersionBlock.cmake).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// A macro, as a section attribute needs a string literal.
#define QUARNEL_VERSION_SECTION ".quarnel_version"

// Query paths.
inline constexpr std::string_view kVersionRootPath = "\\";  // the fixed information
inline constexpr std::string_view kTranslationPath = "\\VarFileInfo\\Translation";
inline constexpr std::string_view kStringFileInfoPath = "\\StringFileInfo\\";  // + "040904E4\Name"

// The fixed information is thirteen 32-bit words, as the system lays it out;
// the file flags are the eighth.
inline constexpr size_t kFixedInfoSize = 52;
inline constexpr size_t kFileFlagsOffset = 28;
inline constexpr uint32_t kFileFlagDebug = 0x01;

struct TVersionString {
  std::string_view Name;
  std::string_view Value;
};

// What goes into a block.
struct TVersionBlockSource {
  uint32_t FileVersionMS = 0;  // major << 16 | minor
  uint32_t FileVersionLS = 0;  // release << 16 | build
  uint32_t ProductVersionMS = 0;
  uint32_t ProductVersionLS = 0;
  uint32_t FileFlags = 0;
  bool HasTranslation = true;
  uint16_t Language = 0x0409;
  uint16_t CodePage = 1252;
  std::span<const TVersionString> Strings;  // filed under Language and CodePage
};

constexpr uint32_t VersionWord(uint32_t high, uint32_t low) { return high << 16 | (low & 0xFFFF); }

// The block's layout: "QVB1", then entries of a zero-terminated query path,
// a 32-bit little-endian data length and the data. A string's data ends with
// its zero byte, so its length counts the terminator as the system's does.
// Writes the block to Out when it is not null; returns its size either way,
// so the build can size and fill an array at compile time.
constexpr size_t EncodeVersionBlock(const TVersionBlockSource& source, char* out) {
  size_t size = 0;
  const auto put = [&](char c) {
    if (out) out[size] = c;
    ++size;
  };
  const auto text = [&](std::string_view s) {
    for (const char c : s) put(c);
  };
  const auto word32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto hex4 = [&](uint16_t v) {
    for (int shift = 12; shift >= 0; shift -= 4) put("0123456789ABCDEF"[(v >> shift) & 0xF]);
  };

  text("QVB1");
  text(kVersionRootPath);
  put('\0');
  word32(kFixedInfoSize);
  // Signature, layout version, file and product versions, flags mask and
  // flags, system, type (an application), subtype, date.
  const uint32_t fixed[13] = {
      0xFEEF04BD, 0x00010000, source.FileVersionMS, source.FileVersionLS, source.ProductVersionMS,
      source.ProductVersionLS, 0x3F, source.FileFlags, 0, 1, 0, 0, 0,
  };
  for (const uint32_t w : fixed) word32(w);
  if (source.HasTranslation) {
    text(kTranslationPath);
    put('\0');
    word32(4);
    for (const uint16_t w : {source.Language, source.CodePage}) {
      put(static_cast<char>(w & 0xFF));
      put(static_cast<char>(w >> 8));
    }
  }
  for (const TVersionString& s : source.Strings) {
    text(kStringFileInfoPath);
    hex4(source.Language);
    hex4(source.CodePage);
    put('\\');
    text(s.Name);
    put('\0');
    word32(static_cast<uint32_t>(s.Value.size() + 1));
    text(s.Value);
    put('\0');
  }
  return size;
}

// The data at SubBlock (paths compare without regard to ASCII case); false
// when the block has no such entry or is malformed before it.
bool QueryVersionValue(std::string_view block, std::string_view subBlock, std::string_view& value);

// The version section of the ELF file FileName; nothing when the file has no
// such section or cannot be read as ELF.
std::optional<std::string> ReadVersionBlock(const std::string& fileName);
