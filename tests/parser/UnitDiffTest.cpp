// End to end from source text to difference report: a realistic unit is
// parsed against edited copies of itself, and against a copy that differs
// only in layout, comments and letter case.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ParserTestHelpers.h"
#include "model/DiffReport.h"

namespace {

// Reads a fixture byte for byte from the directory named by QUARNEL_PARSER_FIXTURES, with binary
// mode keeping line ends as stored. A file that cannot be opened gives an empty string rather than
// an error, and the first test checks for that.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QUARNEL_PARSER_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The original fixture is read once, on the first call, and the same text then serves every test
// and every edit.
const std::string& Original() {
  static const std::string text = ReadFixture("TaskQueue.pas");
  return text;
}

using TReplacements = std::vector<std::pair<std::string, std::string>>;

// The text with each replacement made at its one occurrence.
std::string Edited(std::string text, const TReplacements& replacements) {
  // Replacements are made in order on the text as edited so far. Each must match exactly once, so
  // a changed fixture that loses a match or repeats one fails the test instead of editing the
  // wrong place; a match that is missing is skipped.
  for (const auto& [from, to] : replacements) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "not unique: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Parses both texts with no caller symbols and returns the lines CompareSources writes; an empty
// list means no difference was found.
TReportLines Report(const std::string& oldText, const std::string& newText) {
  TPasSrc oldSrc, newSrc;
  oldSrc.Parse(oldText.data(), static_cast<int32_t>(oldText.size()), nullptr);
  newSrc.Parse(newText.data(), static_cast<int32_t>(newText.size()), nullptr);
  TReportLines report;
  CompareSources(oldSrc, newSrc, report);
  return report;
}

TEST(UnitDiff, TheFixtureParsesWithoutSyntaxErrors) {
  ASSERT_FALSE(Original().empty());
  for (const std::string& text : {Original(), ReadFixture("TaskQueueLayout.pas")}) {
    const TParsed parsed = ParseText(text);
    // Comparing the error numbers rather than the count shows which errors occurred when the check
    // fails.
    EXPECT_EQ(parsed.ErrorNumbers, std::vector<int32_t>{});
    const TPasSrc& m = *parsed.Model;
    EXPECT_EQ(m.Classes.size(), 4u);  // ITaskObserver, TStopwatch, TTask, TTaskQueue
    EXPECT_EQ(m.Routines.size(), 5u);  // PriorityName, RunAll, Log (overloaded), FlushLog, GetTickCount
    EXPECT_NE(m.Initialization.StartLine, -1);
    EXPECT_NE(m.Finalization.StartLine, -1);
  }
}

TEST(UnitDiff, LayoutCommentsAndLetterCaseChangeNothing) {
  const std::string layout = ReadFixture("TaskQueueLayout.pas");
  // The layout copy must differ from the original, or the empty reports below would prove nothing.
  ASSERT_NE(layout, Original());
  EXPECT_EQ(Report(Original(), layout), TReportLines{});
  // Comparing the original with itself checks that an unchanged text reports nothing either.
  EXPECT_EQ(Report(Original(), Original()), TReportLines{});
  TPasSrc a, b;
  a.Parse(Original().data(), static_cast<int32_t>(Original().size()), nullptr);
  b.Parse(layout.data(), static_cast<int32_t>(layout.size()), nullptr);
  // The whole-text checksums must match as well, so neither layout, comments nor letter case may
  // enter them.
  EXPECT_EQ(a.Crc, b.Crc);
}

TEST(UnitDiff, EachEditYieldsItsReport) {
  // Each case names the edit, lists the replacements made on the original and gives the report
  // lines expected in order: a section heading, then the changed declaration marked * when
  // changed, + when added or - when removed, then one line per changed member.
  struct TCase {
    std::string Name;
    TReplacements Edits;
    TReportLines Expected;
  } cases[] = {
      {"method body changed",
       {{"    Execute;\n    SetState(tsDone);", "    Execute;\n    Inc(TaskCounter);\n    SetState(tsDone);"}},
       {">>> Class/Interface", "* TTask", "  *M Run - change implementation"}},
      {"routine heading changed in the interface and in the implementation",
       {{"function PriorityName(APriority: TPriority): string;\nfunction RunAll",
         "function PriorityName(APriority: TPriority; Short: Boolean = False): string;\nfunction RunAll"},
        {"function PriorityName(APriority: TPriority): string;\nconst",
         "function PriorityName(APriority: TPriority; Short: Boolean): string;\nconst"}},
       {">>> Procedure/Function", "* PriorityName - change definition"}},
      {"method heading and body changed",
       {{"    function Extract: TTask;", "    function Extract(Wait: Boolean = False): TTask;"},
        {"function TTaskQueue.Extract: TTask;\nbegin\n",
         "function TTaskQueue.Extract(Wait: Boolean): TTask;\nbegin\n"
         "  while Wait and (FItems.Count = 0) do\n    Sleep(10);\n"}},
       {">>> Class/Interface", "* TTaskQueue", "  *M Extract - change"}},
      {"method added",
       {{"    procedure Run;\n", "    procedure Run;\n    procedure Cancel;\n"},
        {"function TTask.Elapsed: Cardinal;\n",
         "procedure TTask.Cancel;\nbegin\n  if FState = tsWaiting then\n    SetState(tsFailed);\nend;\n\n"
         "function TTask.Elapsed: Cardinal;\n"}},
       {">>> Class/Interface", "* TTask", "  +M procedure Cancel;"}},
      {"property changed",
       {{"default DefaultPriority;", "default MaxPriority;"}},
       {">>> Class/Interface", "* TTask", "  *P Priority",
        "    - property Priority: TPriority read FPriority write SetPriority default DefaultPriority;",
        "    + property Priority: TPriority read FPriority write SetPriority default MaxPriority;"}},
      {"heritage changed",
       {{"TTask = class(TPersistent)", "TTask = class(TComponent)"}},
       {">>> Class/Interface", "* TTask", "  *I (TPersistent) -> (TComponent)"}},
      {"field type changed",
       {{"FStarted, FFinished: Cardinal;", "FStarted, FFinished: Int64;"}},
       {">>> Class/Interface", "* TTask", "  *F FFinished", "    - :Cardinal;", "    + :Int64;", "  *F FStarted",
        "    - :Cardinal;", "    + :Int64;"}},
      {"declaration removed, with its methods and its one use",
       {{"  TStopwatch = object\n    StartTick: Cardinal;\n    procedure Start;\n    function Lap: Cardinal;\n"
         "  end;\n\n",
         ""},
        {"{ TStopwatch }\n\nprocedure TStopwatch.Start;\nbegin\n  StartTick := GetTickCount;\nend;\n\n"
         "function TStopwatch.Lap: Cardinal;\nbegin\n  Result := GetTickCount - StartTick;\nend;\n\n",
         ""},
        {"  Watch: TStopwatch;\n", ""},
        {"  Watch.Start;\n", ""},
        {"Log('%d tasks in %d ms', [Result, Watch.Lap]);", "Log('%d tasks run', [Result]);"}},
       {">>> Class/Interface", "- object TStopwatch", ">>> Procedure/Function", "* RunAll - change implementation"}},
  };
  // The edited text must itself parse without errors, so the expected report follows from the edit
  // and not from a parse that went wrong.
  for (const auto& c : cases) {
    const std::string edited = Edited(Original(), c.Edits);
    EXPECT_EQ(ParseText(edited).ErrorNumbers, std::vector<int32_t>{}) << c.Name;
    // The report is compared line by line, so the order of sections and members is checked too;
    // for example, FFinished is reported before FStarted although the edited declaration names
    // FStarted first.
    EXPECT_EQ(Report(Original(), edited), c.Expected) << c.Name;
  }
}

}  // namespace
