// The byte encodings of the stream helpers, and the mends for short streams
// and over-long texts.
#include "support/StreamHelpers.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/Exceptions.h"

namespace {

// This runs one writer on a fresh string stream and returns exactly the bytes it produced.
std::string Bytes(const std::function<void(std::ostream&)>& write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

// Numbers are written least significant byte first. True is 0xFF and false is 0x00. A text is
// written as a 2-byte length followed by its bytes, so "abc" gives 03 00 then the three letters.
TEST(StreamHelpers, Encodings) {
  using namespace std::string_literals;
  struct Case { const char* name; std::string bytes; std::string expected; } cases[] = {
      {"true", Bytes([](auto& s) { StreamWriteBoolean(s, true); }), "\xFF"s},
      {"false", Bytes([](auto& s) { StreamWriteBoolean(s, false); }), "\x00"s},
      {"byte", Bytes([](auto& s) { StreamWriteByte(s, 0xAB); }), "\xAB"s},
      {"word", Bytes([](auto& s) { StreamWriteWord(s, 0x1234); }), "\x34\x12"s},
      {"-2", Bytes([](auto& s) { StreamWriteInteger(s, -2); }), "\xFE\xFF\xFF\xFF"s},
      {"1000", Bytes([](auto& s) { StreamWriteInteger(s, 1000); }), "\xE8\x03\x00\x00"s},
      {"empty", Bytes([](auto& s) { StreamWriteString(s, ""); }), "\x00\x00"s},
      {"abc", Bytes([](auto& s) { StreamWriteString(s, "abc"); }), "\x03\x00" "abc"s},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

TEST(StreamHelpers, ReadsBackWhatWasWritten) {
  std::stringstream s;
  StreamWriteInteger(s, INT32_MIN);
  StreamWriteWord(s, 0xFFFF);
  // The zero byte inside the text checks that the length prefix, not a terminator, decides where
  // the text ends.
  StreamWriteString(s, std::string("a\0b", 3));
  StreamWriteByte(s, 1);
  EXPECT_EQ(StreamReadInteger(s), INT32_MIN);
  EXPECT_EQ(StreamReadWord(s), 0xFFFF);
  std::string text;
  StreamReadString(s, text);
  EXPECT_EQ(text, std::string("a\0b", 3));
  EXPECT_TRUE(StreamReadBoolean(s));  // any byte other than 0 is True
}

// Each read throws EReadError when the stream ends early: 2 of 4 integer bytes, a length of 5 with
// only 2 bytes behind it, or no byte at all.
TEST(StreamHelpers, ShortStreamRaises) {
  std::istringstream s1(std::string("\x01\x02", 2));
  EXPECT_THROW(StreamReadInteger(s1), EReadError);
  std::istringstream s2(std::string("\x05\x00" "ab", 4));
  std::string text;
  EXPECT_THROW(StreamReadString(s2, text), EReadError);
  std::istringstream s3("");
  EXPECT_THROW(StreamReadBoolean(s3), EReadError);
}

// 65535 is the largest length that fits in the 2-byte prefix, giving 65537 bytes in all. At 65536
// the call throws EWriteError before writing anything, not even the length.
TEST(StreamHelpers, OverlongTextRaisesAndWritesNothing) {
  std::ostringstream out;
  EXPECT_NO_THROW(StreamWriteString(out, std::string(65535, 'x')));
  EXPECT_EQ(out.str().size(), 65537u);
  std::ostringstream tooLong;
  EXPECT_THROW(StreamWriteString(tooLong, std::string(65536, 'x')), EWriteError);
  EXPECT_TRUE(tooLong.str().empty());
}

}  // namespace
