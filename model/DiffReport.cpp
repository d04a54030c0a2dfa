// Report lines: every list is compared in the three passes of
// model/ChangeRules.h, whose rules decide what changed; this file only words
// it.
#include "model/DiffReport.h"

#include <iterator>

#include "model/ChangeRules.h"

namespace {

// Routines and methods share their rules; only the line prefixes differ.
void CompareProcs(const TAid<TidProc>& oldList, const TAid<TidProc>& newList,
                  const std::string& deletedPrefix, const std::string& changedPrefix,
                  const std::string& addedPrefix, TReportLines& out) {
  ComparePasses(
      oldList, newList, [&](const TidProc& p) { out.push_back(deletedPrefix + p.Text); },
      [&](const TidProc& o, const TidProc& n) {
        const TRoutineChange change = RoutineChange(o, n);
        const bool body = change.BodyChecksumDiffers;
        if (change.Heading && body) out.push_back(changedPrefix + o.Name + " - change");
        else if (change.Heading) out.push_back(changedPrefix + o.Name + " - change definition");
        else if (body) out.push_back(changedPrefix + o.Name + " - change implementation");
      },
      [&](const TidProc& p) { out.push_back(addedPrefix + p.Text); });
}

// Variables and constants differ only in the words of a changed value.
void CompareVarList(const TAid<TidVar>& oldList, const TAid<TidVar>& newList,
                    const std::string& valueChange, TReportLines& out) {
  ComparePasses(
      oldList, newList, [&](const TidVar& v) { out.push_back("- " + v.Name + ": " + v.Text); },
      [&](const TidVar& o, const TidVar& n) {
        switch (VarChange(o, n)) {
          case TVarChange::vcDefinition:
            out.push_back("* " + o.Name);
            out.push_back("  - :" + o.Text);
            out.push_back("  + :" + n.Text);
            break;
          case TVarChange::vcValue: out.push_back("* " + o.Name + valueChange); break;
          case TVarChange::vcNone: break;
        }
      },
      [&](const TidVar& v) { out.push_back("+ " + v.Name + ": " + v.Text); });
}

std::string ClassLine(const char* sign, const TidClass& c) {
  return sign + c.Kind + " " + c.Name + FormatAncestors(c.Ancestors);
}

}  // namespace

std::string FormatAncestors(const std::string& ancestors) {
  return ancestors.empty() ? "" : "(" + ancestors + ")";
}

void CompareTypes(const TAid<TidType>& oldList, const TAid<TidType>& newList, TReportLines& out) {
  ComparePasses(
      oldList, newList, [&](const TidType& t) { out.push_back("- " + t.Name + " = " + t.Text); },
      [&](const TidType& o, const TidType& n) {
        if (!DeclarationChanged(o, n)) return;
        out.push_back("* " + o.Name);
        out.push_back("  - " + o.Text);
        out.push_back("  + " + n.Text);
      },
      [&](const TidType& t) { out.push_back("+ " + t.Name + " = " + t.Text); });
}

void CompareFields(const TAid<TidField>& oldList, const TAid<TidField>& newList,
                   TReportLines& out) {
  ComparePasses(
      oldList, newList,
      [&](const TidField& f) { out.push_back("  -F " + f.Name + ": " + f.Text + ";"); },
      [&](const TidField& o, const TidField& n) {
        if (!DeclarationChanged(o, n)) return;
        out.push_back("  *F " + o.Name);
        out.push_back("    - :" + o.Text + ";");
        out.push_back("    + :" + n.Text + ";");
      },
      [&](const TidField& f) { out.push_back("  +F " + f.Name + ": " + f.Text + ";"); });
}

void CompareMethods(const TAid<TidProc>& oldList, const TAid<TidProc>& newList,
                    TReportLines& out) {
  CompareProcs(oldList, newList, "  -M ", "  *M ", "  +M ", out);
}

void CompareProperties(const TAid<TidProp>& oldList, const TAid<TidProp>& newList,
                       TReportLines& out) {
  ComparePasses(
      oldList, newList, [&](const TidProp& p) { out.push_back("  -P " + p.Text + ";"); },
      [&](const TidProp& o, const TidProp& n) {
        if (!DeclarationChanged(o, n)) return;
        out.push_back("  *P " + o.Name);
        out.push_back("    - " + o.Text + ";");
        out.push_back("    + " + n.Text + ";");
      },
      [&](const TidProp& p) { out.push_back("  +P " + p.Text + ";"); });
}

void CompareClasses(const TAid<TidClass>& oldList, const TAid<TidClass>& newList,
                    TReportLines& out) {
  ComparePasses(
      oldList, newList, [&](const TidClass& c) { out.push_back(ClassLine("- ", c)); },
      [&](const TidClass& o, const TidClass& n) {
        TReportLines members;
        CompareFields(o.Fields, n.Fields, members);
        CompareMethods(o.Methods, n.Methods, members);
        CompareProperties(o.Properties, n.Properties, members);
        const bool heritageChanged = HeritageChanged(o, n);
        if (members.empty() && !heritageChanged) return;
        out.push_back("* " + o.Name);
        if (heritageChanged) out.push_back("  *I (" + o.Ancestors + ") -> (" + n.Ancestors + ")");
        out.insert(out.end(), std::make_move_iterator(members.begin()),
                   std::make_move_iterator(members.end()));
      },
      [&](const TidClass& c) { out.push_back(ClassLine("+ ", c)); });
}

void CompareRoutines(const TAid<TidProc>& oldList, const TAid<TidProc>& newList,
                     TReportLines& out) {
  CompareProcs(oldList, newList, "- ", "* ", "+ ", out);
}

void CompareVars(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportLines& out) {
  CompareVarList(oldList, newList, " - change init value", out);
}

void CompareConsts(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportLines& out) {
  CompareVarList(oldList, newList, " - change value", out);
}

void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportLines& report) {
  auto section = [&report](const char* heading, auto compare) {
    TReportLines lines;
    compare(lines);
    if (lines.empty()) return;
    report.push_back(heading);
    report.insert(report.end(), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
  };
  section(">>> Type", [&](TReportLines& l) { CompareTypes(oldSrc.Types, newSrc.Types, l); });
  section(">>> Class/Interface",
          [&](TReportLines& l) { CompareClasses(oldSrc.Classes, newSrc.Classes, l); });
  section(">>> Procedure/Function",
          [&](TReportLines& l) { CompareRoutines(oldSrc.Routines, newSrc.Routines, l); });
  section(">>> Variable", [&](TReportLines& l) { CompareVars(oldSrc.Vars, newSrc.Vars, l); });
  section(">>> Constant", [&](TReportLines& l) { CompareConsts(oldSrc.Consts, newSrc.Consts, l); });

  const bool initChanged = PartChange(oldSrc.Initialization, newSrc.Initialization) != TChange::chNone;
  const bool finalChanged = PartChange(oldSrc.Finalization, newSrc.Finalization) != TChange::chNone;
  if (initChanged || finalChanged) {
    report.push_back(">>> Other");
    if (initChanged) report.push_back("* initialization change");
    if (finalChanged) report.push_back("* finalization change");
  }
  if (UnknownSourceChange(oldSrc, newSrc, !report.empty())) report.push_back("* source change (unknown)");
}
