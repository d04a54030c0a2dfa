// Trial parsing: the snapshot stack behind the alternatives, repetitions and
// options that one look-ahead token cannot decide.
#include "parser/Op4Parser.h"

// Fills the entry in place: a copy assembled elsewhere would be stored and
// loaded again in pieces of other widths, which stalls.
void TOp4Parser::SaveStateTo(TParserState& s) const {
  CopyCursor(*this, s);
  s.CommentBase = CommentBase;
  s.T = T;
  s.La = La;
  s.ErrorCount = ErrorCount;
  s.CommentFlag = CommentFlag;
  s.ErrorAt = ErrorAt;
  s.Sym = Sym;
  s.Hash = Hash;
  s.TokenCount = TokenCount;
  s.TokenCrc = TokenCrc;
}

bool TOp4Parser::TryBegin(int32_t trial, TRewind rewind) {
  if (Failing()) return false;
  // The same trial point at the same token is already being tried: going
  // on would recurse without end, so the enclosing alternative fails. The
  // entries stand in text order, so only those at this token are looked at.
  for (auto open = TrialStack.rbegin(); open != TrialStack.rend() && open->T.Pos >= T.Pos; ++open)
    if (open->Trial == trial && open->T.Pos == T.Pos) {
      FailIfTrying();
      return false;
    }
  if (rewind == TRewind::ScanAgain) {
    // Tokens stay kept only for an enclosing trial that reads them back.
    if (LaMark.Index >= 0 && (TrialMarks.empty() || !RewindMayReadBack())) ForgetScannedTokens();
  } else if (LaMark.Index < 0) {  // keep the tokens from here on, La first
    ForgetScannedTokens();
    StoreScannerState(AppendScannedToken(), false, ScanLogSize());
    LaMark.Index = 0;
  }
  TrialMarks.push_back(LaMark);
  TParserState& entry = TrialStack.emplace_back();
  SaveStateTo(entry);
  entry.Alternative = 1;
  entry.Trial = trial;
  ++TrialDepth;
  CommentBase = Comments.size();  // the entry keeps the list; the trial starts an empty one
  return true;
}

void TOp4Parser::RestoreTop() {
  const TParserState& s = TrialStack.back();
  CopyCursor(s, *this);
  T = s.T;
  La = s.La;
  ErrorCount = s.ErrorCount;
  CommentFlag = s.CommentFlag;
  ErrorAt = s.ErrorAt;
  Sym = s.Sym;
  Hash = s.Hash;
  TokenCount = s.TokenCount;
  TokenCrc = s.TokenCrc;
  // Frees the comments met since the list was detached; most trials met none.
  if (Comments.size() > CommentBase) Comments.resize(CommentBase);
  const TScanMark& mark = TrialMarks.back();
  LaMark.Index = mark.Generation == LaMark.Generation ? mark.Index : -1;
}

void TOp4Parser::TryRestore() {
  if (TrialDepth <= 0) return;
  RestoreTop();
  KeepStopped();
}

void TOp4Parser::TryEnd() {
  if (TrialDepth <= 0) return;
  RestoreTop();
  CommentBase = TrialStack.back().CommentBase;
  TrialStack.pop_back();
  TrialMarks.pop_back();
  --TrialDepth;
  KeepStopped();
}

// The comments met during the trial stay, after those of the list it kept,
// as a parse for real would have met them again.
void TOp4Parser::TryKeep() {
  if (TrialDepth <= 0) return;
  CommentBase = TrialStack.back().CommentBase;
  TrialStack.pop_back();
  TrialMarks.pop_back();
  --TrialDepth;
}

int32_t TOp4Parser::TryState() const {
  return TrialDepth > 0 ? TrialStack.back().Alternative : 0;
}

void TOp4Parser::SetTryState(int32_t alternative) {
  if (TrialDepth > 0) TrialStack.back().Alternative = alternative;
}
