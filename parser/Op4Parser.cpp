// The parser runtime: the parse entry, token consumption with the running
// token checksum, syntax errors, and the bounds on nesting and trial work.
#include "parser/Op4Parser.h"

#include <cstring>

#include "support/AsciiCase.h"
#include "support/Crc1632.h"

void TOp4Parser::Parse(const char* buffer, int32_t length) {
  Start(buffer, length);
  Goal();
}

void TOp4Parser::Start(const char* buffer, int32_t length) {
  if (buffer == nullptr || length < 0) length = 0;
  if (length >= 3 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) {
    buffer += 3;
    length -= 3;
  }
  SetSource(buffer, length);
  ErrDist = 2;
  Hash = 0;
  TrialStack.clear();
  TrialDepth = 0;
  Nesting = 0;
  TrialTokens = 0;
  TrialBudget = kTrialTokensPerByte * length + kTrialTokensBase;
  Stopped = false;
  Sym = tkEOF;
  GetSym();
}

void TOp4Parser::GetSym() {
  if (Failing()) return;
  Get(Sym);
  // The register of the consumed token's text upper-cased in ASCII, without
  // final inversion; the first call consumes the empty token of a new parse.
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : GetTokenText())
    crc = Crc32Table[(crc ^ ascii::kUpper[static_cast<unsigned char>(c)]) & 0xFF] ^ (crc >> 8);
  TokenCrc = crc;
  Hash += crc;
  ++ErrDist;
  if (TrialDepth > 0 && ++TrialTokens > TrialBudget) StopParse();
}

void TOp4Parser::Expect(int32_t kind) {
  if (Sym == kind) GetSym();
  else SynError(kind);
}

// There is no recovery: the caller goes on as if the token had been there.
void TOp4Parser::SynError(int32_t errNo) {
  if (Failing() || FailIfTrying()) return;
  if (ErrDist >= 2) Error(errNo, La.Line, La.Col, La.Pos);
  ErrDist = 0;
}

void TOp4Parser::Error(int32_t errNo, int32_t line, int32_t col, int32_t pos) {
  if (FailIfTrying()) return;
  TOp4Scanner::Error(errNo, line, col, pos);
}

bool TOp4Parser::FailIfTrying() {
  if (TrialDepth <= 0) return false;
  Sym = kSymStopped;
  return true;
}

void TOp4Parser::TooComplex() {
  if (Failing() || FailIfTrying()) return;
  StopParse();
}

void TOp4Parser::StopParse() {
  Stopped = true;
  KeepStopped();
}

// Once stopped, every rewind comes back stopped; the real look-ahead is kept
// for the whole-text checksum, and the stop counts as a syntax error once the
// last trial has closed.
void TOp4Parser::KeepStopped() {
  if (!Stopped || Sym == kSymStopped) return;
  StoppedSym = Sym;
  Sym = kSymStopped;
  if (TrialDepth == 0) {
    TOp4Scanner::Error(erTooComplex, La.Line, La.Col, La.Pos);
    ErrDist = 0;
  }
}

// A parse that ended with syntax errors may have left text unread; that
// text counts too, so that two such texts differing there are not equal.
void TOp4Parser::FinishWholeTextChecksum() {
  if (ErrorCount > 0) {
    if (Stopped) {
      Stopped = false;
      Sym = StoppedSym;
    }
    while (Sym != tkEOF && !Failing()) GetSym();
  }
  if (Recording()) PasSrc->Crc = static_cast<int32_t>(Hash);
}

std::string TOp4Parser::TextSince(const TMark& mark) const {
  return std::string(GetString(mark.Pos, T.Pos + T.Len - mark.Pos));
}
