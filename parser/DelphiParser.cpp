// The parser created for each parse: comments are skipped by the scanner,
// then examined for conditional-compilation directives.
#include "parser/DelphiParser.h"

#include <algorithm>

bool TDelphiParser::Comment() {
  // Only "{$" opens a directive. Any other comment, with none recorded
  // before it, would be recorded, found no directive and dropped again:
  // it is passed over at once.
  if (CommentCount() == 0 && !CommentFlag && !(Ch == '{' && CharAt(Pos + 1) == '$')) return PassComment();
  const bool complete = TOp4Scanner::Comment();
  if (CommentFlag) {
    TDirectiveAct act = ObeyDirective(*this, Defines);
    if (act.Kind != TDirectiveAct::None) {
      Acts.push_back(std::move(act));
      ScanLogLength = Acts.size();
    }
  }
  return complete;
}

// A token's stamp is the version of Defines that repeating its acts left
// behind, when repeating them on that version again would change nothing:
// they test nothing (so they only set symbols that are set so already), or
// they left the symbols as they found them (the tests then come out as
// they just did). Reading the token back costs nothing more while Defines
// shows that version.
bool TDelphiParser::ReplayScanLog(TScannedToken& token) {
  const uint64_t before = Defines.Version();
  if (token.LogStamp == before) return true;
  const TDirectiveAct* first = Acts.data() + token.LogBegin;
  const TDirectiveAct* last = Acts.data() + token.LogEnd;
  CountTrialWork(kActWork * (last - first));
  if (!ReplayDirectiveActs(first, last, Defines)) return false;
  const bool tests = std::any_of(first, last, [](const TDirectiveAct& act) { return act.Kind == TDirectiveAct::Test; });
  token.LogStamp = !tests || Defines.Version() == before ? Defines.Version() : 0;
  return true;
}

void TDelphiParser::TruncateScanLog(size_t size) {
  if (size < Acts.size()) Acts.resize(size);
  ScanLogLength = Acts.size();
}
