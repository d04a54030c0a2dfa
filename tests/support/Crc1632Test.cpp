// CRC-32 register values and the mapped-file checksum.
#include "support/Crc1632.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "tests/TempFolder.h"

namespace {

uint32_t Register(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  Crc32Update(bytes.data(), static_cast<int32_t>(bytes.size()), crc);
  return crc;
}

TEST(Crc1632, TableEntries) {
  EXPECT_EQ(Crc32Table[0], 0u);
  EXPECT_EQ(Crc32Table[1], 0x77073096u);
  EXPECT_EQ(Crc32Table[255], 0x2D02EF8Du);
}

TEST(Crc1632, RegisterWithoutFinalInversion) {
  struct Case { const char* bytes; uint32_t expected; } cases[] = {
      {"123456789", 0x340BC6D9u}, {"abc", 0xCADBBE3Du}, {"", 0xFFFFFFFFu}};
  for (const auto& c : cases) EXPECT_EQ(Register(c.bytes), c.expected) << c.bytes;
}

TEST(Crc1632, EmptyOrNegativeLengthLeavesRegister) {
  uint32_t crc = 0x12345678;
  Crc32Update("abc", 0, crc);
  Crc32Update("abc", -3, crc);
  EXPECT_EQ(crc, 0x12345678u);
}

TEST(Crc1632, PiecesGiveTheWholeRegister) {
  const std::string text = "procedure Foo; begin end;";
  uint32_t crc = 0xFFFFFFFF;
  Crc32Update(text.data(), 10, crc);
  Crc32Update(text.data() + 10, static_cast<int32_t>(text.size()) - 10, crc);
  EXPECT_EQ(crc, Register(text));
}

TEST(Crc1632, FileChecksum) {
  const TempFolder folder;
  const std::string& dir = folder.Path();
  std::ofstream(dir + "/digits") << "123456789";
  std::ofstream(dir + "/empty");
  EXPECT_EQ(FileCrc32(dir + "/digits", 0xFFFFFFFF), 0x340BC6D9u);
  EXPECT_EQ(FileCrc32(dir + "/empty", 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(FileCrc32(dir + "/missing", 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(FileCrc32(dir, 0xFFFFFFFF), 0xFFFFFFFFu);  // a folder is no file
  uint32_t acc = 7;
  ProcessFileMapped(dir + "/digits", acc, nullptr);
  EXPECT_EQ(acc, 7u);
}

}  // namespace
