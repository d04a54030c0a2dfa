// Every save writes each line from where it came from: a table of files
// (each kind of line end, mixed in several patterns, no final line end, a
// byte-order mark; short and long) times edits (a line inserted near the
// top, one edited in place near the bottom, a line deleted, two joined, one
// split, undone back to the clean point, redone) times saves (the pane's
// save, the merge window's three versions of a merge of the file with
// itself edited there, its workspace saved and opened again). Each
// expectation is the file's lines with their ends, changed as the edit
// says: untouched lines keep their bytes and end, a line edited in place
// (or the first part of a split, or two lines joined) keeps its end, and a
// line typed in takes the file's most common end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MergeEdit.h"
#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeSources.h"
#include "controls/editor/SourceEditor.h"
#include "support/Startup.h"
#include "tests/TempFolder.h"
#include "tests/app/WindowParts.h"
#include "tests/support/StartedLibrary.h"

namespace {

// A file as the expectations see it: its lines with their ends.
struct TFileModel {
  bool Bom = false;
  std::vector<std::string> Lines;
  std::vector<std::string> Ends;

  std::string Common() const {
    TLineEndCount count;
    for (const std::string& end : Ends) count.Add(end);
    return std::string(count.Common());
  }
  std::string Bytes() const {
    std::string bytes = Bom ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < Lines.size(); ++i) bytes += Lines[i] + Ends[i];
    return bytes;
  }
};

// The pattern of a file's line ends: the end of line I of Count.
struct TFileKind {
  const char* Name;
  bool Bom;
  std::function<std::string(size_t i, size_t count)> End;
};

const TFileKind kKinds[] = {
    {"LF", false, [](size_t, size_t) { return "\n"; }},
    {"CR LF", false, [](size_t, size_t) { return "\r\n"; }},
    {"CR", false, [](size_t, size_t) { return "\r"; }},
    {"LF and CR LF by turns", false, [](size_t i, size_t) { return i % 2 ? "\r\n" : "\n"; }},
    {"CR LF with every third line CR", false, [](size_t i, size_t) { return i % 3 == 2 ? "\r" : "\r\n"; }},
    {"runs of seven of each", false, [](size_t i, size_t) { return (const char*[]){"\n", "\r\n", "\r"}[i / 7 % 3]; }},
    {"no final line end", false, [](size_t i, size_t count) { return i + 1 == count ? "" : i % 2 ? "\r\n" : "\n"; }},
    {"byte-order mark", true, [](size_t i, size_t) { return i % 5 == 4 ? "\n" : "\r\n"; }},
};

TFileModel MakeFile(const TFileKind& kind, size_t count) {
  TFileModel file;
  file.Bom = kind.Bom;
  for (size_t i = 0; i < count; ++i) {
    file.Lines.push_back((i % 4 == 0 ? "begin x := " : "  y := ") + std::to_string(i) + ";");
    file.Ends.push_back(kind.End(i, count));
  }
  return file;
}

// An edit as the user makes it in a text control, and what it does to the
// file's lines.
struct TEdit {
  const char* Name;
  std::function<void(TLinesEditor& editor, const TFileModel& file)> Make;
  std::function<void(TFileModel& file, const std::string& common)> Expect;
};

int Length(const TFileModel& file, size_t line) { return static_cast<int>(file.Lines[line].size()); }

const TEdit kEdits[] = {
    {"a line inserted near the top",
     [](TLinesEditor& e, const TFileModel& f) { e.EditText({1, Length(f, 1)}, {1, Length(f, 1)}, "\nnew line"); },
     [](TFileModel& f, const std::string& common) {
       f.Lines.insert(f.Lines.begin() + 2, "new line");
       f.Ends.insert(f.Ends.begin() + 2, common);
     }},
    {"a line edited in place near the bottom",
     [](TLinesEditor& e, const TFileModel& f) {
       const int line = static_cast<int>(f.Lines.size()) - 2;
       e.EditText({line, 2}, {line, 2}, "x");
     },
     [](TFileModel& f, const std::string&) { f.Lines[f.Lines.size() - 2].insert(2, "x"); }},
    {"a line deleted", [](TLinesEditor& e, const TFileModel&) { e.EditText({3, 0}, {4, 0}, ""); },
     [](TFileModel& f, const std::string&) {
       f.Lines.erase(f.Lines.begin() + 3);
       f.Ends.erase(f.Ends.begin() + 3);
     }},
    {"two lines joined", [](TLinesEditor& e, const TFileModel& f) { e.EditText({4, Length(f, 4)}, {5, 0}, ""); },
     [](TFileModel& f, const std::string&) {
       f.Lines[4] += f.Lines[5];
       f.Lines.erase(f.Lines.begin() + 5);
       f.Ends.erase(f.Ends.begin() + 5);
     }},
    {"a line split", [](TLinesEditor& e, const TFileModel&) { e.EditText({6, 3}, {6, 3}, "\n"); },
     [](TFileModel& f, const std::string& common) {
       f.Lines.insert(f.Lines.begin() + 7, f.Lines[6].substr(3));
       f.Lines[6].resize(3);
       f.Ends.insert(f.Ends.begin() + 7, common);
     }},
    {"edits undone back to the clean point",
     [](TLinesEditor& e, const TFileModel& f) {
       e.EditText({1, Length(f, 1)}, {1, Length(f, 1)}, "\nnew line");
       e.EditText({4, Length(f, 4)}, {5, 0}, "");
       e.EditText({0, 0}, {0, 0}, "{x}");
       e.Undo();
       e.Undo();
       e.Undo();
       EXPECT_FALSE(e.Modified());
     },
     [](TFileModel&, const std::string&) {}},
    {"an undone split redone",
     [](TLinesEditor& e, const TFileModel&) {
       e.EditText({6, 3}, {6, 3}, "\n");
       e.Undo();
       e.Redo();
     },
     [](TFileModel& f, const std::string& common) {
       f.Lines.insert(f.Lines.begin() + 7, f.Lines[6].substr(3));
       f.Lines[6].resize(3);
       f.Ends.insert(f.Ends.begin() + 7, common);
     }},
};

// The merged version of a merge whose lines are all in both versions: the
// header, then the lines as the new version has them.
std::string MergedWithoutBlocks(const TFileModel& expected, const std::string& common) {
  std::string merged = expected.Bom ? "\xEF\xBB\xBF" : "";
  for (const std::string& line : MergedHeader(VersionInfo[7], VersionInfo[4])) merged += line + common;
  TFileModel body = expected;
  body.Bom = false;
  return merged + body.Bytes();
}

class DocumentSavesTest : public StartedLibrary {
 protected:
  // Workspaces, when RoundTrips, go round after every edit; else after the
  // first.
  void Check(const TFileKind& kind, size_t count, bool roundTrips = true) {
    // Hundreds of saves, each synced: in memory where there is room.
    const TempFolder folder_(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    const TFileModel file = MakeFile(kind, count);
    const std::string original = folder_ / "original.pas";
    WriteFileText(original, file.Bytes());
    // The merge of the file with itself, made once and loaded for each edit.
    const auto lines = std::make_shared<const TTextFileLines>(file.Bytes());
    TDiffTokens map;
    TMergeLines document;
    ASSERT_TRUE(BuildMergeLines(lines, lines, map, document));
    const TMergeSources sources = MergeSources(lines, lines, map);
    // Each load starts the window afresh.
    TSourceEditor pane;
    TMergeEditForm merge;
    TMergeEditForm reopened;
    for (const TEdit& edit : kEdits) {
      const bool roundTrip = roundTrips || &edit == &kEdits[0];
      SCOPED_TRACE(std::string(kind.Name) + ", " + std::to_string(count) + " lines, " + edit.Name);
      TFileModel expected = file;
      edit.Expect(expected, file.Common());
      const std::string bytes = expected.Bytes();

      pane.Lines().LoadFromFile(original);
      edit.Make(pane, file);
      pane.Lines().SaveToFile(folder_ / "pane.pas");
      EXPECT_EQ(ReadFileText(folder_ / "pane.pas"), bytes) << "pane save";

      merge.LoadMergeLines(document, sources);
      edit.Make(*MergeEditor(merge), file);
      merge.SaveVersion(folder_ / "new.pas", TMergeLineState::mlsOld, "");
      merge.SaveVersion(folder_ / "old.pas", TMergeLineState::mlsNew, "");
      merge.SaveMergedVersion(folder_ / "merged.pas");
      EXPECT_EQ(ReadFileText(folder_ / "new.pas"), bytes) << "new version";
      EXPECT_EQ(ReadFileText(folder_ / "old.pas"), bytes) << "old version";
      EXPECT_EQ(ReadFileText(folder_ / "merged.pas"), MergedWithoutBlocks(expected, file.Common()))
          << "merged version";

      if (!roundTrip) continue;
      // A plain workspace is the new version, and opened again it gives
      // that version back.
      merge.SaveWorkspace(folder_ / "work.pas", false);
      EXPECT_EQ(ReadFileText(folder_ / "work.pas"), bytes) << "plain workspace";
      reopened.LoadFromFile(folder_ / "work.pas");
      reopened.SaveVersion(folder_ / "again.pas", TMergeLineState::mlsOld, "");
      EXPECT_EQ(ReadFileText(folder_ / "again.pas"), bytes) << "new version of the plain workspace";
      // An RTF workspace keeps the lines; opened again, each ends with the
      // file's most common end.
      merge.SaveWorkspace(folder_ / "work.rtf", true);
      reopened.LoadFromFile(folder_ / "work.rtf");
      reopened.SaveVersion(folder_ / "again.pas", TMergeLineState::mlsOld, "");
      TFileModel rich = expected;
      rich.Bom = false;
      rich.Ends.assign(rich.Lines.size(), file.Common());
      EXPECT_EQ(ReadFileText(folder_ / "again.pas"), rich.Bytes()) << "new version of the RTF workspace";
    }
  }
};

TEST_F(DocumentSavesTest, ShortFilesKeepTheBytesOfEveryUntouchedLine) {
  for (const TFileKind& kind : kKinds) Check(kind, 10);
}

// Nothing here depends on the length of a file; a long one of the kinds
// that mix ends shows it.
TEST_F(DocumentSavesTest, LongFilesKeepTheBytesOfEveryUntouchedLine) {
  for (const TFileKind& kind : kKinds)
    if (std::string_view(kind.Name).find("CR LF by turns") != std::string_view::npos || kind.Bom ||
        std::string_view(kind.Name) == "no final line end")
      Check(kind, 200000, false);
}

}  // namespace
