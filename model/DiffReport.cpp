// Report lines: every list is compared in three passes (deleted, changed,
// added), each in name order; a pair counts as changed only by checksum.
#include "model/DiffReport.h"

#include <iterator>

namespace {

// The three passes over two sorted lists, made in one walk: deleted records
// are reported as they are met, pairs and added records once it ends. A
// pair shows the old record's name.
template <class T, class TDeleted, class TChanged, class TAdded>
void ThreePasses(const TAid<T>& oldList, const TAid<T>& newList, TDeleted deleted,
                 TChanged changed, TAdded added) {
  std::vector<std::pair<const T*, const T*>> pairs;
  std::vector<const T*> addedRecs;
  MergeIds(
      oldList, newList, [&](const T& o) { deleted(o); },
      [&](const T& o, const T& n) { pairs.emplace_back(&o, &n); },
      [&](const T& n) { addedRecs.push_back(&n); });
  for (const auto& [o, n] : pairs) changed(*o, *n);
  for (const T* rec : addedRecs) added(*rec);
}

int32_t ImplCrc(const TidProc& proc) { return proc.Impl ? proc.Impl->Crc : 0; }

// Routines and methods share their rules; only the line prefixes differ.
void CompareProcs(const TAid<TidProc>& oldList, const TAid<TidProc>& newList,
                  const std::string& deletedPrefix, const std::string& changedPrefix,
                  const std::string& addedPrefix, TReportLines& out) {
  ThreePasses<TidProc>(
      oldList, newList, [&](const TidProc& p) { out.push_back(deletedPrefix + p.Text); },
      [&](const TidProc& o, const TidProc& n) {
        const bool heading = o.Crc != n.Crc;
        const bool body = ImplCrc(o) != ImplCrc(n);
        if (heading && body) out.push_back(changedPrefix + o.Name + " - change");
        else if (heading) out.push_back(changedPrefix + o.Name + " - change definition");
        else if (body) out.push_back(changedPrefix + o.Name + " - change implementation");
      },
      [&](const TidProc& p) { out.push_back(addedPrefix + p.Text); });
}

// Variables and constants differ only in the words of a changed value.
void CompareVarList(const TAid<TidVar>& oldList, const TAid<TidVar>& newList,
                    const std::string& valueChange, TReportLines& out) {
  ThreePasses<TidVar>(
      oldList, newList, [&](const TidVar& v) { out.push_back("- " + v.Name + ": " + v.Text); },
      [&](const TidVar& o, const TidVar& n) {
        if (o.Crc != n.Crc) {
          out.push_back("* " + o.Name);
          out.push_back("  - :" + o.Text);
          out.push_back("  + :" + n.Text);
        } else if (o.ValueCrc != n.ValueCrc) {
          out.push_back("* " + o.Name + valueChange);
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
  ThreePasses<TidType>(
      oldList, newList, [&](const TidType& t) { out.push_back("- " + t.Name + " = " + t.Text); },
      [&](const TidType& o, const TidType& n) {
        if (o.Crc == n.Crc) return;
        out.push_back("* " + o.Name);
        out.push_back("  - " + o.Text);
        out.push_back("  + " + n.Text);
      },
      [&](const TidType& t) { out.push_back("+ " + t.Name + " = " + t.Text); });
}

void CompareFields(const TAid<TidField>& oldList, const TAid<TidField>& newList,
                   TReportLines& out) {
  ThreePasses<TidField>(
      oldList, newList,
      [&](const TidField& f) { out.push_back("  -F " + f.Name + ": " + f.Text + ";"); },
      [&](const TidField& o, const TidField& n) {
        if (o.Crc == n.Crc) return;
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
  ThreePasses<TidProp>(
      oldList, newList, [&](const TidProp& p) { out.push_back("  -P " + p.Text + ";"); },
      [&](const TidProp& o, const TidProp& n) {
        if (o.Crc == n.Crc) return;
        out.push_back("  *P " + o.Name);
        out.push_back("    - " + o.Text + ";");
        out.push_back("    + " + n.Text + ";");
      },
      [&](const TidProp& p) { out.push_back("  +P " + p.Text + ";"); });
}

void CompareClasses(const TAid<TidClass>& oldList, const TAid<TidClass>& newList,
                    TReportLines& out) {
  ThreePasses<TidClass>(
      oldList, newList, [&](const TidClass& c) { out.push_back(ClassLine("- ", c)); },
      [&](const TidClass& o, const TidClass& n) {
        TReportLines members;
        CompareFields(o.Fields, n.Fields, members);
        CompareMethods(o.Methods, n.Methods, members);
        CompareProperties(o.Properties, n.Properties, members);
        const bool heritageChanged = !ascii::Equal(o.Ancestors, n.Ancestors);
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

  const bool initChanged = oldSrc.Initialization.Crc != newSrc.Initialization.Crc;
  const bool finalChanged = oldSrc.Finalization.Crc != newSrc.Finalization.Crc;
  if (initChanged || finalChanged) {
    report.push_back(">>> Other");
    if (initChanged) report.push_back("* initialization change");
    if (finalChanged) report.push_back("* finalization change");
  }
  if (report.empty() && oldSrc.Crc != newSrc.Crc) report.push_back("* source change (unknown)");
}
