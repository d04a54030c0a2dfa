// Report lines: every list is compared in the three passes of
// model/ChangeRules.h, whose rules decide what changed; this file only words
// it.
#include "model/DiffReport.h"

#include <utility>

#include "model/ChangeRules.h"

namespace {

// Passes lines on, after Heading before the first of them: a heading stands
// only above lines.
class THeaded final : public TReportSink {
 public:
  // The target sink is held by reference and must outlive this object; the heading is stored by
  // value, so a temporary such as "* " + name may be passed.
  THeaded(TReportSink& out, std::string heading) : out_(out), heading_(std::move(heading)) {}
  void Add(std::initializer_list<std::string_view> pieces) override {
    // The heading is written only on the first Add, so a THeaded that never gets a line writes
    // nothing at all. An unchanged section or class therefore leaves no heading behind.
    if (!said_) out_.Add({heading_});
    said_ = true;
    out_.Add(pieces);
  }
  // True once any line, and with it the heading, has been passed on.
  bool Said() const { return said_; }

 private:
  TReportSink& out_;
  const std::string heading_;
  bool said_ = false;
};

// Routines and methods share their rules; only the line prefixes differ.
void CompareProcs(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, std::string_view deletedPrefix,
                  std::string_view changedPrefix, std::string_view addedPrefix, TReportSink& out) {
  ComparePasses(
      oldList, newList, [&](const TidProc& p) { out.Add({deletedPrefix, p.Text}); },
      [&](const TidProc& o, const TidProc& n) {
        // RoutineChange sets the two flags. When both are set, one "change" line replaces the two
        // narrower ones, e.g. routine Foo gives "* Foo - change". When neither is set, nothing is
        // written.
        const TRoutineChange change = RoutineChange(o, n);
        const bool body = change.BodyChecksumDiffers;
        if (change.Heading && body) out.Add({changedPrefix, o.Name, " - change"});
        else if (change.Heading) out.Add({changedPrefix, o.Name, " - change definition"});
        else if (body) out.Add({changedPrefix, o.Name, " - change implementation"});
      },
      [&](const TidProc& p) { out.Add({addedPrefix, p.Text}); });
}

// Variables and constants differ only in the words of a changed value.
void CompareVarList(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, std::string_view valueChange,
                    TReportSink& out) {
  ComparePasses(
      oldList, newList, [&](const TidVar& v) { out.Add({"- ", v.Name, ": ", v.Text}); },
      [&](const TidVar& o, const TidVar& n) {
        // A definition change writes three lines: the name, then the old and new type texts. A
        // value change writes one line, with the suffix chosen by the caller. No change writes
        // nothing.
        switch (VarChange(o, n)) {
          case TVarChange::vcDefinition:
            out.Add({"* ", o.Name});
            out.Add({"  - :", o.Text});
            out.Add({"  + :", n.Text});
            break;
          case TVarChange::vcValue: out.Add({"* ", o.Name, valueChange}); break;
          case TVarChange::vcNone: break;
        }
      },
      [&](const TidVar& v) { out.Add({"+ ", v.Name, ": ", v.Text}); });
}

// The ancestors appear in parentheses only when the heritage text is non-empty, e.g. "+ class
// TFoo(TBase)" against "+ class TFoo".
void ClassLine(std::string_view sign, const TidClass& c, TReportSink& out) {
  if (c.Ancestors.empty()) out.Add({sign, c.Kind, " ", c.Name});
  else out.Add({sign, c.Kind, " ", c.Name, "(", c.Ancestors, ")"});
}

// The section routines, each adding its lines without a heading.
void CompareTypes(const TAid<TidType>& oldList, const TAid<TidType>& newList, TReportSink& out);
// These declarations let ReportSections name the section routines whose bodies come after
// TReportLinesSink::Add.
void CompareClasses(const TAid<TidClass>& oldList, const TAid<TidClass>& newList, TReportSink& out);
void CompareFields(const TAid<TidField>& oldList, const TAid<TidField>& newList, TReportSink& out);
void CompareMethods(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportSink& out);
void CompareProperties(const TAid<TidProp>& oldList, const TAid<TidProp>& newList, TReportSink& out);
void CompareRoutines(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportSink& out);
void CompareVars(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportSink& out);
void CompareConsts(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportSink& out);

// The sections of the report; Said tells whether a line was reported before.
void ReportSections(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportSink& out, bool said) {
  // Each section wraps out in its own THeaded, so its heading appears only above reported lines.
  // said gathers whether anything at all was reported, and UnknownSourceChange needs that below.
  const auto section = [&](const char* heading, auto compare) {
    THeaded headed(out, heading);
    compare(headed);
    said = said || headed.Said();
  };
  // The order of these calls is the order of the sections in the report.
  section(">>> Type", [&](TReportSink& s) { CompareTypes(oldSrc.Types, newSrc.Types, s); });
  section(">>> Class/Interface", [&](TReportSink& s) { CompareClasses(oldSrc.Classes, newSrc.Classes, s); });
  section(">>> Procedure/Function", [&](TReportSink& s) { CompareRoutines(oldSrc.Routines, newSrc.Routines, s); });
  section(">>> Variable", [&](TReportSink& s) { CompareVars(oldSrc.Vars, newSrc.Vars, s); });
  section(">>> Constant", [&](TReportSink& s) { CompareConsts(oldSrc.Consts, newSrc.Consts, s); });

  // Initialization and finalization are single records judged by PartChange. The "Other" heading
  // is written directly because this branch always writes at least one line after it.
  const bool initChanged = PartChange(oldSrc.Initialization, newSrc.Initialization) != TChange::chNone;
  const bool finalChanged = PartChange(oldSrc.Finalization, newSrc.Finalization) != TChange::chNone;
  if (initChanged || finalChanged) {
    out.Add({">>> Other"});
    if (initChanged) out.Add({"* initialization change"});
    if (finalChanged) out.Add({"* finalization change"});
    said = true;
  }
  // UnknownSourceChange is handed whether any line was reported, counting the sections above and
  // the lines the caller's report already held.
  if (UnknownSourceChange(oldSrc, newSrc, said)) out.Add({"* source change (unknown)"});
}

}  // namespace

void TReportLinesSink::Add(std::initializer_list<std::string_view> pieces) {
  // The pieces' sizes are summed first so the line reserves its storage once before they are
  // appended. For example, "* ", "Foo" and " - change" reserve 2 + 3 + 9 = 14 bytes.
  std::string& line = lines_.emplace_back();
  size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  line.reserve(size);
  for (const std::string_view piece : pieces) line += piece;
}

namespace {

void CompareTypes(const TAid<TidType>& oldList, const TAid<TidType>& newList, TReportSink& out) {
  ComparePasses(
      oldList, newList, [&](const TidType& t) { out.Add({"- ", t.Name, " = ", t.Text}); },
      [&](const TidType& o, const TidType& n) {
        // DeclarationChanged decides. A changed type writes its name, then its old and new texts,
        // each indented two spaces.
        if (!DeclarationChanged(o, n)) return;
        out.Add({"* ", o.Name});
        out.Add({"  - ", o.Text});
        out.Add({"  + ", n.Text});
      },
      [&](const TidType& t) { out.Add({"+ ", t.Name, " = ", t.Text}); });
}

void CompareFields(const TAid<TidField>& oldList, const TAid<TidField>& newList, TReportSink& out) {
  // Field lines are indented two spaces and marked F because they stand under a class's heading;
  // their old and new texts are indented four.
  ComparePasses(
      oldList, newList, [&](const TidField& f) { out.Add({"  -F ", f.Name, ": ", f.Text, ";"}); },
      [&](const TidField& o, const TidField& n) {
        if (!DeclarationChanged(o, n)) return;
        out.Add({"  *F ", o.Name});
        out.Add({"    - :", o.Text, ";"});
        out.Add({"    + :", n.Text, ";"});
      },
      [&](const TidField& f) { out.Add({"  +F ", f.Name, ": ", f.Text, ";"}); });
}

void CompareMethods(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportSink& out) {
  CompareProcs(oldList, newList, "  -M ", "  *M ", "  +M ", out);
}

void CompareProperties(const TAid<TidProp>& oldList, const TAid<TidProp>& newList, TReportSink& out) {
  // Deleted and added properties are shown by their full text with a semicolon, not by name.
  ComparePasses(
      oldList, newList, [&](const TidProp& p) { out.Add({"  -P ", p.Text, ";"}); },
      [&](const TidProp& o, const TidProp& n) {
        if (!DeclarationChanged(o, n)) return;
        out.Add({"  *P ", o.Name});
        out.Add({"    - ", o.Text, ";"});
        out.Add({"    + ", n.Text, ";"});
      },
      [&](const TidProp& p) { out.Add({"  +P ", p.Text, ";"}); });
}

void CompareClasses(const TAid<TidClass>& oldList, const TAid<TidClass>& newList, TReportSink& out) {
  // Each class found in both lists gets its own THeaded. Heritage, fields, methods and properties
  // are compared in that order beneath it.
  ComparePasses(
      oldList, newList, [&](const TidClass& c) { ClassLine("- ", c, out); },
      [&](const TidClass& o, const TidClass& n) {
        // The class is named above its changes, or above a changed heritage
        // alone.
        THeaded members(out, "* " + o.Name);
        // An example line is "  *I (TBase) -> (TOther)", giving the old ancestors, then the new.
        if (HeritageChanged(o, n)) members.Add({"  *I (", o.Ancestors, ") -> (", n.Ancestors, ")"});
        CompareFields(o.Fields, n.Fields, members);
        CompareMethods(o.Methods, n.Methods, members);
        CompareProperties(o.Properties, n.Properties, members);
      },
      [&](const TidClass& c) { ClassLine("+ ", c, out); });
}

void CompareRoutines(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportSink& out) {
  CompareProcs(oldList, newList, "- ", "* ", "+ ", out);
}

void CompareVars(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportSink& out) {
  CompareVarList(oldList, newList, " - change init value", out);
}

void CompareConsts(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportSink& out) {
  CompareVarList(oldList, newList, " - change value", out);
}

}  // namespace

void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportLines& report) {
  // Lines already in the report count as reported before, which UnknownSourceChange is told
  // through said. The sink appends the new lines after them.
  const bool said = !report.empty();
  TReportLinesSink out(report);
  ReportSections(oldSrc, newSrc, out, said);
}

void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportSink& out) {
  // said starts false, so anything the sink received earlier has no effect on UnknownSourceChange.
  ReportSections(oldSrc, newSrc, out, false);
}
