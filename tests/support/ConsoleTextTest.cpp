// The console text drivers: pieces of at most 128 bytes, a write per line,
// code-page conversion, and failed writes made visible.
#include "support/ConsoleText.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>

namespace {

// A packet socket keeps the boundaries of every write, so the test sees the
// pieces the driver wrote.
class Pieces : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds_), 0); }
  void TearDown() override {
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  std::vector<std::string> Read() {
    std::vector<std::string> pieces;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
      pieces.emplace_back(buffer, static_cast<size_t>(n));
    return pieces;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(Pieces, LongLineLeavesInPiecesOf128AndEachLineIsWritten) {
  TConsoleOutBuf driver(fds_[1], TCodePageTable());
  std::ostream out(&driver);
  out << std::string(300, 'x') << '\n' << "short" << '\n' << "unfinished";
  const auto pieces = Read();
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], std::string(128, 'x'));
  EXPECT_EQ(pieces[1], std::string(128, 'x'));
  EXPECT_EQ(pieces[2], std::string(44, 'x') + "\n");
  EXPECT_EQ(pieces[3], "short\n");
  out.flush();
  EXPECT_EQ(Read(), std::vector<std::string>{"unfinished"});
}

TEST_F(Pieces, CodePagesAreConverted) {
  struct Case { const char* from; const char* to; std::string in; std::string out; } cases[] = {
      // "Привет" in code page 1251, shown on an 866 console and a UTF-8 one.
      {"CP1251", "CP866", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "\x8F\xE0\xA8\xA2\xA5\xE2\n"},
      {"CP1251", "UTF-8", "\xCF\xF0\n", "\xD0\x9F\xD1\x80\n"},
      {"CP1251", "ANSI_X3.4-1968", "a\xCF\n", "a?\n"},
      {"UTF-8", "utf8", "\xD0\x9F\n", "\xD0\x9F\n"},
  };
  for (const auto& c : cases) {
    TConsoleOutBuf driver(fds_[1], TCodePageTable(c.from, c.to));
    std::ostream out(&driver);
    out << c.in;
    std::string all;
    for (const auto& piece : Read()) all += piece;
    EXPECT_EQ(all, c.out) << c.from << " -> " << c.to;
  }
}

TEST_F(Pieces, FailedWriteMarksTheStreamBad) {
  ::close(fds_[0]);
  fds_[0] = ::dup(fds_[1]);  // keep TearDown simple
  TConsoleOutBuf driver(fds_[1], TCodePageTable());
  ::shutdown(fds_[1], SHUT_WR);
  std::ostream out(&driver);
  out << "lost" << '\n';
  EXPECT_TRUE(driver.WriteFailed());
  EXPECT_TRUE(out.bad());
}

TEST_F(Pieces, InputIsConvertedBack) {
  TConsoleInBuf driver(fds_[0], TCodePageTable("CP866", "CP1251"));
  std::istream in(&driver);
  ASSERT_EQ(::send(fds_[1], "\x8F\xE0 x\n", 5, 0), 5);
  ::shutdown(fds_[1], SHUT_WR);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "\xCF\xF0 x");
  EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
