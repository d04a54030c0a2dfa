// The declaration parser: a recursive-descent parser over the Object Pascal
// scanner whose productions are its member functions. This header holds the
// runtime every production builds on (token consumption with the running
// token checksum, syntax errors, trial parsing, the recording helpers and the
// bounds on nesting and trial work) and declares every production; the
// productions are defined in the Grammar*.cpp files by area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/DeclarationSink.h"
#include "parser/Op4Scanner.h"
#include "parser/ParserErrors.h"
#include "parser/SymSets.h"
#include "parser/TokenChecksum.h"
#include "parser/TrialPoints.h"

// Every token that Expr and the productions below it may consume; keep it
// in step with them. A look-ahead over an expression's tokens stops at the
// first token outside it.
inline constexpr TSymSet kExprTokens =
    SymSets[ssExprStart] + SymSets[ssIdentLike] + kVisibilityWords + SymSets[ssRelOp] + SymSets[ssMulOp] +
    kAddOps + kStringWords +
    TSymSet{kwFile, kwNot, kwNil, tkInteger, tkReal, tkString, tkChar, tkLParen, tkRParen, tkLBrack, tkRBrack,
            tkComma, tkPeriod, tkDotDot, tkAt};

// The scanner's cursor: the fields that scanning a token leaves behind.
struct TScanCursor {
  char Ch = 0;
  int32_t Line = 0;
  int32_t LineStart = 0;
  int32_t Pos = 0;
  bool operator==(const TScanCursor&) const = default;
};

// Copies the cursor between the scanner and a kept state, either way round.
template <class TFrom, class TTo>
void CopyCursor(const TFrom& from, TTo& to) {
  to.Ch = from.Ch;
  to.Line = from.Line;
  to.LineStart = from.LineStart;
  to.Pos = from.Pos;
}

// One entry of the trial stack: everything a rewind must bring back.
struct TParserState : TScanCursor {
  size_t CommentBase = 0;  // the comment list as it was when the entry was pushed
  TTokenPos T;
  TTokenPos La;
  int32_t ErrorCount = 0;
  bool CommentFlag = false;
  int64_t ErrorAt = 0;
  int32_t Sym = 0;
  int32_t Alternative = 0;  // the alternative being tried, 1 when pushed
  int32_t Trial = 0;        // the trial point that pushed the entry
  uint64_t Hash = 0;
  uint64_t TokenCount = 0;
  uint32_t TokenCrc = 0;
  bool operator==(const TParserState&) const = default;
};

// A production with actions and its Plain twin, which parses the same
// tokens and records nothing, are one function taking this flag.
enum class TTwin : bool { Plain = false, Record = true };

// How a production is written:
// - Its rule stands in a comment above it. It looks at Sym, consumes with
//   GetSym (a token already seen) or Expect, tests first sets with
//   InSymSet(ssXxx, Sym), and calls SynError(erXxx) when no alternative fits.
// - A failed alternative inside a trial does not throw: Sym becomes
//   kSymStopped, which no set holds and no test matches, and GetSym does
//   nothing, so the productions return one after the other without
//   consuming; the trial point then rewinds. So never index a table by Sym
//   without a range check, and loop only while Sym is in a first set.
// - Undecidable choices go through TryAlternatives, TryRepetition and
//   TryOption with a number from TTrialPoint (TrialForToken for the ranges).
// - Actions run only when Recording(twin): take a Mark() before the first
//   token, then TextSince(mark), CrcSince(mark or a ChecksumPoint() taken
//   later), the start line mark.Line, the end line T.Line (or La.Line), and
//   names with TokenText() right after the identifier.
// - A production through which the grammar recurses starts with a TNesting.

class TOp4Parser : public TOp4Scanner {
 public:
  // Sym while a failed alternative unwinds to its trial point, and after the
  // parse was stopped: no set holds it and no production matches it, so
  // every production returns without consuming anything.
  static constexpr int32_t kSymStopped = -1;
  // Productions through which the grammar recurses (TNesting) that may be
  // active at once. Deeper text fails like a syntax error: inside a trial
  // the alternative fails, outside one the parse stops.
  static constexpr int32_t kMaxNesting = 256;
  // Tokens that trials may scan in one parse: this many per byte of text
  // plus the base. Beyond it the parse stops: nested trials re-parse their
  // text once per level, which grows exponentially with nesting.
  static constexpr int64_t kTrialTokensPerByte = 16;
  static constexpr int64_t kTrialTokensBase = 1'000'000;
  // Bytes that trials may scan in one parse, likewise: a token may stand
  // behind a long comment, so the tokens alone do not bound the work.
  static constexpr int64_t kTrialBytesPerByte = 64;
  static constexpr int64_t kTrialBytesBase = 16'000'000;

  int32_t Sym = 0;          // kind of La, or kSymStopped
  uint64_t Hash = 0;        // running token checksum of every token consumed (TokenChecksum.h)
  // Tokens consumed: what the checksum of a run between two running values
  // needs, and the distance from the last syntax error. Wide enough never
  // to wrap (trials bound the tokens of a parse), so that the count per
  // token is a plain increment.
  uint64_t TokenCount = 0;
  uint32_t TokenCrc = 0;    // CRC-32 register of the token consumed last
  // TokenCount at the last syntax error; -2 before the first, which is
  // always reported.
  int64_t ErrorAt = 0;
  // Tokens consumed since the last syntax error; only compared with 2.
  int64_t ErrDist() const { return static_cast<int64_t>(TokenCount) - ErrorAt; }
  std::vector<TParserState> TrialStack;
  int32_t TrialDepth = 0;     // open trials; nothing is recorded unless 0
  TDeclarationSink* Sink = nullptr;  // takes the declarations recognised; not owned

  int32_t Nesting = 0;        // active TNesting guards
  int64_t TrialTokens = 0;    // tokens scanned inside trials so far
  int64_t TrialBudget = 0;    // limit of TrialTokens for this parse
  int64_t ScannedBytes = 0;   // bytes the scanner passed over in this parse
  int64_t TrialBytes = 0;     // of those, inside trials, with the directive acts repeated
  int64_t TrialByteBudget = 0;  // limit of TrialBytes for this parse
  bool Stopped = false;       // the parse was stopped by a bound
  int32_t StoppedSym = 0;     // the real Sym while Stopped forces kSymStopped
  // The module's final "." was met where the grammar expects it, so what
  // follows it is no part of the module, even after syntax errors.
  bool ModuleEnded = false;

  // What scanning one token left behind: the token, and the scanner state
  // after it. Tokens scanned while the innermost open trial may rewind into
  // them (TRewind::ReadBack) are kept, so that text a rewind returns to is
  // read back from here instead of being scanned again.
  struct TScannedToken : TScanCursor {
    TTokenPos Token;
    int32_t Kind = 0;
    bool Quiet = false;  // scanning it left the comment list as it found it, empty
    bool HasRegister = false;
    uint32_t Register = 0;  // the token's checksum register, once computed
    size_t LogBegin = 0;    // its part of the scan log (ScanLogSize)
    size_t LogEnd = 0;
    uint64_t LogStamp = 0;  // the subclass's note on that part; 0 when scanned
  };
  // Where La stands in Scanned; each open trial keeps the one of its snapshot.
  struct TScanMark {
    int32_t Index = -1;       // La is Scanned[Index]; -1 when La is not kept
    uint32_t Generation = 0;  // which Scanned; a new one begins whenever it is dropped
  };
  // Beyond this many kept tokens (a trial over a long stretch of text) the
  // tokens are dropped and scanned again after a rewind, which keeps the
  // memory small.
  static constexpr size_t kMaxScannedTokens = 4096;
  // The kept tokens are Scanned[0, ScannedCount); the entries after them
  // are spare, filled again when tokens are kept, so that keeping one costs
  // no construction.
  std::vector<TScannedToken> Scanned;
  size_t ScannedCount = 0;
  TScanMark LaMark;
  std::vector<TScanMark> TrialMarks;  // beside TrialStack, one per open trial
  size_t ScanLogLength = 0;           // the size of the subclass's scan log (ScanLogSize)

  // Drops the kept tokens, which are scanned again after a rewind.
  void ForgetScannedTokens();

  // Scanning may also act on state that the trial snapshot does not hold:
  // the conditional symbols, which directives test and change. A subclass
  // logs those acts while Get runs; a kept token holds its part of the log
  // and is read back only when ReplayScanLog repeats that part on the state
  // as it now is, which is then what scanning the token again would do.
  // The subclass keeps ScanLogLength equal to its log's size, so that the
  // size is read on every token without a call; most tokens log nothing,
  // and CutScanLog calls TruncateScanLog only when there is something to cut.
  size_t ScanLogSize() const { return ScanLogLength; }
  void CutScanLog(size_t size) {
    if (size < ScanLogLength) TruncateScanLog(size);
  }
  virtual bool ReplayScanLog(TScannedToken& /*token*/) { return true; }
  virtual void TruncateScanLog(size_t /*size*/) {}
  // Counts work of scanning, or of standing in for it, against the trials'
  // byte budget when a trial is open.
  void CountTrialWork(int64_t bytes) {
    if (TrialDepth > 0) TrialBytes += bytes;
  }

  // Parses the whole text (a UTF-8 byte-order mark at its start is not
  // source text and is skipped). Syntax errors are only counted.
  void Parse(const char* buffer, int32_t length);
  // What Parse does before its top production: attaches the text, resets
  // the runtime and reads the first token.
  void Start(const char* buffer, int32_t length);

  // Consumes La, scans the next token and takes the consumed token's
  // register into Hash.
  void GetSym();
  void Expect(int32_t kind);
  void SynError(int32_t errNo);
  void Error(int32_t errNo, int32_t line, int32_t col, int32_t pos) override;
  // Inside a trial: fails the alternative being tried and returns true.
  bool FailIfTrying();
  bool Failing() const { return Sym == kSymStopped; }

  // Trial parsing: a snapshot stack of the whole scanner and parser state.
  // How a rewind comes back over the trial's tokens. ReadBack: they are
  // kept as they are scanned and read back. ScanAgain: they are scanned
  // again, which costs nothing while no rewind comes, so it suits a trial
  // over a long stretch that seldom fails (a table of constants).
  enum class TRewind { ReadBack, ScanAgain };
  bool TryBegin(int32_t trial, TRewind rewind = TRewind::ReadBack);  // false when the alternative failed instead
  void TryRestore();
  void TryEnd();
  // Closes the innermost trial keeping the state its alternative reached.
  void TryKeep();
  int32_t TryState() const;
  void SetTryState(int32_t alternative);
  void SaveStateTo(TParserState& s) const;

  // How the alternative that parsed cleanly in its trial is taken. Reparse:
  // rewound and parsed again for real, as its actions need (it records, or
  // it parses differently while tried). Keep: it records nothing and parses
  // the same tried or not, so parsing it again would consume the same
  // tokens to the same state; the trial's state is kept instead.
  enum class TWinner { Reparse, Keep };

  // Alternatives at a trial point: tries them in order from one snapshot
  // and takes the first that parsed cleanly, or else the last. The last is
  // taken whether it parses or not, so it is never tried: it is parsed for
  // real at once. Returns the number (from 1) of the alternative taken, or
  // 0 when nothing was parsed because the enclosing alternative failed.
  template <class... TAlternative>
  int32_t TryAlternatives(int32_t trial, TWinner winner, TAlternative&&... alternatives) {
    return TryAlternativesRewinding(trial, winner, TRewind::ReadBack, alternatives...);
  }
  template <class... TAlternative>
  int32_t TryAlternativesRewinding(int32_t trial, TWinner winner, TRewind rewind,
                                   TAlternative&&... alternatives);

  // A repetition at a trial point: while InFirst() holds, tries Body once
  // and takes it only when it parsed cleanly; otherwise stops with the text
  // as it was before that pass.
  template <class TInFirst, class TBody>
  void TryRepetition(int32_t trial, TWinner winner, TInFirst&& inFirst, TBody&& body,
                     TRewind rewind = TRewind::ReadBack);

  // An option at a trial point: Body is parsed when it parses cleanly and
  // skipped otherwise. True when it was parsed.
  template <class TBody>
  bool TryOption(int32_t trial, TWinner winner, TBody&& body) {
    return TryAlternatives(trial, winner, body, [] {}) == 1;
  }

  // Guards one level of recursion; see kMaxNesting.
  class TNesting {
   public:
    explicit TNesting(TOp4Parser& parser) : parser_(parser) {
      if (++parser_.Nesting > kMaxNesting) parser_.TooComplex();
    }
    ~TNesting() { --parser_.Nesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

   private:
    TOp4Parser& parser_;
  };

  // ---- Recording helpers --------------------------------------------------

  // Where a counted run of tokens starts: the running checksum then, and
  // the tokens consumed up to there.
  struct TChecksumPoint {
    uint64_t Hash;
    uint64_t Tokens;
  };
  TChecksumPoint ChecksumPoint() const { return {Hash, TokenCount}; }

  // Where a recorded run starts: taken before its first token is consumed.
  struct TMark {
    int32_t Pos;
    int32_t Line;
    TChecksumPoint Checksum;
  };
  TMark Mark() const { return {La.Pos, La.Line, ChecksumPoint()}; }

  // Whether actions run: a production with actions (not its Plain twin),
  // no trial open, and a model to fill.
  bool Recording(TTwin twin = TTwin::Record) const {
    return twin == TTwin::Record && TrialDepth == 0 && Sink != nullptr;
  }
  // The source from the mark to the end of the last consumed token, as
  // written (comments and line breaks included); empty when nothing was
  // consumed since. It views the parsed text, which outlives the parse.
  std::string_view TextSince(const TMark& mark) const;
  // The token checksum of the tokens consumed since Start.
  TTokenChecksum CrcSince(const TChecksumPoint& start) const {
    return ChecksumOfRun(start.Hash, start.Tokens, Hash, TokenCount);
  }
  TTokenChecksum CrcSince(const TMark& mark) const { return CrcSince(mark.Checksum); }
  // The text of the token consumed last, as written.
  std::string TokenText() const { return std::string(GetTokenText()); }
  // The number (error or trial point) that belongs to the twin.
  static constexpr int32_t ForTwin(TTwin twin, int32_t recorded, int32_t plain) {
    return twin == TTwin::Record ? recorded : plain;
  }

  // ---- Productions: modules and sections (GrammarModules.cpp) -------------
  void Goal();
  void UnitModule();
  void LibraryModule();
  void PackageModule();
  void ProgramModule();
  void ProgramBlock();
  void InterfaceSection();
  void ImplementationSection();
  void InitSection();
  void UsesClause();
  void RequiresClause();
  void ContainsClause();
  void ExportsClause();
  void ExportsEntry();
  void IdentList();
  void Ident();

  // ---- Declaration sections (GrammarDeclarations.cpp) ---------------------
  void InterfaceDecl();
  void ImplDeclSection(TTwin twin);  // the Plain twin is DeclSection
  void ConstSection(TTwin twin);
  void ConstDecl(TTwin twin);
  void ResStringSection();
  void ResStringDecl();
  void TypeSection(TTwin twin);
  void TypeDecl(TTwin twin);
  void VarSection(TTwin twin);
  void VarDecl(TTwin twin);
  void LabelSection();
  void LabelItem();

  // ---- Routines and directives (GrammarRoutines.cpp) ----------------------
  void InterfaceRoutine();
  void FunctionHeading(TTwin twin, std::string& name);
  void ProcedureHeading(TTwin twin, std::string& name);
  void ImplRoutineDecl(TTwin twin);
  void FunctionImpl(TTwin twin);
  void ProcedureImpl(TTwin twin);
  void ExternalClause();
  void FormalParams();
  void FormalParam();
  void ParamGroup();
  void ParamType();
  void ResultType();
  void Directive();
  void CallingConvention();
  void MethodDirective();
  void NearFarExportDirective();

  // ---- Blocks and skipped statements (GrammarBlocks.cpp) ------------------
  void Block();
  void CompoundBlock();
  void AsmBlock();
  void StatementList();
  void NestedBlock();
  void CaseBlock();
  void TryBlock();

  // ---- Class, object and interface types (GrammarClasses.cpp) ------------
  void ClassLikeType(TTwin twin, const std::string& name);
  void ClassTypeDecl(TTwin twin, const std::string& name);
  void ClassHeritage(TTwin twin, std::string& ancestors);
  void Visibility();
  void ClassMember(TTwin twin, TRecordedClass* cls, const std::string& visibility);
  void ClassFieldDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility);
  void MethodDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility);
  void MethodHeading(TTwin twin, std::string& name);
  void MethodFunctionHeading(TTwin twin, std::string& name);
  void MethodProcedureHeading(TTwin twin, std::string& name);
  void ConstructorHeading(TTwin twin, std::string& name);
  void DestructorHeading(TTwin twin, std::string& name);
  void MethodResolution();
  void PropertyDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility);
  void PropertyInterface();
  void PropertyParams();
  void PropertySpecifiers();
  void InterfaceTypeDecl(TTwin twin, const std::string& name);
  void ObjectTypeDecl(TTwin twin, const std::string& name);
  void ObjectHeritage(TTwin twin, std::string& ancestors);
  void ObjectMethodDecl(TTwin twin, TRecordedClass* cls, const std::string& visibility);
  void ObjectMethodHeading(TTwin twin, std::string& name);

  // ---- Types and typed constants (GrammarTypes.cpp) -----------------------
  void Type();
  void SimpleType();
  void OrdinalType();
  void SubrangeType();
  void EnumeratedType();
  void TypeId();
  void QualTypeId();
  void StringType();
  void PointerType();
  void ClassRefType();
  void ProcedureType();
  void ProcTypeFunctionHeading();
  void ProcTypeProcedureHeading();
  void StructType();
  void ArrayType();
  void IndexType();
  void SetType();
  void FileType();
  void RecordType();
  void RecordFieldList();
  void RecordFieldDecl();
  void VariantSection();
  void RecordVariant();
  void TypedConst();
  void ArrayConst();
  void RecordConst();
  void RecordFieldConst();

  // ---- Expressions and captured texts (GrammarExpressions.cpp) ------------
  void Expr();
  void SimpleExpr();
  void Term();
  void Factor();
  void Number();
  void StringLiteral();
  void Designator();
  void SetConstructor();
  void SetElement();
  void QualId();
  void RelOp();
  void AddOp();
  void MulOp();
  void QualIdText(std::string& text, bool& qualified);
  void IdentListText(std::string& text);
  void IdentListArray(TStrA& names);

 private:
  template <class TBody>
  bool ParsesCleanly(TBody&& body);
  void TooComplex();
  void StopParse();
  void KeepStopped();
  void RestoreTop();
  bool RewindMayReadBack() const;
  [[gnu::noinline]] void GetKeptSym();
  void TakeToken(uint32_t tokenRegister);
  void CountTrialToken();
  bool ReadScannedToken();
  void ScanToken();
  size_t ScanCounted();
  void KeepScannedToken(bool quiet, size_t logBegin);
  TScannedToken& AppendScannedToken() {
    if (ScannedCount == Scanned.size()) [[unlikely]] Scanned.emplace_back();
    return Scanned[ScannedCount++];
  }
  void StoreScannerState(TScannedToken& s, bool quiet, size_t logBegin) const;
  uint32_t LaRegister() const;
  uint32_t KeptLaRegister();
  void ModuleHeading(int32_t keyword);
  void ModuleEnd();
  void StatementPart(TStatementPart part);
  void FinishWholeTextChecksum();
  void SumRemainingTokens();
};

template <class TBody>
bool TOp4Parser::ParsesCleanly(TBody&& body) {
  try {
    body();
  } catch (...) {
    return false;  // any exception fails the alternative, like a syntax error
  }
  return !Failing();
}

template <class... TAlternative>
int32_t TOp4Parser::TryAlternativesRewinding(int32_t trial, TWinner winner, TRewind rewind,
                                             TAlternative&&... alternatives) {
  constexpr int32_t count = sizeof...(TAlternative);
  const auto parse = [&](int32_t number) {
    int32_t i = 0;
    ((++i == number ? void(alternatives()) : void()), ...);
  };
  if (!TryBegin(trial, rewind)) return 0;
  int32_t chosen = count;
  while (TryState() < count) {
    const int32_t number = TryState();
    if (ParsesCleanly([&] { parse(number); })) {
      chosen = number;
      break;
    }
    TryRestore();
    SetTryState(number + 1);
  }
  if (chosen < count && winner == TWinner::Keep) {
    TryKeep();
    return chosen;
  }
  TryEnd();
  if (Failing()) return 0;
  parse(chosen);
  return chosen;
}

template <class TInFirst, class TBody>
void TOp4Parser::TryRepetition(int32_t trial, TWinner winner, TInFirst&& inFirst, TBody&& body,
                               TRewind rewind) {
  while (!Failing() && inFirst()) {
    if (!TryBegin(trial, rewind)) return;
    const bool clean = ParsesCleanly(body);
    if (clean && winner == TWinner::Keep) {
      TryKeep();
      continue;
    }
    TryEnd();
    if (!clean || Failing()) return;
    body();
  }
}
