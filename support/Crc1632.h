// The CRC-32 register step behind the token, line and file checksums, and
// the checksum of a whole file read through a memory mapping.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The standard table of the reflected polynomial 0xEDB88320, as constant data.
extern const std::array<uint32_t, 256> Crc32Table;

// Advances the register over Length bytes; no inversion on entry or exit.
inline void Crc32Update(const void* buffer, int32_t length, uint32_t& crc) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  for (int32_t i = 0; i < length; ++i) crc = Crc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
}

using TProcessMappedCallback = void (*)(const void* view, int32_t size, uint32_t& acc);

// Hands the mapped bytes of FileName to Callback. A file that cannot be
// opened or mapped, or is empty, leaves Acc unchanged and raises nothing.
void ProcessFileMapped(const std::string& fileName, uint32_t& acc, TProcessMappedCallback callback);

// The register after all bytes of the file, starting from Init.
uint32_t FileCrc32(const std::string& fileName, uint32_t init);
