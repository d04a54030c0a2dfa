// Reads file pairs from standard input ("new<TAB>old" a line), compares each
// pair as quarnel does (no conditional symbols; files of equal bytes are
// equivalent unparsed), and checks that the difference tree and the report
// name the same declarations with the same kind of change. Prints each pair
// that disagrees and the counts; exits with 1 when any pair disagrees.
// scripts/check-tree-report.sh drives it.
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "platform/FileReading.h"
#include "tests/tools/TreeReportAgreement.h"

namespace {

// The file's bytes; a file that cannot be read ends the run with the reason
// rather than pass for an empty one.
TFileContent ReadFile(const std::string& path) {
  TFileContent file = ReadFileContent(path, TReadable::rdRegularFile);
  if (!file.Outcome.Ok()) {
    std::cerr << ReadFailureMessage(path, file.Outcome) << '\n';
    std::exit(2);
  }
  return file;
}

void Parse(std::string_view text, TPasSrc& model) {
  model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
}

// The first place where the two lists of entry lines part.
void PrintDifference(const TTreeReportAgreement& agreement) {
  size_t i = 0;
  while (i < agreement.FromTree.size() && i < agreement.FromReport.size() &&
         agreement.FromTree[i] == agreement.FromReport[i])
    ++i;
  auto at = [i](const std::vector<std::string>& lines) { return i < lines.size() ? lines[i] : "(nothing)"; };
  std::cout << "  tree:   " << at(agreement.FromTree) << "\n  report: " << at(agreement.FromReport) << '\n';
}

}  // namespace

int main() {
  size_t pairs = 0, sameBytes = 0, differing = 0, declarations = 0, disagreeing = 0;
  std::map<std::string, size_t> listed;  // by kind, the part of the note before ":"
  std::string line;
  while (std::getline(std::cin, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    ++pairs;
    const std::string newFile = line.substr(0, tab), oldFile = line.substr(tab + 1);
    const TFileContent newFileContent = ReadFile(newFile), oldFileContent = ReadFile(oldFile);
    const std::string_view newText = newFileContent.View(), oldText = oldFileContent.View();
    if (newText == oldText) {
      ++sameBytes;
      continue;
    }
    TPasSrc newSrc, oldSrc;
    Parse(newText, newSrc);
    Parse(oldText, oldSrc);
    const TTreeReportAgreement agreement = CompareTreeWithReport(oldSrc, newSrc);
    differing += !agreement.FromReport.empty();
    declarations += agreement.Declarations();
    for (const std::string& note : agreement.Listed) {
      ++listed[note.substr(0, note.find(':'))];
      std::cout << "listed: " << newFile << " " << oldFile << ": " << note << '\n';
    }
    if (agreement.Agrees()) continue;
    ++disagreeing;
    std::cout << "DISAGREE: " << newFile << " " << oldFile << '\n';
    PrintDifference(agreement);
  }
  std::cout << pairs << " pairs, " << sameBytes << " of equal bytes, " << differing << " with a report naming "
            << declarations << " declarations or parts; " << disagreeing << " pairs where tree and report disagree\n";
  for (const auto& [kind, count] : listed) std::cout << "listed difference: " << kind << ": " << count << '\n';
  return disagreeing == 0 ? 0 : 1;
}
