// The difference tree read as a report's entry lines and set beside the
// report's own.
#include "tests/tools/TreeReportAgreement.h"

#include <algorithm>
#include <string_view>

#include "model/ChangeRules.h"
#include "model/DiffReport.h"

namespace {

using Lines = std::vector<std::string>;
using enum TDiffKind;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string Sign(TDiffKind kind) { return kind == dkDeleted ? "-" : kind == dkAdded ? "+" : "*"; }

// A class's ancestors as the report writes them after its name: "(" +
// Ancestors + ")", or nothing when there are none.
std::string FormatAncestors(const std::string& ancestors) {
  return ancestors.empty() ? "" : "(" + ancestors + ")";
}

// The record a node stands for: the old one, or the new one of an added node.
const TidName& RecordOf(const TQuarnelItem& node) { return node.OldId ? *node.OldId : *node.NewId; }

template <class T>
const T& As(const TidName& record) {
  return dynamic_cast<const T&>(record);
}

// Reads the tree as a report's entry lines.
class TTreeReader {
 public:
  explicit TTreeReader(Lines& listed) : listed_(listed) {}

  Lines Read(const TQuarnel& tree) {
    Lines out, other;
    for (int i = 0; i < tree.Items.Count(); ++i) {
      const TQuarnelItem& node = *tree.Items.GetItem(i);
      if (node.Kind == dkGroup) {
        const Lines lines = Group(node, "");
        if (lines.empty()) continue;
        out.push_back(">>> " + node.Caption);
        out.insert(out.end(), lines.begin(), lines.end());
      } else if (node.Caption == "Initialization" || node.Caption == "Finalization") {
        // The report says only that the part changed.
        if (node.Kind != dkChanged)
          listed_.push_back(node.Caption + (node.Kind == dkAdded ? " added" : " deleted"));
        other.push_back("* " + std::string(node.Caption == "Initialization" ? "initialization" : "finalization") +
                        " change");
      } else {
        out.push_back("* source change (unknown)");
      }
    }
    if (!other.empty()) {
      out.push_back(">>> Other");
      out.insert(out.end(), other.begin(), other.end());
    }
    return out;
  }

 private:
  // The lines of a group's nodes; Indent is "  " inside a class.
  Lines Group(const TQuarnelItem& group, const std::string& indent) {
    Lines out;
    for (int i = 0; i < group.Items.Count(); ++i) {
      const TQuarnelItem& node = *group.Items.GetItem(i);
      const std::string& caption = group.Caption;
      if (caption == "Procedure/Function" || caption == "Method") Routine(node, indent, caption == "Method" ? "M" : "", out);
      else if (caption == "Class/Interface") Class(node, out);
      else Declaration(caption, node, indent, out);
    }
    return out;
  }

  void Declaration(const std::string& group, const TQuarnelItem& node, const std::string& indent, Lines& out) {
    const std::string sign = Sign(node.Kind);
    const TidName& rec = RecordOf(node);
    if (group == "Field") {
      out.push_back(indent + sign + "F " + rec.Name + (node.Kind == dkChanged ? "" : ": " + As<TidField>(rec).Text + ";"));
    } else if (group == "Property") {
      out.push_back(indent + sign + "P " + (node.Kind == dkChanged ? rec.Name : As<TidProp>(rec).Text + ";"));
    } else if (node.Kind == dkChanged) {
      out.push_back(indent + "* " + rec.Name);  // the report's wording of the change is not compared
    } else if (group == "Type") {
      out.push_back(indent + sign + " " + rec.Name + " = " + As<TidType>(rec).Text);
    } else {
      out.push_back(indent + sign + " " + rec.Name + ": " + As<TidVar>(rec).Text);
    }
  }

  // A body node on one side alone whose checksum is 0: the report counts a
  // missing body as checksum 0 and sees no change there.
  bool ZeroBodyOnOneSide(const TQuarnelItem& body, const std::string& name) {
    if (body.Kind == dkChanged || RecordOf(body).Crc != 0) return false;
    listed_.push_back("body of checksum 0 on one side: " + name);
    return true;
  }

  void Routine(const TQuarnelItem& node, const std::string& indent, const std::string& letter, Lines& out) {
    const std::string sign = Sign(node.Kind);
    if (dynamic_cast<const TidProc*>(&RecordOf(node)) == nullptr) {
      // The node stands for the bodies: the headings are the same.
      if (!ZeroBodyOnOneSide(node, node.Caption)) out.push_back(indent + "*" + letter + " " + node.Caption + " - change implementation");
      return;
    }
    if (node.Kind != dkChanged) {
      out.push_back(indent + sign + letter + " " + As<TidProc>(RecordOf(node)).Text);  // its body child goes with it
      return;
    }
    const bool body = node.Items.Count() > 0 && !ZeroBodyOnOneSide(*node.Items.GetItem(0), node.Caption);
    out.push_back(indent + "*" + letter + " " + node.Caption + (body ? " - change" : " - change definition"));
  }

  void Class(const TQuarnelItem& node, Lines& out) {
    const TidClass& cls = As<TidClass>(RecordOf(node));
    if (node.Kind != dkChanged) {
      out.push_back(Sign(node.Kind) + " " + cls.Kind + " " + cls.Name + FormatAncestors(cls.Ancestors));
      return;
    }
    Lines members;
    for (int i = 0; i < node.Items.Count(); ++i) {
      const TQuarnelItem& child = *node.Items.GetItem(i);
      if (child.Kind == dkGroup) {
        const Lines lines = Group(child, "  ");
        members.insert(members.end(), lines.begin(), lines.end());
      } else {
        members.push_back("  *I (" + As<TidClass>(*child.OldId).Ancestors + ") -> (" +
                          As<TidClass>(*child.NewId).Ancestors + ")");
      }
    }
    if (members.empty()) return;
    out.push_back("* " + cls.Name);
    out.insert(out.end(), members.begin(), members.end());
  }

  Lines& listed_;
};

// The report's entry lines: the lines that quote a declaration's old and new
// texts go; a variable's or constant's change keeps its name alone, as the
// tree does not tell a value from a type.
Lines ReportEntries(const TReportLines& report) {
  Lines out;
  bool values = false;
  for (const std::string& line : report) {
    if (StartsWith(line, ">>> ")) values = line == ">>> Variable" || line == ">>> Constant";
    if (StartsWith(line, "  - ") || StartsWith(line, "  + ") || StartsWith(line, "    - ") ||
        StartsWith(line, "    + "))
      continue;
    if (values && StartsWith(line, "* ")) out.push_back(line.substr(0, line.find(" - change")));
    else out.push_back(line);
  }
  return out;
}

}  // namespace

size_t TTreeReportAgreement::Declarations() const {
  return static_cast<size_t>(
      std::count_if(FromTree.begin(), FromTree.end(), [](const std::string& line) { return !StartsWith(line, ">>> "); }));
}

TTreeReportAgreement CompareTreeWithReport(const TPasSrc& oldSrc, const TPasSrc& newSrc) {
  TTreeReportAgreement result;
  const TQuarnel tree(oldSrc, newSrc);
  result.FromTree = TTreeReader(result.Listed).Read(tree);
  // What the tree alone shows leaves the report with nothing else to say.
  if (result.FromTree.empty() && tree.Items.Count() > 0 && UnknownSourceChange(oldSrc, newSrc, false))
    result.FromTree.push_back("* source change (unknown)");
  TReportLines report;
  CompareSources(oldSrc, newSrc, report);
  result.FromReport = ReportEntries(report);
  return result;
}
