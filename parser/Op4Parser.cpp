// The parser runtime: the parse entry, token consumption with the running
// token checksum, syntax errors, and the bounds on nesting and trial work.
#include "parser/Op4Parser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/TextLines.h"
#include "support/Crc1632.h"

void TOp4Parser::Parse(const char* buffer, int32_t length) {
  Start(buffer, length);
  Goal();
}

void TOp4Parser::Start(const char* buffer, int32_t length) {
  if (buffer == nullptr || length < 0) length = 0;
  if (std::string_view(buffer, static_cast<size_t>(length)).starts_with(kUtf8Bom)) {
    buffer += kUtf8Bom.size();
    length -= static_cast<int32_t>(kUtf8Bom.size());
  }
  SetSource(buffer, length);
  ErrorAt = -2;
  Hash = 0;
  TokenCount = 0;
  TrialStack.clear();
  TrialDepth = 0;
  Nesting = 0;
  TrialTokens = 0;
  TrialBudget = kTrialTokensPerByte * length + kTrialTokensBase;
  ScannedBytes = 0;
  TrialBytes = 0;
  TrialByteBudget = kTrialBytesPerByte * length + kTrialBytesBase;
  Stopped = false;
  ModuleEnded = false;
  ForgetScannedTokens();
  TrialMarks.clear();
  Sym = tkEOF;
  GetSym();
}

namespace {

// The word W (eight bytes of text, the first in the low-order byte) with
// a to z upper-cased: each of them (a 7-bit byte at least "a" and at most
// "z") loses the bit 0x20.
uint64_t UpperWord(uint64_t w) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kLow7 = 0x7F * kEachByte;
  const uint64_t low = w & kLow7;
  const uint64_t atLeastA = low + (0x80 - 'a') * kEachByte;
  const uint64_t aboveZ = low + (0x7F - 'z') * kEachByte;
  const uint64_t lowerCase = atLeastA & ~aboveZ & ~w & ~kLow7;
  return w ^ (lowerCase >> 2);
}

// The register of a text upper-cased in ASCII, without final inversion,
// eight bytes a step. The bytes up to Readable may be read past the text:
// the last step then loads a whole word without a branch per length.
uint32_t UpperRegister(std::string_view text, const char* readable) {
  uint32_t crc = 0xFFFFFFFF;
  const char* p = text.data();
  size_t n = text.size();
  for (; n > 8; p += 8, n -= 8) crc = Crc32UpdateWord(crc, UpperWord(LoadLittleWord(p)), 8);
  if (n == 0) return crc;
  uint64_t last = 0;
  if (readable - p >= 8) {
    last = LoadLittleWord(p);
  } else {
    unsigned char bytes[8] = {};
    std::memcpy(bytes, p, n);
    last = LoadLittleWord(bytes);
  }
  return Crc32UpdateWord(crc, UpperWord(last), static_cast<int>(n));
}

// The text of a keyword or symbol token upper-cased is its spelling, so its
// register is known in advance; a length of 0 marks the kinds without a
// fixed spelling. The length beside the register spares a look at the
// spelling itself on every token.
struct TKnownSpelling {
  uint32_t Register = 0;
  int32_t Length = 0;
};
const std::array<TKnownSpelling, kTokenKindCount> kKnownSpellings = [] {
  std::array<TKnownSpelling, kTokenKindCount> r{};
  for (int32_t kind = 0; kind < kTokenKindCount; ++kind) {
    const std::string_view spelling = TokenSpelling(kind);
    if (!spelling.empty())
      r[kind] = {UpperRegister(spelling, spelling.data() + spelling.size()), static_cast<int32_t>(spelling.size())};
  }
  return r;
}();

}  // namespace

// Scans the next token into La and counts the bytes passed over; returns
// where the scan log stood before.
size_t TOp4Parser::ScanCounted() {
  const size_t logBegin = ScanLogSize();
  const int32_t from = Pos;
  Get(Sym);
  const int64_t scanned = int64_t{Pos} - from;
  ScannedBytes += scanned;
  CountTrialWork(scanned);
  return logBegin;
}

// The register of La's text upper-cased in ASCII, without final inversion:
// most often the one the scanner worked out while it had the text at hand.
[[gnu::always_inline]] inline uint32_t TOp4Parser::LaRegister() const {
  if (La.Pos == LaText.Pos && La.Len == LaText.Len) return LaText.Register;
  const TKnownSpelling known = Sym >= 0 && Sym < kTokenKindCount ? kKnownSpellings[Sym] : TKnownSpelling{};
  return known.Length != 0 && La.Len == known.Length ? known.Register
                                                     : UpperRegister(GetString(La.Pos, La.Len), Buf + BufLen);
}

// LaRegister of a kept La, computed once: a rewind may consume it again.
uint32_t TOp4Parser::KeptLaRegister() {
  TScannedToken& kept = Scanned[LaMark.Index];
  if (!kept.HasRegister) {
    kept.Register = LaRegister();
    kept.HasRegister = true;
  }
  return kept.Register;
}

// Takes La, the token being consumed, into the checksum and the count of
// tokens: before the next one is scanned, while its register is at hand.
[[gnu::always_inline]] inline void TOp4Parser::TakeToken(uint32_t tokenRegister) {
  TokenCrc = tokenRegister;
  Hash = ChecksumStep(Hash, tokenRegister);
  ++TokenCount;
}

// Counts the consumed token against the trials' budget.
[[gnu::always_inline]] inline void TOp4Parser::CountTrialToken() {
  if (TrialDepth > 0 && (++TrialTokens > TrialBudget || TrialBytes > TrialByteBudget)) StopParse();
}

// Consumes La; the next token is read back from the kept tokens when a
// rewind has brought the parse back over them, and scanned otherwise.
// Flattened: the scanner's Get and the checksum are inlined, so that the
// common step per token is one call, with one save and restore of the
// registers it uses, and no kind passed through memory.
[[gnu::flatten]] void TOp4Parser::GetSym() {
  if (Failing()) return;
  if (LaMark.Index >= 0) return GetKeptSym();
  // No token is kept before the first trial, nor after the kept ones are
  // dropped: only the count of bytes, and no act of a directive, stays.
  // Apart from the kept tokens, this plain step needs few registers.
  TakeToken(LaRegister());  // the first call consumes the empty token of a new parse
  CutScanLog(ScanCounted());
  CountTrialToken();
}

// GetSym where La is a kept token: the next one may be read back.
void TOp4Parser::GetKeptSym() {
  TakeToken(KeptLaRegister());
  if (!ReadScannedToken()) ScanToken();
  CountTrialToken();
}

// Scans the next token into La, counting the bytes passed over, and keeps
// it when a rewind may come back to it.
void TOp4Parser::ScanToken() {
  const bool quiet = CommentCount() == 0 && !CommentFlag;
  const size_t logBegin = ScanCounted();
  KeepScannedToken(quiet && CommentCount() == 0 && !CommentFlag, logBegin);
}

// Filled in place: a copy assembled elsewhere would be stored and loaded
// again in pieces of other widths, which stalls.
void TOp4Parser::StoreScannerState(TScannedToken& s, bool quiet, size_t logBegin) const {
  s.Token = La;
  s.Kind = Sym;
  CopyCursor(*this, s);
  s.Quiet = quiet;
  s.HasRegister = false;
  s.LogBegin = logBegin;
  s.LogEnd = ScanLogSize();
  s.LogStamp = 0;
}

// Moves to the kept token after La, as Get would have scanned it. Only when
// neither scanning it nor the present state involves recorded comments,
// since reading back records none, and when its directives would act as
// they did (their acts are repeated).
bool TOp4Parser::ReadScannedToken() {
  const int32_t next = LaMark.Index + 1;
  if (LaMark.Index < 0 || next >= static_cast<int32_t>(ScannedCount)) return false;
  TScannedToken& s = Scanned[next];
  if (!s.Quiet || CommentCount() != 0 || CommentFlag) return false;
  if (s.LogBegin != s.LogEnd && !ReplayScanLog(s)) return false;
  T = La;
  La = s.Token;
  Sym = s.Kind;
  CopyCursor(s, *this);
  LaMark.Index = next;
  return true;
}

// After Get: keeps the token scanned while a trial is open; outside trials
// the kept tokens go once the parse has passed them.
void TOp4Parser::KeepScannedToken(bool quiet, size_t logBegin) {
  if (LaMark.Index < 0) {
    CutScanLog(logBegin);  // no kept token refers to this part
    return;
  }
  const size_t next = static_cast<size_t>(LaMark.Index) + 1;
  if (next < ScannedCount) {
    // Scanned again where a kept token was: when the directives now took
    // another branch, the kept tokens after it no longer follow.
    TScanCursor now;
    CopyCursor(*this, now);
    TScannedToken& kept = Scanned[next];
    const bool same = kept.Token == La && kept.Kind == Sym && static_cast<const TScanCursor&>(kept) == now;
    StoreScannerState(kept, quiet, logBegin);
    if (!same) ScannedCount = next + 1;
  } else if (TrialDepth > 0 && next < kMaxScannedTokens && RewindMayReadBack()) {
    StoreScannerState(AppendScannedToken(), quiet, logBegin);
  } else {
    ForgetScannedTokens();
    return;
  }
  LaMark.Index = static_cast<int32_t>(next);
}

// Whether the innermost open trial rewinds into the kept tokens. Trials
// open in text order and the kept tokens only ever start again later, so
// when it does not, no open trial does: its rewind scans again, and keeping
// more tokens (say, of a long table parsed inside it) is only cost.
bool TOp4Parser::RewindMayReadBack() const {
  const TScanMark& innermost = TrialMarks.back();
  return innermost.Generation == LaMark.Generation && innermost.Index >= 0;
}

void TOp4Parser::ForgetScannedTokens() {
  ScannedCount = 0;
  CutScanLog(0);
  LaMark.Index = -1;
  ++LaMark.Generation;
}

void TOp4Parser::Expect(int32_t kind) {
  if (Sym == kind) GetSym();
  else SynError(kind);
}

// There is no recovery: the caller goes on as if the token had been there.
void TOp4Parser::SynError(int32_t errNo) {
  if (Failing() || FailIfTrying()) return;
  if (ErrDist() >= 2) Error(errNo, La.Line, La.Col(), La.Pos);
  ErrorAt = static_cast<int64_t>(TokenCount);
}

void TOp4Parser::Error(int32_t errNo, int32_t line, int32_t col, int32_t pos) {
  if (FailIfTrying()) return;
  TOp4Scanner::Error(errNo, line, col, pos);
  // Errors are reported at La, whose kind a stop has put aside.
  if (Sink) Sink->SyntaxError(errNo, line, col, Failing() ? StoppedSym : Sym, GetString(pos, La.Len));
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
    Error(erTooComplex, La.Line, La.Col(), La.Pos);
    ErrorAt = static_cast<int64_t>(TokenCount);
  }
}

// A parse that ended with syntax errors may have left text unread; that
// text counts too, so that two such texts differing there are not equal,
// also past a NUL or Ctrl-Z byte that ended the text early. Flattened as
// GetSym is: often much of the text is read here, and the loop then makes
// no call per token.
[[gnu::flatten]] void TOp4Parser::FinishWholeTextChecksum() {
  if (ErrorCount > 0) {
    if (Stopped) {
      Stopped = false;
      Sym = StoppedSym;
    }
    if (!Failing() && !ModuleEnded && Sink) {
      if (Sym != tkEOF) Sink->ParseStopped(La.Line);
      else if (EndsTextEarly(La.Pos)) Sink->TextEndedEarly(La.Line, Buf[La.Pos]);
    }
    // Kept tokens are read back first; once they are gone and no trial is
    // open, none can come back, and the plain loop below does the rest.
    while (Sym != tkEOF && !Failing() && (LaMark.Index >= 0 || TrialDepth > 0)) GetSym();
    if (!Failing() && (Sym != tkEOF || EndsTextEarly(La.Pos))) {
      ForgetScannedTokens();  // tokens kept up to an early end: no rewind comes back to them
      SumRemainingTokens();
    }
  }
  if (Recording()) Sink->SetModuleCrc(static_cast<TTokenChecksum>(Hash));
}

// GetSym up to the end of the text where no token is kept and no trial is
// open: per token only the scan, its register and the checksum step; the
// counts are brought up to date once at the end. Directives act as GetSym
// lets them, their log cut after each token. A NUL or Ctrl-Z byte that
// ends the text early is taken as a token of its own, and the scan goes on
// after it.
void TOp4Parser::SumRemainingTokens() {
  const int32_t from = Pos;
  uint64_t hash = Hash;
  uint32_t crc = TokenCrc;
  uint64_t consumed = 0;
  const auto take = [&] {
    crc = LaRegister();  // of the byte itself for an early end
    hash = ChecksumStep(hash, crc);
    ++consumed;
  };
  const auto scan = [&] {
    const size_t logBegin = ScanLogSize();
    Get(Sym);
    CutScanLog(logBegin);
  };
  for (;;) {
    while (Sym != tkEOF) {
      take();
      scan();
    }
    if (!EndsTextEarly(La.Pos)) break;
    take();
    NextCh();  // past the byte, where the scanner stays at an end
    scan();
  }
  Hash = hash;
  TokenCount += consumed;
  TokenCrc = crc;
  ScannedBytes += int64_t{Pos} - from;
}

std::string_view TOp4Parser::TextSince(const TMark& mark) const {
  const int64_t length = int64_t{T.Pos} + T.Len - mark.Pos;  // past the end only for the end-of-text token
  return GetString(mark.Pos, static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)));
}
