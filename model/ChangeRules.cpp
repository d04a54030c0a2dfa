// The change rules: when a declaration, a variable's value, a routine's body,
// a class's heritage or an initialization part counts as changed, and when the
// text changed where no declaration shows it.
#include "model/ChangeRules.h"

#include "base/AsciiCase.h"

bool DeclarationChanged(const TidName& oldRec, const TidName& newRec) { return oldRec.Crc != newRec.Crc; }

TVarChange VarChange(const TidVar& oldVar, const TidVar& newVar) {
  if (oldVar.Crc != newVar.Crc) return TVarChange::vcDefinition;
  if (oldVar.ValueCrc != newVar.ValueCrc) return TVarChange::vcValue;
  return TVarChange::vcNone;
}

namespace {

TTokenChecksum BodyCrc(const TidProc& proc) { return proc.Impl ? proc.Impl->Crc : 0; }

TChange BodyChange(const TidProc& oldProc, const TidProc& newProc) {
  if (oldProc.Impl && newProc.Impl)
    return oldProc.Impl->Crc != newProc.Impl->Crc ? TChange::chChanged : TChange::chNone;
  if (oldProc.Impl) return TChange::chDeleted;
  if (newProc.Impl) return TChange::chAdded;
  return TChange::chNone;
}

}  // namespace

TRoutineChange RoutineChange(const TidProc& oldProc, const TidProc& newProc) {
  return {oldProc.Crc != newProc.Crc, BodyChange(oldProc, newProc), BodyCrc(oldProc) != BodyCrc(newProc)};
}

bool HeritageChanged(const TidClass& oldClass, const TidClass& newClass) {
  return !ascii::Equal(oldClass.Ancestors, newClass.Ancestors);
}

TChange PartChange(const TidName& oldPart, const TidName& newPart) {
  if (oldPart.Crc == newPart.Crc) return TChange::chNone;
  if (oldPart.Crc == 0) return TChange::chAdded;
  if (newPart.Crc == 0) return TChange::chDeleted;
  return TChange::chChanged;
}

bool UnknownSourceChange(const TPasSrc& oldSrc, const TPasSrc& newSrc, bool anythingElseFound) {
  return !anythingElseFound && oldSrc.Crc != newSrc.Crc;
}
