// Runs the merge road headless over pairs of files, for
// scripts/check-merge-saves.sh. Each line of standard input names a pair and
// where to put the results: "OLD<TAB>NEW<TAB>PREFIX". Both files are merged
// as the merge command merges two panes that loaded them, the document is
// loaded into a merge window, and the window saves the new version (red
// lines removed), the old version (blue lines removed) and the merged
// version as PREFIX.new, PREFIX.old and PREFIX.merged. For each pair one line goes to standard
// output: "ok", "empty" (both texts empty: the merge opens no window) or
// "error: " and the message.
#include <QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "app/MergeEdit.h"
#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeEditLogic.h"
#include "windowlogic/MergeSources.h"
#include "platform/FileReading.h"

namespace {

// The lines of a file as a pane holds them, with its mark and line ends.
std::shared_ptr<const TTextFileLines> FileLines(const std::string& fileName) {
  const TFileContent file = ReadRegularFile(fileName);
  return std::make_shared<const TTextFileLines>(std::string(file.View()));
}

std::string MergePair(const std::string& oldName, const std::string& newName, const std::string& prefix) {
  const std::shared_ptr<const TTextFileLines> oldText = FileLines(oldName);
  const std::shared_ptr<const TTextFileLines> newText = FileLines(newName);
  TDiffTokens map;
  TMergeLines document;
  if (!BuildMergeLines(oldText, newText, map, document)) return "empty";
  const auto form = std::make_unique<TMergeEditForm>();
  form->LoadMergeLines(std::move(document), MergeSources(oldText, newText, map));
  form->SaveVersion(prefix + ".new", TMergeLineState::mlsOld, "");
  form->SaveVersion(prefix + ".old", TMergeLineState::mlsNew, "");
  form->SaveMergedVersion(prefix + ".merged");
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::string request;
  while (std::getline(std::cin, request)) {
    const size_t tab1 = request.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : request.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      std::cout << "error: expected OLD<TAB>NEW<TAB>PREFIX" << std::endl;
      continue;
    }
    try {
      std::cout << MergePair(request.substr(0, tab1), request.substr(tab1 + 1, tab2 - tab1 - 1),
                             request.substr(tab2 + 1))
                << std::endl;
    } catch (const std::exception& e) {
      std::cout << "error: " << e.what() << std::endl;
    }
  }
  return 0;
}
