// CRC-32 register values.
#include "support/Crc1632.h"

#include <gtest/gtest.h>

#include <cstring>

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

// The register one byte a step, as the table defines it.
uint32_t Bytewise(uint32_t crc, const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = Crc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

TEST(Crc1632, SlicesExtendTheTable) {
  EXPECT_EQ(Crc32Slices[0], Crc32Table);
  for (int k = 1; k < 8; ++k)
    for (int b : {1, 0x80, 0xFF}) {
      const unsigned char bytes[8] = {static_cast<unsigned char>(b)};
      EXPECT_EQ(Crc32Slices[k][b], Bytewise(0, bytes, k + 1)) << k << " " << b;
    }
}

// A word step of every length, with the bytes past the length set (they
// are ignored), from registers of several shapes; and whole buffers of
// every length up to past two words, at every alignment.
TEST(Crc1632, WordStepsGiveTheBytewiseRegister) {
  const unsigned char bytes[24] = {0x00, 0xFF, 0x31, 0x7A, 0x80, 0x0D, 0x0A, 0xC3, 0x5F, 0x22, 0x01, 0xFE,
                                   0x41, 0x61, 0x9E, 0x77, 0x10, 0x20, 0x30, 0x40, 0xAA, 0x55, 0x12, 0x34};
  for (const uint32_t crc : {0xFFFFFFFFu, 0u, 0x12345678u, 0x80000001u}) {
    for (int n = 1; n <= 8; ++n) {
      uint64_t word = 0xDEADBEEFCAFEF00Dull;  // bytes past N: ignored
      for (int i = 0; i < n; ++i) {
        word &= ~(uint64_t{0xFF} << (8 * i));
        word |= uint64_t{bytes[i]} << (8 * i);
      }
      EXPECT_EQ(Crc32UpdateWord(crc, word, n), Bytewise(crc, bytes, n)) << std::hex << crc << " " << n;
    }
    for (int from = 0; from < 4; ++from)
      for (int length = 0; length + from <= 24; ++length) {
        uint32_t r = crc;
        Crc32Update(bytes + from, length, r);
        EXPECT_EQ(r, Bytewise(crc, bytes + from, length)) << from << " " << length;
      }
  }
}

}  // namespace
