// The version block: its layout and queries, and finding it in an ELF file,
// also in copies whose section was removed or replaced.
#include "platform/VersionBlock.h"

#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/support/VersionProbe.h"

namespace {

using namespace std::string_literals;

// The string table of the test block; Comments is stored with an empty value, which a query reads
// back as a lone zero byte.
constexpr TVersionString kStrings[] = {
    {"CompanyName", "A"}, {"ProductName", "B"}, {"Comments", ""}};

// The language and code page set here make the string table's key 041904E3, that is 0x0419
// followed by 1251 written as the four hex digits 04E3.
TVersionBlockSource Source() {
  TVersionBlockSource source;
  source.FileVersionMS = VersionWord(1, 9);
  source.FileFlags = 0x09;
  source.Language = 0x0419;
  source.CodePage = 1251;
  source.Strings = kStrings;
  return source;
}

std::string Query(std::string_view block, std::string_view path) {
  std::string_view value;
  return QueryVersionValue(block, path, value) ? std::string(value) : "<none>";
}

TEST(VersionBlock, QueriesFindWhatWasEncoded) {
  const std::string block = EncodeVersionBlock(Source());
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"\\VarFileInfo\\Translation", "\x19\x04\xE3\x04"s},
      {"\\StringFileInfo\\041904E3\\CompanyName", "A\0"s},
      {"\\stringfileinfo\\041904e3\\PRODUCTNAME", "B\0"s},  // without regard to case
      {"\\StringFileInfo\\041904E3\\Comments", "\0"s},
      {"\\StringFileInfo\\040904E4\\CompanyName", "<none>"},
      {"\\StringFileInfo\\041904E3\\FileVersion", "<none>"},
  };
  // Translation holds the language and then the code page as little-endian 16-bit words, 19 04 and
  // E3 04; a lookup with another code page or an absent name fails.
  for (const auto& c : cases) EXPECT_EQ(Query(block, c.path), c.expected) << c.path;

  // The root path yields the fixed part of the block, exactly kFixedInfoSize bytes.
  const std::string fixed = Query(block, "\\");
  ASSERT_EQ(fixed.size(), kFixedInfoSize);
  EXPECT_EQ(fixed.substr(kFileFlagsOffset, 4), "\x09\0\0\0"s);
  // VersionWord(1, 9) puts 1 in the high half and 9 in the low half, so the little-endian word at
  // offset 8 reads 09 00 01 00.
  EXPECT_EQ(fixed.substr(8, 4), "\x09\0\x01\0"s);  // file version 1.9, most significant word

  // With HasTranslation cleared, the encoder writes no Translation value.
  TVersionBlockSource bare = Source();
  bare.HasTranslation = false;
  EXPECT_EQ(Query(EncodeVersionBlock(bare), "\\VarFileInfo\\Translation"), "<none>");
}

TEST(VersionBlock, DamagedBlocksAreReadWithinTheirBounds) {
  const std::string block = EncodeVersionBlock(Source());
  // Every cut of the block either still holds the entry whole or misses it.
  for (size_t n = 0; n < block.size(); ++n) {
    // Every strict prefix, from the empty one to one byte short, must fail the lookup instead of
    // reading past its end.
    const std::string cut = block.substr(0, n);
    const std::string found = Query(cut, "\\StringFileInfo\\041904E3\\Comments");
    EXPECT_EQ(found, "<none>") << n;
  }
  // Changing only the first four bytes is enough to make even the root query fail, as an empty
  // block does.
  EXPECT_EQ(Query("QVB0" + block.substr(4), "\\"), "<none>");
  EXPECT_EQ(Query("", "\\"), "<none>");
}

// Each test gets its own temporary folder for the copies and files it writes.
class ElfVersionBlock : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(ElfVersionBlock, TheBuildPutsTheBlockIntoTheProgram) {
  // The probe program is built with a version block in its ELF file; each string value found there
  // ends in a zero byte.
  const auto block = ReadVersionBlock(VERSION_PROBE_PATH);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(Query(*block, "\\VarFileInfo\\Translation"), "\x09\x04\xE4\x04"s);
  EXPECT_EQ(Query(*block, "\\StringFileInfo\\040904E4\\CompanyName"), "Quarnel\0"s);
  EXPECT_EQ(Query(*block, "\\StringFileInfo\\040904E4\\ProductName"), "Brevant\0"s);
  EXPECT_EQ(Query(*block, "\\StringFileInfo\\040904E4\\FileVersion"), "1.9.0.0\0"s);
  EXPECT_EQ(Query(*block, "\\StringFileInfo\\040904E4\\ProductVersion"), "1.9.0.0\0"s);
}

TEST_F(ElfVersionBlock, ACopyWithoutTheSectionHasNoBlock) {
  // A copy with the section removed yields no block at all, not an empty one.
  EXPECT_FALSE(ReadVersionBlock(CopyWithoutVersionBlock(folder_, "stripped")));
}

TEST_F(ElfVersionBlock, AReplacedSectionIsReadAsItIs) {
  const std::string crafted = EncodeVersionBlock(Source());
  // Bytes put into the section come back unchanged.
  EXPECT_EQ(ReadVersionBlock(CopyWithVersionBlock(folder_, "crafted", crafted)), crafted);
}

TEST_F(ElfVersionBlock, FilesThatAreNoElfHaveNoBlock) {
  // Truncated copies of the real program, a text file, an empty file, a missing path and a folder
  // all yield nothing.
  const std::string program = ReadFileText(VERSION_PROBE_PATH);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "REGEDIT4\n"},
      {"ELF header only", program.substr(0, 64)},
      {"first half", program.substr(0, program.size() / 2)},
  };
  for (const auto& c : cases) {
    WriteFileText(folder_ / "file", c.bytes);
    EXPECT_FALSE(ReadVersionBlock(folder_ / "file")) << c.what;
  }
  EXPECT_FALSE(ReadVersionBlock(folder_ / "missing"));
  EXPECT_FALSE(ReadVersionBlock(folder_.Path()));
}

}  // namespace
