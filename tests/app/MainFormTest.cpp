// The real main window, headless: start-up with two units on the command
// line, the Diff command, the tree's groups and nodes, the panes' ranges and
// the colours their hooks produce, the Diff View with next and prior
// difference, the report window and the equivalent-files message.
#include "app/Main.h"
#include "app/Windows.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QPainter>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cstdlib>
#include <filesystem>

#include "app/BrevantApplication.h"
#include "app/DiffRpt.h"
#include "app/SetupDlg.h"
#include "windowlogic/MainStartup.h"
#include "base/Finally.h"
#include "support/Startup.h"
#include "tests/DarkPalette.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/ProgressRecorder.h"
#include "tests/Watchdog.h"
#include "tests/app/WindowParts.h"
#include "tests/controls/EditorText.h"
#include "tests/controls/FixedWidth.h"
#include "tests/support/StartedLibrary.h"

// Strings in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The old version of the unit compared throughout these tests. Line indices used by the range
// checks count from zero at "unit Shapes;": 9 is TColour, 10 to 12 TPoint, 13 TOldKind, 25 to 31
// the TShape class, 33 the interface "procedure Reset;", 36 "implementation" and 38 to 41 the body
// of TShape.Draw.
const char kOldUnit[] = R"(unit Shapes;

interface

const
  MaxShapes = 100;
  Version = 'one';

type
  TColour = (clRed, clGreen);
  TPoint = record
    X, Y: Integer;
  end;
  TOldKind = Integer;
  TRect = record
    Left: Integer;
    Top: Integer;
    Right: Integer;
    Bottom: Integer;
  end;

var
  Count: Integer;

type
  TShape = class(TObject)
  private
    FName: string;
  public
    procedure Draw; virtual;
    property Name: string read FName;
  end;

procedure Reset;
function Area(W, H: Integer): Integer;

implementation

procedure TShape.Draw;
begin
  Reset;
end;

procedure Reset;
begin
  Count := 0;
end;

function Area(W, H: Integer): Integer;
begin
  Result := W * H;
end;

end.
)";

// The new version: MaxShapes, TColour, TPoint, TRect, TShape's ancestor and field, and the bodies
// of Draw and Reset change; TOldKind goes and TNewKind and Total come. Counted from zero, 10 to 13
// is TPoint with Z at 12, 24 is Total, 27 the TShape line and 30 FColour.
const char kNewUnit[] = R"(unit Shapes;

interface

const
  MaxShapes = 200;
  Version = 'one';

type
  TColour = (clRed, clGreen, clBlue);
  TPoint = record
    X, Y: Integer;
    Z: Integer;
  end;
  TRect = record
    Left: Longint;
    Top: Integer;
    Right: Longint;
    Bottom: Integer;
  end;
  TNewKind = Byte;

var
  Count: Integer;
  Total: Integer;

type
  TShape = class(TPersistent)
  private
    FName: string;
    FColour: TColour;
  public
    procedure Draw; virtual;
    property Name: string read FName;
  end;

procedure Reset;
function Area(W, H: Integer): Integer;

implementation

procedure TShape.Draw;
begin
  Reset;
  Inc(Total);
end;

procedure Reset;
begin
  Count := 0;
  Total := 0;
end;

function Area(W, H: Integer): Integer;
begin
  Result := W * H;
end;

end.
)";

// The old unit with other layout, comments and letter case only.
const char kOldUnitReformatted[] = R"(UNIT Shapes; { the shapes }
INTERFACE
CONST MaxShapes = 100;  Version = 'one';
TYPE
  tColour = (CLRED, clgreen);  // colours
  TPoint = RECORD X, Y: INTEGER; END;
  TOldKind = Integer;
  TRect = record Left: Integer; Top: Integer;
    Right: Integer; Bottom: Integer; end;
VAR Count: Integer;
type TShape = class(TObject) private FName: String;
  public procedure Draw; VIRTUAL; property Name: string read FName; end;
PROCEDURE Reset;  FUNCTION Area(W, H: Integer): Integer;
IMPLEMENTATION
procedure TShape.Draw; begin
  reset;  { draws nothing yet }
end;
procedure Reset; begin Count := 0; end;
function Area(W, H: Integer): Integer; begin RESULT := W * H; end;
END.
)";

// The light scheme's colours, which the windows take on the test's light
// palette: grey under the selected declaration, red and blue text.
const QColor kGrey = TColourScheme::Light().Range;
// Foreground of a changed line in the old pane, and of an old-only row in the Diff View.
const QColor kRed = TColourScheme::Light().Old;
// Foreground of a changed line in the new pane, and of a new-only row in the Diff View.
const QColor kBlue = TColourScheme::Light().New;

// Each test starts with old.pas and new.pas freshly written to folder_, and with application error
// messages collected into errors_ instead of shown. Windows are created by Start and released in
// TearDown.
class MainFormTest : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // Tests that need other contents overwrite these files before calling Start, because the form
    // reads them while it is being constructed.
    WriteFileText(OldPath(), kOldUnit);
    WriteFileText(NewPath(), kNewUnit);
    // The box lambda captures this, so TearDown must unset it before the fixture goes away.
    TBrevantApplication::SetExceptionBox([this](const QString& text) { errors_ << text; });
  }
  void TearDown() override {
    // Unset first, so nothing raised while the windows are destroyed reaches a fixture that is
    // being torn down.
    TBrevantApplication::SetExceptionBox(nullptr);
    // The report window, which was connected to the form, is released before the main window.
    report_.reset();
    form_.reset();
    StartedLibrary::TearDown();
  }

  // Parse notes name only the file part, "old.pas", while the panes and the report carry this full
  // path.
  std::string OldPath() const { return folder_ / "old.pas"; }
  std::string NewPath() const { return folder_ / "new.pas"; }

  // The program's start: the main window with its command line, then the
  // report window.
  TMainForm& Start(const std::vector<std::string>& params) {
    // make_unique runs before the assignment, so a second Start in a loop builds the new window
    // and only then destroys the previous one. The start-up Diff therefore runs before the report
    // window below exists.
    form_ = std::make_unique<TMainForm>(params);
    report_ = std::make_unique<TDiffRptForm>();
    // Connected after the form has already compared its files;
    // StartsWithBothUnitsLoadedAndCompared checks that the report still shows that first result.
    ConnectReportWindow(*form_, *report_);
    return *form_;
  }
  // The command line names the new file first and the old file second.
  TMainForm& StartWithBothUnits() { return Start({NewPath(), OldPath()}); }

  // The tree as lines: two blanks per level, the caption, the image index.
  std::vector<std::string> TreeLines() const {
    std::vector<std::string> lines;
    // A std::function is needed because the lambda calls itself, and a plain lambda cannot name
    // itself.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* node, int level) {
      lines.push_back(std::string(2 * level, ' ') + node->text(0).toStdString() + " [" +
                      std::to_string(ImageOf(*node)) + "]");
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i), level + 1);
    };
    for (int i = 0; i < DiffTreeView(*form_)->topLevelItemCount(); ++i) walk(DiffTreeView(*form_)->topLevelItem(i), 0);
    return lines;
  }

  // Finds a node's image by comparing pixels. The icon and every list image are rendered to 16x16
  // ARGB32 and compared one by one. The first equal image wins, and -1 means none matched.
  int ImageOf(const QTreeWidgetItem& node) const {
    const QImage icon = node.icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    // The window's images are drawn by DiffImages.
    const TImageList images = DiffImages();
    for (size_t i = 0; i < images.size(); ++i)
      if (images[i].toImage().convertToFormat(QImage::Format_ARGB32) == icon) return static_cast<int>(i);
    return -1;
  }

  // The node at a path of captions such as {"Type", "TPoint"}.
  QTreeWidgetItem* Node(const QStringList& path) const {
    QTreeWidgetItem* node = nullptr;
    for (const QString& caption : path) {
      QTreeWidgetItem* found = nullptr;
      const int count = node ? node->childCount() : DiffTreeView(*form_)->topLevelItemCount();
      for (int i = 0; i < count && !found; ++i) {
        QTreeWidgetItem* child = node ? node->child(i) : DiffTreeView(*form_)->topLevelItem(i);
        if (child->text(0) == caption) found = child;
      }
      if (!found) ADD_FAILURE() << "no node " << path.join(" > ").toStdString();
      node = found;
      if (!node) break;
    }
    return node;
  }

  // The tests rely on the form reacting to the tree's current-item change; ranges, scrolling and
  // the Diff View are all checked after this call.
  void Select(const QStringList& path) { DiffTreeView(*form_)->setCurrentItem(Node(path)); }

  // The cells the pane paints for a line: its syntax colours, then its hook.
  static TLineAttrs Syntax(const TSourceEditor& pane, int index) {
    TLineAttrs attrs;
    pane.SyntaxAttrs(index, attrs);
    return attrs;
  }
  // Builds a line's cells the way the pane paints them: syntax attributes first, then the line
  // hook over them. When no hook is set, the result equals Syntax, so Painted == Syntax means "not
  // marked".
  static TLineAttrs Painted(TSourceEditor& pane, int index) {
    TLineAttrs attrs = Syntax(pane, index);
    const QString line = PaneLine(pane, index);
    if (pane.OnGetLineAttr) pane.OnGetLineAttr(pane, line, index, attrs);
    return attrs;
  }

  // The pane's gutter as its hook paints it on white; true for each visible
  // row that got any other pixel.
  static std::vector<bool> GutterRowsMarked(TSourceEditor& pane) {
    QImage gutter(pane.GutterWidth(), pane.VisibleRowCount() * pane.RowHeight(), QImage::Format_ARGB32);
    gutter.fill(Qt::white);
    {
      QPainter canvas(&gutter);
      canvas.setFont(pane.font());
      pane.OnPaintGutter(pane, canvas);
    }
    std::vector<bool> marked;
    for (int r = 0; r < pane.VisibleRowCount(); ++r) {
      bool any = false;
      for (int y = r * pane.RowHeight(); y < (r + 1) * pane.RowHeight() && !any; ++y)
        for (int x = 0; x < gutter.width() && !any; ++x) any = gutter.pixelColor(x, y) != Qt::white;
      marked.push_back(any);
    }
    return marked;
  }

  // Lines are trimmed, so the expectations do not depend on the indentation the Diff View keeps.
  QStringList DiffViewLines() const {
    QStringList lines;
    for (int i = 0; i < DiffViewEditor(*form_)->Lines().Count(); ++i)
      lines << QString::fromStdString(DiffViewEditor(*form_)->Lines().Get(i)).trimmed();
    return lines;
  }

  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TDiffRptForm> report_;
  // Each entry is one message as passed to the exception box. Several errors from one start arrive
  // as a single entry joined by "\n".
  QStringList errors_;  // what the application's message box showed
};

TEST_F(MainFormTest, StartsWithBothUnitsLoadedAndCompared) {
  TMainForm& form = StartWithBothUnits();
  EXPECT_EQ(form.Caption(), "Brevant");
  EXPECT_EQ(OldPane(form)->FileName, OldPath());
  EXPECT_EQ(NewPane(form)->FileName, NewPath());
  EXPECT_EQ(FilenameEditOld(form)->FileName(), OldPath());
  EXPECT_EQ(FilenameEditNew(form)->FileName(), NewPath());
  EXPECT_EQ(OldEditor(form)->Lines().Get(9), "  TColour = (clRed, clGreen);");
  EXPECT_EQ(NewEditor(form)->Lines().Get(9), "  TColour = (clRed, clGreen, clBlue);");
  EXPECT_EQ(Pages(form)->currentWidget(), DiffPage(form));
  // Fatal here, because the tree and the report checks below assume a comparison exists.
  ASSERT_NE(form.Comparison().Tree(), nullptr);
  EXPECT_FALSE(form.Busy);
  EXPECT_FALSE(Progress(form)->IsOpen());

  // Image indices as this tree shows them: 3 for each group, 0 deleted, 1 added, 2 changed.
  // Unchanged declarations (Version, Count, Area) get no node.
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{
                             "Type [3]",
                             "  TOldKind [0]",
                             "  TColour [2]",
                             "  TPoint [2]",
                             "  TRect [2]",
                             "  TNewKind [1]",
                             "Class/Interface [3]",
                             "  TShape [2]",
                             "    Inherited [2]",
                             "    Field [3]",
                             "      FColour [1]",
                             "    Method [3]",
                             "      Draw [2]",
                             "Procedure/Function [3]",
                             "  Reset [2]",
                             "Variable [3]",
                             "  Total [1]",
                             "Constant [3]",
                             "  MaxShapes [2]",
                         }));
  // The start-up Diff ran before the report window existed, which shows its
  // report from the start: what the Diff command writes again.
  const TStringList shown = report_->Lines();
  // Guards the index below; the header alone is four lines.
  ASSERT_GT(shown.size(), 4u);
  EXPECT_EQ(shown[1], "  " + OldPath());
  // A second Diff on unchanged files must rewrite exactly the same report.
  DiffButton(form)->click();
  EXPECT_EQ(report_->Lines(), shown);
}

// When the old file on the command line is missing, the old pane loads the backup beside the new
// file, "new.~pa", and the missing name is still reported.
TEST_F(MainFormTest, OneParameterComparesWithTheBackupCopy) {
  WriteFileText(folder_ / "new.~pa", kOldUnit);
  TMainForm& form = Start({NewPath(), folder_ / "missing.pas"});
  EXPECT_EQ(OldPane(form)->FileName, folder_ / "new.~pa");
  EXPECT_EQ(OldEditor(form)->Lines().Get(9), "  TColour = (clRed, clGreen);");
  // Five groups, as in the full comparison: Type, Class/Interface, Procedure/Function, Variable
  // and Constant.
  EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 5);
  EXPECT_EQ(errors_, QStringList{QString::fromStdString("Error: File " + folder_ / "missing.pas" + " not found")});
}

// A missing file, or one that cannot be loaded (a folder, a named pipe), is
// named in a message box; the window opens with what could be loaded and
// compares nothing.
TEST_F(MainFormTest, MissingCommandLineFilesAreNamedAndTheRestIsLoaded) {
  const auto notFound = [](const std::string& name) { return QString::fromStdString("Error: File " + name + " not found"); };
  const std::string gone = folder_ / "gone.pas";
  const std::string dirA = folder_ / "dirA";
  const std::string dirB = folder_ / "dirB";
  const std::string fifo = folder_ / "fifo.pas";
  std::filesystem::create_directory(dirA);
  std::filesystem::create_directory(dirB);
  // A FIFO passes an existence check but is not a regular file, which is the case under test here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const auto isFolder = [](const std::string& name) {
    return QString::fromStdString("Error: Cannot open file " + name + ": " + std::strerror(EISDIR));
  };
  // Opening a named pipe for reading can block until a writer appears; the watchdog carries this
  // case's label while the cases below run.
  const Watchdog watchdog("a named pipe on the command line");
  const struct {
    const char* name;
    std::vector<std::string> params;
    // The pane's FileName after the start, and also what its file name edit shows.
    std::string oldFile;  // "": the pane stays empty
    std::string newFile;
    // The expected exception-box entries in order; two failures appear as one entry joined by
    // "\n".
    QStringList errors;
  } cases[] = {
      {"no backup", {NewPath()}, "", NewPath(), {notFound(folder_ / "new.~pa")}},
      {"a missing new file", {gone, OldPath()}, OldPath(), "", {notFound(gone)}},
      {"both missing", {gone, folder_ / "x.pas"}, "", "", {notFound(gone) + "\n" + notFound(folder_ / "x.pas")}},
      {"two folders", {dirA, dirB}, "", "", {isFolder(dirA) + "\n" + isFolder(dirB)}},
      {"a named pipe", {fifo, OldPath()}, OldPath(), "", {QString::fromStdString("Error: " + fifo + " is not a regular file")}},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because errors_ accumulates over every Start.
    errors_.clear();
    TMainForm& form = Start(c.params);
    EXPECT_EQ(errors_, c.errors) << c.name;
    EXPECT_EQ(OldPane(form)->FileName, c.oldFile) << c.name;
    EXPECT_EQ(NewPane(form)->FileName, c.newFile) << c.name;
    EXPECT_EQ(FilenameEditOld(form)->FileName(), c.oldFile) << c.name;
    EXPECT_EQ(FilenameEditNew(form)->FileName(), c.newFile) << c.name;
    // A pane that loaded nothing has no lines, and one that loaded something has at least one.
    EXPECT_EQ(OldEditor(form)->Lines().Count() > 0, !c.oldFile.empty()) << c.name;
    EXPECT_EQ(NewEditor(form)->Lines().Count() > 0, !c.newFile.empty()) << c.name;
    // With either side missing, no comparison is made and the tree stays empty, even when one pane
    // has text.
    EXPECT_EQ(form.Comparison().Tree(), nullptr) << c.name;
    EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 0) << c.name;
  }
}

// With nothing stored, the form falls back to the built-in defines, extensions and font. The
// dialog filter is the extensions joined.
TEST_F(MainFormTest, FirstRunSettingsAreTheDefaults) {
  TMainForm& form = Start({});
  EXPECT_EQ(form.Defines, DefaultDefines());
  EXPECT_EQ(form.Extensions, DefaultExtensions());
  EXPECT_EQ(form.DialogFilter(), JoinExtensions(DefaultExtensions()));
  EXPECT_EQ(form.FontName, "Courier New");
  EXPECT_EQ(form.FontSize, 10);
  EXPECT_EQ(OldEditor(form)->FontName(), "Courier New");
}

TEST_F(MainFormTest, StoredSettingsReplaceTheDefaults) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  // An empty stored "Opt" list stays empty instead of falling back to default defines; the check
  // at the Defines expectation relies on that.
  AppRegistry->WriteStrings("Opt", {});
  AppRegistry->WriteStrings("Ext", {"Units|*.pas"});
  AppRegistry->WriteString("FontName", "DejaVu Sans Mono");
  AppRegistry->WriteInteger("FontSize", 12);
  AppRegistry->WriteInteger("FontCharset", 204);
  AppRegistry->CloseKey();

  TMainForm& form = Start({});
  EXPECT_TRUE(form.Defines.empty());  // the parse knows no symbols
  EXPECT_EQ(form.DialogFilter(), "Units|*.pas");
  EXPECT_EQ(FilenameEditOld(form)->Filter(), "Units|*.pas");
  EXPECT_EQ(FilenameEditNew(form)->Filter(), "Units|*.pas");
  // The stored font applies to both source panes; the Diff View is checked separately below.
  for (const TSourceEditor* pane : {OldEditor(form), NewEditor(form)}) {
    EXPECT_EQ(pane->FontName(), "DejaVu Sans Mono");
    EXPECT_EQ(pane->FontSize(), 12);
    EXPECT_EQ(pane->FontCharset(), 204);
  }
  EXPECT_EQ(DiffViewEditor(form)->FontName(), "Courier New");  // the Diff View keeps its font
}

// Help > Contents: the README installed beside the program, opened with the
// desktop's viewer; a message box says why nothing opens.
TEST_F(MainFormTest, ContentsOpensTheInstalledReadmeWithTheDesktopsViewer) {
  const std::string exePath = ExePath;
  const std::string path = std::getenv("PATH");
  // Finally restores ExePath and PATH on every exit, including a fatal assertion's early return,
  // so later tests see the real environment.
  Finally restore([&] {
    ExePath = exePath;
    ::setenv("PATH", path.c_str(), 1);
  });
  std::filesystem::create_directories(folder_ / "bin");
  std::filesystem::create_directories(folder_ / "viewer");
  // The trailing slash makes this a folder. The README is expected under share/brevant in the
  // folder above bin.
  ExePath = folder_ / "bin/";
  const std::string readme = folder_ / "share/brevant/README.md";
  // The stand-in viewer records what it is asked to open.
  const std::string opened = folder_ / "opened";
  // A shell script that appends its arguments as one line to "opened" for each call.
  WriteFileText(folder_ / "viewer/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + opened + "'\n");
  // owner_all includes the execute bit, which a script needs to be run.
  std::filesystem::permissions(folder_ / "viewer/xdg-open", std::filesystem::perms::owner_all);
  ::setenv("PATH", (folder_ / "viewer").c_str(), 1);
  TMainForm& form = Start({});
  QAction* contents = Part<QAction>(form, "Contents1");

  // Opens Contents and returns the text of any message box it shows, accepting it. The result is
  // empty when no box appeared.
  const auto message = [&] {
    QString text;
    ModalAnswer<QMessageBox> answer([&text](QMessageBox& box) {
      text = box.text();
      box.accept();
    });
    contents->trigger();
    return text.toStdString();
  };
  EXPECT_EQ(message(), "The help file " + readme + " is not installed.");

  std::filesystem::create_directories(folder_ / "share/brevant");
  WriteFileText(readme, "# Quarnel\n");
  EXPECT_EQ(message(), "") << "no message when it opens";
  // The viewer is a separate process, so this polls for its output: up to 500 waits of 10 ms, five
  // seconds in all.
  for (int i = 0; i < 500 && ReadFileText(opened).empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(ReadFileText(opened), readme + "\n");

  ::setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(message(), "The help file " + readme +
                           " cannot be shown: xdg-open, which opens it with the desktop's viewer, was not found.");
}

// The name is kept in the settings and reported by the panes, while Qt draws with a fallback face
// that the test only requires to be fixed-width.
TEST_F(MainFormTest, AFontThatIsNotInstalledShowsAsTheFixedFontAndKeepsItsName) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteString("FontName", "No Such Face");
  AppRegistry->CloseKey();

  TMainForm& form = Start({});
  EXPECT_EQ(form.FontName, "No Such Face");
  // QFontInfo reports the face actually resolved, not the one requested.
  const QString fixed = QFontInfo(OldEditor(form)->font()).family();
  EXPECT_NE(fixed, "No Such Face");
  for (const TSourceEditor* pane : {OldEditor(form), NewEditor(form)}) {
    EXPECT_EQ(pane->FontName(), "No Such Face");
    EXPECT_EQ(QFontInfo(pane->font()).family(), fixed);
    EXPECT_TRUE(DrawsFixedWidth(pane->font())) << fixed.toStdString();
  }
  // The design font of the Diff View, which the font sets lack, falls back
  // alike.
  ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("Courier New")));
  EXPECT_EQ(QFontInfo(DiffViewEditor(form)->font()).family(), fixed);

  // The Setup dialog shows the same face; confirmed without picking
  // another, it stores the name again.
  ModalAnswer<TSetupForm> answer([&fixed](TSetupForm& dialog) {
    EXPECT_EQ(FontComboBox1(dialog)->FontName(), fixed);
    EXPECT_NE(FontComboBox1(dialog)->currentIndex(), -1);
    UpDown1(dialog)->setValue(13);
    OkButton(dialog)->click();
  });
  SetupItem(form)->trigger();
  ASSERT_TRUE(answer.Answered());
  // Confirming without picking a face keeps the stored name, not the fallback face shown in the
  // combo box.
  EXPECT_EQ(form.FontName, "No Such Face");
  EXPECT_EQ(QFontInfo(OldEditor(form)->font()).family(), fixed);
  EXPECT_EQ(OldEditor(form)->FontSize(), 13);
  ASSERT_TRUE(AppRegistry->OpenKey("", false));
  EXPECT_EQ(AppRegistry->ReadStringDef("FontName", ""), "No Such Face");
  AppRegistry->CloseKey();
}

// A symbol stored under "Opt" is defined for the parse, so the old file's {$IFDEF EXTRA} part is
// read. Extra then shows as deleted, image 0.
TEST_F(MainFormTest, StoredSymbolsDecideTheConditionalParts) {
  WriteFileText(OldPath(), "unit U;\ninterface\n{$IFDEF EXTRA}\nconst Extra = 1;\n{$ENDIF}\nimplementation\nend.\n");
  WriteFileText(NewPath(), "unit U;\ninterface\nimplementation\nend.\n");
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteStrings("Opt", {"EXTRA"});
  AppRegistry->CloseKey();
  TMainForm& form = StartWithBothUnits();
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Constant [3]", "  Extra [0]"}));
  EXPECT_EQ(form.Defines, TStringList{"EXTRA"});
}

TEST_F(MainFormTest, SetupStoresWhatTheDialogReturns) {
  TMainForm& form = Start({});
  ModalAnswer<TSetupForm> answer([](TSetupForm& dialog) {
    // Two lines give two defines; the trailing newline adds no empty entry, as the expected
    // Defines show.
    Memo1(dialog)->setPlainText("DEBUG\nLINUX\n");
    Memo2(dialog)->clear();
    // Only the size changes, so the stored FontName equals the form's current name.
    UpDown1(dialog)->setValue(14);
    OkButton(dialog)->click();
  });
  SetupItem(form)->trigger();
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(form.Defines, (TStringList{"DEBUG", "LINUX"}));
  // An emptied extensions list is refilled with the three defaults.
  EXPECT_EQ(form.Extensions, DefaultExtensions());
  EXPECT_EQ(OldEditor(form)->FontSize(), 14);
  EXPECT_EQ(DiffViewEditor(form)->FontSize(), 10);  // the Diff View keeps its font

  ASSERT_TRUE(AppRegistry->OpenKey("", false));
  TStringList stored;
  AppRegistry->ReadStrings("Opt", stored);
  EXPECT_EQ(stored, (TStringList{"DEBUG", "LINUX"}));
  AppRegistry->ReadStrings("Ext", stored);
  EXPECT_EQ(stored, DefaultExtensions());
  EXPECT_EQ(AppRegistry->ReadIntegerDef("FontSize", 0), 14);
  EXPECT_EQ(AppRegistry->ReadStringDef("FontName", ""), form.FontName.toStdString());
  AppRegistry->CloseKey();
}

// Records the caption and message of every progress window each time one
// is painted, whichever window owns it.
class AnyProgressWindow : public QObject {
 public:
  AnyProgressWindow() { qApp->installEventFilter(this); }
  // Removed in the destructor, so the application never calls into a destroyed filter.
  ~AnyProgressWindow() override { qApp->removeEventFilter(this); }
  QStringList Texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* form = qobject_cast<TProgressDialogForm*>(watched);
    if (form == nullptr || (event->type() != QEvent::Paint && event->type() != QEvent::Show)) return false;
    const QString text = form->windowTitle() + " / " + form->Label1->text();
    // Repaints with the same text add nothing; only a change of text adds an entry.
    if (Texts.isEmpty() || Texts.back() != text) Texts << text;
    // Returning false lets every event reach its window unchanged.
    return false;
  }
};

// At the start the progress window opens before the files are read, and
// stays through the first Diff.
TEST_F(MainFormTest, StartShowsItsProgressWhileTheFilesAreRead) {
  AnyProgressWindow progress;
  TMainForm& form = StartWithBothUnits();
  // Fatal, because mid(0, 2) below expects at least two entries.
  ASSERT_GE(progress.Texts.size(), 2);
  EXPECT_EQ(progress.Texts.mid(0, 2), (QStringList{
                                           "Differencing ... / Read " + QString::fromStdString(OldPath()),
                                           "Differencing ... / Read " + QString::fromStdString(NewPath()),
                                       }));
  // The last text shown is the final loading step; the window is closed afterwards, as the next
  // check requires.
  EXPECT_EQ(progress.Texts.back(), "Differencing ... / Loading ...");
  EXPECT_FALSE(Progress(form)->IsOpen());
  EXPECT_GT(DiffTreeView(form)->topLevelItemCount(), 0);
}

TEST_F(MainFormTest, DiffShowsItsProgressAndWritesTheReport) {
  TMainForm& form = StartWithBothUnits();
  // Held in an optional so the recorder can be destroyed right after the Diff. The texts are
  // copied out first, so the report checks and window toggling below add nothing to them.
  std::optional<ProgressRecorder> progress;
  progress.emplace(*Progress(form));
  form.Button1Click();
  const QStringList texts = progress->Texts;
  progress.reset();
  EXPECT_EQ(texts, (QStringList{
                       "Differencing ... / Prepare ...",
                       "Differencing ... / Parse " + QString::fromStdString(OldPath()),
                       "Differencing ... / Parse " + QString::fromStdString(NewPath()),
                       "Differencing ... / Find differences ...",
                       "Differencing ... / Loading ...",
                   }));
  EXPECT_FALSE(Progress(form)->IsOpen());

  // Report layout: a header with both paths and a blank line, ">>>" before each group, "-"
  // deleted, "+" added and "*" changed with indented old and new text. Class members are tagged I,
  // F and M.
  EXPECT_EQ(report_->Lines(), (TStringList{
                                  "Diff report for",
                                  "  " + OldPath(),
                                  "  " + NewPath(),
                                  "",
                                  ">>> Type",
                                  "- TOldKind = Integer",
                                  "* TColour",
                                  "  - (clRed, clGreen)",
                                  "  + (clRed, clGreen, clBlue)",
                                  "* TPoint",
                                  "  - record X, Y: Integer; end",
                                  "  + record X, Y: Integer; Z: Integer; end",
                                  "* TRect",
                                  "  - record Left: Integer; Top: Integer; Right: Integer; Bottom: Integer; end",
                                  "  + record Left: Longint; Top: Integer; Right: Longint; Bottom: Integer; end",
                                  "+ TNewKind = Byte",
                                  ">>> Class/Interface",
                                  "* TShape",
                                  "  *I (TObject) -> (TPersistent)",
                                  "  +F FColour: TColour;",
                                  "  *M Draw - change implementation",
                                  ">>> Procedure/Function",
                                  "* Reset - change implementation",
                                  ">>> Variable",
                                  "+ Total: Integer",
                                  ">>> Constant",
                                  "* MaxShapes - change value",
                              }));
  // Closing the report window only hides it; the next Diff writes into it.
  ReportItem(form)->trigger();
  EXPECT_TRUE(report_->isVisible());
  report_->close();
  EXPECT_FALSE(report_->isVisible());
  // Emptied first, so the count below proves the second Diff wrote again. 27 is the full report
  // above: four header lines, 5 group lines and 18 entry lines.
  report_->SetLines({});
  form.Button1Click();
  EXPECT_EQ(report_->Lines().size(), 27u);
}

TEST_F(MainFormTest, EquivalentFilesGiveAnEmptyTreeAndTheMessage) {
  // The first pass compares the reformatted unit with the original; the second pass starts with no
  // files and runs Diff on two empty panes. Both passes must give the same message.
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "two empty panes" : "layout, comments and case");
    if (!empty) {
      WriteFileText(OldPath(), kOldUnitReformatted);
      WriteFileText(NewPath(), kOldUnit);
    }
    QString shown;
    // Made before Start, because in the first pass the start-up Diff already shows the message
    // box.
    ModalAnswer<QMessageBox> answer([&shown](QMessageBox& box) {
      shown = box.text();
      box.accept();
    });
    // The message box must not change the application display name, which could be used as its
    // title.
    const QString title = QGuiApplication::applicationDisplayName();
    TMainForm& form = empty ? Start({}) : StartWithBothUnits();
    if (empty) form.Button1Click();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), title);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(shown, "The compared files syntactically are equivalent.");
    EXPECT_EQ(DiffTreeView(form)->topLevelItemCount(), 0);
    EXPECT_FALSE(Progress(form)->IsOpen());
    EXPECT_FALSE(form.Busy);
    // Both windows go at the end of each pass so the next pass starts fresh; the report goes
    // first, as in TearDown.
    report_.reset();
    form_.reset();
  }
}

TEST_F(MainFormTest, ReportOfEquivalentFilesHoldsTheHeaderOnly) {
  WriteFileText(OldPath(), kOldUnitReformatted);
  WriteFileText(NewPath(), kOldUnit);
  // One answer for the message from the start-up Diff and another for the explicit Diff, so the
  // second answer proves a message was shown again.
  ModalAnswer<QMessageBox> atStart([](QMessageBox& box) { box.accept(); });
  TMainForm& form = StartWithBothUnits();
  ModalAnswer<QMessageBox> again([](QMessageBox& box) { box.accept(); });
  form.Button1Click();
  EXPECT_TRUE(again.Answered());
  // No entries: just the header and its blank line.
  EXPECT_EQ(report_->Lines(), (TStringList{"Diff report for", "  " + OldPath(), "  " + NewPath(), ""}));
}

// Texts that differ where no declaration shows it are never called
// equivalent: the tree and the report say what quarnel says.
TEST_F(MainFormTest, AChangeNoDeclarationShowsIsAnUnknownSourceChange) {
  std::string withUses = kOldUnit;
  // "interface\n" is 10 characters long, so the uses clause lands at the start of the line after
  // "interface". No declaration node covers a uses clause.
  withUses.insert(withUses.find("interface\n") + 10, "uses SysUtils;\n");
  WriteFileText(OldPath(), kOldUnit);
  WriteFileText(NewPath(), withUses);
  ModalAnswer<QMessageBox> message([](QMessageBox& box) { box.accept(); });
  TMainForm& form = StartWithBothUnits();
  form.Button1Click();
  // Not equivalent, so no message box; the texts differ although no declaration changed.
  EXPECT_FALSE(message.Answered());
  EXPECT_EQ(TreeLines(), std::vector<std::string>{"Source change (unknown) [2]"});
  EXPECT_EQ(report_->Lines(),
            (TStringList{"Diff report for", "  " + OldPath(), "  " + NewPath(), "", "* source change (unknown)"}));
  // The node has no lines to show.
  Select({"Source change (unknown)"});
  // A node with no source lines leaves both ranges empty, and it shows no parse notes.
  EXPECT_TRUE(form.OldRange().Empty());
  EXPECT_TRUE(form.NewRange().Empty());
  EXPECT_TRUE(ParseNotes(form)->isHidden());
}

// A parse that stops at a construct the grammar does not know loses the
// declarations after it; the notes beside the tree say where, and go with
// the tree. (After a type section the parse takes the word for a type's
// name, and stops at what follows it.)
TEST_F(MainFormTest, NotesBesideTheTreeSayWhereAParseStopped) {
  std::string stopping = kOldUnit;
  const size_t at = stopping.find("procedure Reset;");
  // The first "procedure Reset;" is the interface declaration, at index 33 of kOldUnit, so the new
  // file's parse stops in the interface. Area, declared after it, is lost.
  stopping.insert(at, "operator := (V: Integer): string;\n");
  const int line = static_cast<int>(std::count(stopping.begin(), stopping.begin() + static_cast<ptrdiff_t>(at), '\n')) + 1;
  WriteFileText(OldPath(), kOldUnit);
  WriteFileText(NewPath(), stopping);
  TMainForm& form = StartWithBothUnits();
  EXPECT_FALSE(ParseNotes(form)->isHidden());
  EXPECT_EQ(ParseNotes(form)->text(), QString::fromStdString("New File: new.pas(" + std::to_string(line) +
                                                             "): parse stopped: \"=\" expected but \":\" found"));
  // Area is present only in the old parse, so it shows as deleted, which the note explains.
  EXPECT_NE(Node({"Procedure/Function", "Area"}), nullptr);  // shown deleted, as the note explains
  // The report has the note below it, as quarnel prints it.
  form.Button1Click();
  const TStringList report = report_->Lines();
  ASSERT_FALSE(report.empty());
  // The report's note names the full path, while the note beside the tree names only the file
  // part.
  EXPECT_EQ(report.back(), NewPath() + "(" + std::to_string(line) + "): parse stopped: \"=\" expected but \":\" found");
  // Only one file stopped, so exactly one note line appears.
  EXPECT_EQ(std::count_if(report.begin(), report.end(),
                          [](const std::string& l) { return l.find("parse stopped") != std::string::npos; }),
            1);

  // Both files stopping: both notes, the old file's first, also beside an
  // empty tree.
  WriteFileText(OldPath(), stopping);
  // Once both files stop at the same place, the parses match and the equivalence message appears.
  ModalAnswer<QMessageBox> equivalent([](QMessageBox& box) { box.accept(); });
  OldReloadButton(form)->click();
  EXPECT_TRUE(equivalent.Answered());
  // One newline means two notes: the old file's first, then the new file's.
  EXPECT_EQ(ParseNotes(form)->text().count(u'\n'), 1);
  EXPECT_TRUE(ParseNotes(form)->text().startsWith(QStringLiteral("Old File: old.pas(")));

  // Loading a file drops the tree, and the notes with it.
  form.CompareFiles({OldPath(), ""}, folder_.Path(), folder_.Path());
  EXPECT_EQ(form.Comparison().Tree(), nullptr);
  EXPECT_TRUE(ParseNotes(form)->isHidden());
}

// A NUL byte in a pane ends the text for the parser, but a change after it
// is still a change, and the notes say where each text ended.
TEST_F(MainFormTest, AChangeAfterANulByteIsNoEquivalence) {
  std::string withNul = kOldUnit;
  const size_t at = withNul.find("implementation");
  withNul.insert(at, std::string(1, '\0'));
  const int line = static_cast<int>(std::count(withNul.begin(), withNul.begin() + static_cast<ptrdiff_t>(at), '\n')) + 1;
  std::string changed = withNul;
  // The change comes after the NUL, in Area's body, which the parser never reads. Yet the texts
  // differ, so this is reported as an unknown source change.
  changed.replace(changed.find("W * H"), 5, "H * W");
  WriteFileText(OldPath(), withNul);
  WriteFileText(NewPath(), changed);
  ModalAnswer<QMessageBox> equivalent([](QMessageBox& box) { box.accept(); });
  TMainForm& form = StartWithBothUnits();
  EXPECT_FALSE(equivalent.Answered());
  EXPECT_EQ(TreeLines(), std::vector<std::string>{"Source change (unknown) [2]"});
  const std::string note = "(" + std::to_string(line) + "): text ended at a NUL byte before the end of the file";
  // Both texts end at the same line, so the two notes differ only in their prefixes.
  EXPECT_EQ(ParseNotes(form)->text(), QString::fromStdString("Old File: old.pas" + note + "\nNew File: new.pas" + note));
}

TEST_F(MainFormTest, SelectingAChangedNodeMarksItsLinesInBothPanes) {
  TMainForm& form = StartWithBothUnits();
  // The source page must be current and the window shown and sized, so that scrolling and visible
  // rows have real values.
  Pages(form)->setCurrentWidget(SourcePage(form));
  form.resize(900, 700);
  form.show();
  Select({"Type", "TPoint"});
  EXPECT_EQ(form.OldRange().First, 10);
  EXPECT_EQ(form.OldRange().Last, 12);
  EXPECT_EQ(form.NewRange().First, 10);
  EXPECT_EQ(form.NewRange().Last, 13);
  // Selecting scrolls each pane so its range starts at the top row and puts the caret at column 0
  // of the range's first line.
  EXPECT_EQ(OldEditor(form)->TopRow(), 10);
  EXPECT_EQ(NewEditor(form)->TopRow(), 10);
  EXPECT_EQ(OldEditor(form)->CaretY(), 10);
  EXPECT_EQ(OldEditor(form)->CaretX(), 0);

  // Lines outside the range keep the syntax colours exactly.
  for (TSourceEditor* pane : {OldEditor(form), NewEditor(form)})
    for (const int index : {9, 14}) EXPECT_EQ(Painted(*pane, index), Syntax(*pane, index)) << index;

  // The range is grey; the old pane has no changed line, the new pane one.
  const struct {
    TSourceEditor* pane;
    int index;
    // nullopt keeps the syntax foreground; a colour means the line is changed and gets that
    // foreground.
    std::optional<QColor> changed;
  } cases[] = {
      {OldEditor(form), 10, std::nullopt}, {OldEditor(form), 11, std::nullopt}, {OldEditor(form), 12, std::nullopt},
      {NewEditor(form), 10, std::nullopt}, {NewEditor(form), 11, std::nullopt}, {NewEditor(form), 12, kBlue},
      {NewEditor(form), 13, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string name = c.pane->objectName().toStdString() + " line " + std::to_string(c.index);
    const TLineAttrs painted = Painted(*c.pane, c.index);
    const TLineAttrs syntax = Syntax(*c.pane, c.index);
    // The first cell, a middle cell and the last cell, to show the grey background covers the
    // whole row.
    for (size_t i : {size_t{0}, size_t{4}, size_t{kLineAttrCount - 1}}) {
      EXPECT_EQ(painted[i].BC, kGrey) << name << " cell " << i;
      EXPECT_EQ(painted[i].FC, c.changed.value_or(syntax[i].FC)) << name << " cell " << i;
    }
  }
  // The changed line carries the glyph in the gutter; row 2 is line 12.
  std::vector<bool> marked = GutterRowsMarked(*NewEditor(form));
  ASSERT_GT(marked.size(), 4u);
  EXPECT_EQ(std::vector<bool>(marked.begin(), marked.begin() + 5),
            (std::vector<bool>{false, false, true, false, false}));
  marked = GutterRowsMarked(*OldEditor(form));
  EXPECT_EQ(std::count(marked.begin(), marked.end(), true), 0);

  // The Diff View: both versions merged, the new line in blue; the view
  // stands at the first block of differences.
  EXPECT_EQ(DiffViewLines(), (QStringList{"TPoint = record", "X, Y: Integer;", "Z: Integer;", "end;"}));
  // Rows 0 and 1 are common, so the first block of differences starts at row 2, the "Z: Integer;"
  // line.
  EXPECT_EQ(DiffViewEditor(form)->TopRow(), 2);
  EXPECT_EQ(Painted(*DiffViewEditor(form), 2)[0].FC, kBlue);
  // A row common to both versions keeps exactly its syntax colours.
  EXPECT_EQ(Painted(*DiffViewEditor(form), 1), Syntax(*DiffViewEditor(form), 1));
}

TEST_F(MainFormTest, ChangedLinesAreRedInTheOldPaneAndBlueInTheNew) {
  TMainForm& form = StartWithBothUnits();
  Select({"Type", "TColour"});
  EXPECT_EQ(Painted(*OldEditor(form), 9)[0].FC, kRed);
  // Cell 1024 lies far past the text, so this shows the colour covers the row's cells beyond its
  // characters.
  EXPECT_EQ(Painted(*NewEditor(form), 9)[1024].FC, kBlue);
  EXPECT_EQ(DiffViewLines(), (QStringList{"TColour = (clRed, clGreen);", "TColour = (clRed, clGreen, clBlue);"}));
  // One block from row 0: Next difference passes over it and stays at row 0.
  EXPECT_EQ(DiffViewEditor(form)->TopRow(), 0);
  const QString oldLine = PaneLine(*DiffViewEditor(form), 0);
  const TLineAttrs red = Painted(*DiffViewEditor(form), 0);
  // Where the text is shown as-is, cell oldLine.size() (one past the last character) is still red,
  // while cell size + 1 has the syntax foreground again.
  EXPECT_EQ(red[static_cast<size_t>(oldLine.size())].FC, kRed);
  EXPECT_EQ(red[static_cast<size_t>(oldLine.size()) + 1].FC, Syntax(*DiffViewEditor(form), 0)[0].FC);
  EXPECT_EQ(red[0].BC, Syntax(*DiffViewEditor(form), 0)[0].BC);  // backgrounds stay
  EXPECT_EQ(Painted(*DiffViewEditor(form), 1)[0].FC, kBlue);
  Pages(form)->setCurrentWidget(DiffPage(form));
  form.show();
  // The gutter marks both rows of the block and nothing after it.
  EXPECT_EQ(GutterRowsMarked(*DiffViewEditor(form))[0], true);
  EXPECT_EQ(GutterRowsMarked(*DiffViewEditor(form))[1], true);
  EXPECT_EQ(GutterRowsMarked(*DiffViewEditor(form))[2], false);
}

// On a dark desktop the panes and the Diff View paint every colour in its
// dark counterpart: the selected declaration on a dark grey, its changed
// lines in a red and a blue that read there, the syntax colours on the dark
// background (not black keywords, not the light grey).
TEST_F(MainFormTest, ADarkDesktopGetsTheDarkCounterpartOfEveryColour) {
  TMainForm& form = StartWithBothUnits();
  // The dark palette is applied to the application for the rest of this test.
  TApplicationPalette dark(AdwaitaDarkPalette());
  const TColourScheme& scheme = TColourScheme::Dark();
  Select({"Type", "TColour"});
  for (const auto& [pane, changed] : {std::pair{OldEditor(form), scheme.Old}, {NewEditor(form), scheme.New}}) {
    const TLineAttrs range = Painted(*pane, 9);
    EXPECT_EQ(range[0].BC, scheme.Range);
    EXPECT_EQ(range[0].FC, changed);
    // "unit Shapes;" lies outside the range, so it has the scheme's text and background colours.
    const TLineAttrs unit = Painted(*pane, 0);  // "unit Shapes;", outside the range
    EXPECT_EQ(unit[0].FC, scheme.Text);
    EXPECT_EQ(unit[0].BC, scheme.Background);
  }
  EXPECT_EQ(Painted(*DiffViewEditor(form), 0)[0].FC, scheme.Old);
  EXPECT_EQ(Painted(*DiffViewEditor(form), 1)[0].FC, scheme.New);
  EXPECT_EQ(Painted(*DiffViewEditor(form), 1)[0].BC, scheme.Background);
}

// With a 20 pt font from Setup the panes' gutters grow: the bookmark digit
// and the changed-line marker fit whole, in the panes and in the Diff View.
TEST_F(MainFormTest, BigFontsWidenTheGutters) {
  ASSERT_TRUE(AppRegistry->OpenKey("", true));
  AppRegistry->WriteString("FontName", "DejaVu Sans Mono");
  AppRegistry->WriteInteger("FontSize", 20);
  AppRegistry->CloseKey();
  TMainForm& form = StartWithBothUnits();
  form.resize(900, 700);
  form.show();
  Select({"Type", "TColour"});  // line 9 changed in both panes, rows 0 and 1 of the Diff View
  // This gives the old pane a bookmark; its digit must also fit inside the gutter.
  OldEditor(form)->SetBookmark(7, 0, 9);
  for (TSourceEditor* pane : {OldEditor(form), NewEditor(form), DiffViewEditor(form)}) {
    const std::string name = pane->objectName().toStdString();
    // The hook paints on a canvas three times the gutter's width.
    QImage canvas(3 * pane->GutterWidth(), pane->VisibleRowCount() * pane->RowHeight(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
      QPainter painter(&canvas);
      painter.setFont(pane->font());
      pane->OnPaintGutter(*pane, painter);
    }
    int right = 0;
    int markedTop = canvas.height();
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixelColor(x, y) != Qt::white) {
          // right ends one past the rightmost non-white pixel, and markedTop is the highest
          // non-white row.
          right = std::max(right, x + 1);
          markedTop = std::min(markedTop, y);
        }
    EXPECT_GT(right, 0) << name << ": the marker is drawn";
    EXPECT_LE(right, pane->GutterWidth()) << name << ": nothing is cut off";
    EXPECT_LT(markedTop, pane->RowHeight()) << name << ": on the first row";
  }
}

// The tool buttons show icons only: their captions are their accessible
// names, which screen readers read.
TEST_F(MainFormTest, IconButtonsAreNamedByTheirCaptions) {
  TMainForm& form = Start({});
  const TIconButtonNames names = IconButtonNames(form);
  // 15 buttons in all: 7 on the tool bar, 3 above each pane and 2 above the Diff View.
  EXPECT_EQ(names.Count, 15);  // 7 on the tool bar, 3 above each pane, 2 above the Diff View
  EXPECT_TRUE(names.Misnamed.isEmpty()) << names.Misnamed.join(", ").toStdString();
}

TEST_F(MainFormTest, NextAndPriorDifferenceWalkTheBlocks) {
  TMainForm& form = StartWithBothUnits();
  Select({"Type", "TRect"});
  // Two blocks: rows 1 to 2 (Left) and rows 4 to 5 (Right). Selection places the view at the first
  // block, row 1.
  EXPECT_EQ(DiffViewLines(), (QStringList{"TRect = record", "Left: Integer;", "Left: Longint;", "Top: Integer;",
                                          "Right: Integer;", "Right: Longint;", "Bottom: Integer;", "end;"}));
  TSourceEditor& view = *DiffViewEditor(form);
  EXPECT_EQ(view.TopRow(), 1);
  const struct {
    QToolButton* button;
    int top;
  } steps[] = {
      {NextDifferenceButton(form), 4},  {NextDifferenceButton(form), 0},  // past the last block: the top
      {NextDifferenceButton(form), 1},  {NextDifferenceButton(form), 4},
      {PriorDifferenceButton(form), 1}, {PriorDifferenceButton(form), 1},  // no block above the first
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].button->click();
    EXPECT_EQ(view.TopRow(), steps[i].top) << "step " << i;
  }
}

TEST_F(MainFormTest, ClassAndRoutineNodesMarkTheirDeclarationsAndBodies) {
  TMainForm& form = StartWithBothUnits();
  const struct {
    QStringList path;
    // {-1, -1} means no range on that side, as for a field that exists only in the new file.
    TLineRange old;
    TLineRange now;
    // Empty means the Diff View is not checked for that node.
    QStringList view;
  } cases[] = {
      // A method whose body alone changed: the two bodies.
      {{"Class/Interface", "TShape", "Method", "Draw"},
       {38, 41},
       {41, 45},
       {"procedure TShape.Draw;", "begin", "Reset;", "Inc(Total);", "end;"}},
      {{"Procedure/Function", "Reset"},
       {43, 46},
       {47, 51},
       {"procedure Reset;", "begin", "Count := 0;", "Total := 0;", "end;"}},
      {{"Class/Interface", "TShape", "Field", "FColour"}, {-1, -1}, {30, 30}, {"FColour: TColour;"}},
      // The ancestors changed: both whole classes.
      {{"Class/Interface", "TShape", "Inherited"}, {25, 31}, {27, 34}, {}},
  };
  for (const auto& c : cases) {
    const std::string name = c.path.join(" > ").toStdString();
    Select(c.path);
    EXPECT_EQ(form.OldRange(), c.old) << name;
    EXPECT_EQ(form.NewRange(), c.now) << name;
    // A pane is scrolled only when its side has a range.
    if (c.old.First >= 0) {
      EXPECT_EQ(OldEditor(form)->TopRow(), c.old.First) << name;
    }
    if (c.now.First >= 0) {
      EXPECT_EQ(NewEditor(form)->TopRow(), c.now.First) << name;
    }
    if (!c.view.isEmpty()) {
      EXPECT_EQ(DiffViewLines(), c.view) << name;
    }
  }
  // In the class, the added field and the new ancestor are the new pane's
  // changed lines.
  EXPECT_EQ(Painted(*NewEditor(form), 27)[0].FC, kBlue);
  EXPECT_EQ(Painted(*NewEditor(form), 30)[0].FC, kBlue);
  EXPECT_EQ(Painted(*NewEditor(form), 29)[0].BC, kGrey);
  EXPECT_NE(Painted(*NewEditor(form), 29)[0].FC, kBlue);
  EXPECT_EQ(Painted(*OldEditor(form), 25)[0].FC, kRed);
}

TEST_F(MainFormTest, OneSidedAndGroupNodesClearTheOtherRange) {
  TMainForm& form = StartWithBothUnits();
  Select({"Type", "TPoint"});
  // Selected after TPoint, so the new pane keeps TPoint's scroll at row 10 while its range is
  // cleared.
  Select({"Type", "TOldKind"});
  EXPECT_EQ(form.OldRange().First, 13);
  EXPECT_EQ(form.NewRange().First, -1);
  EXPECT_EQ(OldEditor(form)->TopRow(), 13);
  EXPECT_EQ(NewEditor(form)->TopRow(), 10);  // not scrolled
  EXPECT_EQ(Painted(*NewEditor(form), 12), Syntax(*NewEditor(form), 12));
  EXPECT_EQ(DiffViewLines(), QStringList{"TOldKind = Integer;"});
  EXPECT_EQ(Painted(*DiffViewEditor(form), 0)[0].FC, kRed);

  Select({"Variable", "Total"});
  EXPECT_EQ(form.OldRange().First, -1);
  EXPECT_EQ(form.NewRange().First, 24);
  EXPECT_EQ(Painted(*DiffViewEditor(form), 0)[0].FC, kBlue);

  // A group node clears both ranges and empties the Diff View and its map.
  Select({"Type"});
  EXPECT_EQ(form.OldRange().First, -1);
  EXPECT_EQ(form.NewRange().First, -1);
  EXPECT_EQ(DiffViewEditor(form)->Lines().Count(), 0);
  EXPECT_TRUE(form.Comparison().DiffMap.empty());
}

TEST_F(MainFormTest, ANewDiffClearsTheRangesButKeepsTheRecordsAndTheView) {
  TMainForm& form = StartWithBothUnits();
  Select({"Type", "TPoint"});
  // The new Diff clears the ranges but keeps the stored lines and the Diff View's four TPoint
  // rows.
  form.Button1Click();
  EXPECT_EQ(form.OldRange().First, -1);
  EXPECT_EQ(form.NewRange().First, -1);
  EXPECT_FALSE(form.Comparison().NewLines.empty());
  EXPECT_EQ(DiffViewEditor(form)->Lines().Count(), 4);
  EXPECT_EQ(Painted(*NewEditor(form), 12), Syntax(*NewEditor(form), 12));
  Pages(form)->setCurrentWidget(SourcePage(form));
  form.show();
  // Without a range, no changed line is left for the gutter hook to mark.
  const std::vector<bool> marked = GutterRowsMarked(*NewEditor(form));
  EXPECT_EQ(std::count(marked.begin(), marked.end(), true), 0);
}

// In a shown window whose tree has the focus, Diff leaves the tree without a
// current node and the Diff View with the previous selection's text until
// the user picks a node.
TEST_F(MainFormTest, DiffLeavesNoCurrentNodeAndKeepsTheDiffViewText) {
  TMainForm& form = StartWithBothUnits();
  form.resize(900, 700);
  form.show();
  form.activateWindow();
  DiffTreeView(form)->setFocus();
  // Lets the queued focus and activation events arrive before the current item is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(DiffTreeView(form)->currentItem(), nullptr) << "after the start-up Diff";
  Select({"Type", "TPoint"});
  const QStringList selected = DiffViewLines();
  ASSERT_EQ(selected.size(), 4);

  // Both ways of running Diff must behave the same; each is checked against the same text selected
  // earlier.
  const std::pair<const char*, std::function<void()>> diffs[] = {
      {"the Diff button", [&form] { DiffButton(form)->click(); }},
      {"the Diff menu item", [&form] { DiffItem(form)->trigger(); }},
  };
  for (const auto& [name, diff] : diffs) {
    diff();
    QCoreApplication::processEvents();
    EXPECT_EQ(DiffTreeView(form)->currentItem(), nullptr) << name;
    EXPECT_EQ(DiffViewLines(), selected) << name;
    EXPECT_EQ(form.OldRange(), (TLineRange{-1, -1})) << name;
  }
  // Focus coming back to the tree does not pick a node either.
  DiffViewEditor(form)->setFocus();
  // Tab focus is the reason given when a tree gains focus by keyboard, and even then no node
  // becomes current.
  DiffTreeView(form)->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(DiffTreeView(form)->currentItem(), nullptr);
  EXPECT_EQ(DiffViewLines(), selected);

  Select({"Type", "TColour"});
  EXPECT_EQ(DiffViewLines(), (QStringList{"TColour = (clRed, clGreen);", "TColour = (clRed, clGreen, clBlue);"}));
}

TEST_F(MainFormTest, SelectionIsIgnoredWhileBusy) {
  TMainForm& form = StartWithBothUnits();
  // While Busy is set, selection changes are ignored. It is cleared again before the end of the
  // test.
  form.Busy = true;
  Select({"Type", "TPoint"});
  EXPECT_EQ(form.OldRange().First, -1);
  EXPECT_EQ(DiffViewEditor(form)->Lines().Count(), 0);
  form.Busy = false;
}

TEST_F(MainFormTest, ExpandAndCollapseEveryNode) {
  TMainForm& form = StartWithBothUnits();
  ExpandButton(form)->click();
  // Groups and nested nodes at every depth that has children: a group, a class and a class's
  // member group.
  const QStringList paths[] = {{"Type"}, {"Class/Interface"}, {"Class/Interface", "TShape"},
                               {"Class/Interface", "TShape", "Method"}};
  for (const QStringList& path : paths) EXPECT_TRUE(Node(path)->isExpanded()) << path.join(" > ").toStdString();
  CollapseItem(form)->trigger();
  for (const QStringList& path : paths) EXPECT_FALSE(Node(path)->isExpanded()) << path.join(" > ").toStdString();
}

TEST_F(MainFormTest, DiffViewColoursLongRowsOverTheCellsOnly) {
  TMainForm& form = Start({});
  // Rows set directly: row 0 is old only, row 1 new only and row 2 in both. Any other row,
  // including -1, is outside the map.
  form.Comparison().DiffMap = {{lmFirst, 0}, {lmSecond, 0}, {lmBoth, 0}};
  // 2000 characters, more than the attribute cells; the count below must equal kLineAttrCount,
  // meaning every cell is coloured and nothing is written past the last.
  const QString longLine(2000, u'x');
  for (const int row : {0, 1}) {
    // Value-initialised, so the check below can show that rows 2, 3 and -1 leave every cell
    // untouched.
    TLineAttrs attrs{};
    DiffViewEditor(form)->OnGetLineAttr(*DiffViewEditor(form), longLine, row, attrs);
    const QColor colour = row == 0 ? kRed : kBlue;
    EXPECT_EQ(std::count_if(attrs.begin(), attrs.end(), [&](const TLineAttr& a) { return a.FC == colour; }),
              kLineAttrCount);
  }
  TLineAttrs untouched{};
  DiffViewEditor(form)->OnGetLineAttr(*DiffViewEditor(form), longLine, 2, untouched);
  DiffViewEditor(form)->OnGetLineAttr(*DiffViewEditor(form), longLine, 3, untouched);
  DiffViewEditor(form)->OnGetLineAttr(*DiffViewEditor(form), longLine, -1, untouched);
  EXPECT_EQ(untouched, TLineAttrs{});
}

TEST_F(MainFormTest, SourcePanesKeepTheirShareWhenThePageIsResized) {
  TMainForm& form = Start({});
  Pages(form)->setCurrentWidget(SourcePage(form));
  form.resize(800, 600);
  form.show();
  QCoreApplication::processEvents();
  // The splitter's space is taken from the laid-out sizes after the window is shown and its events
  // have been handled.
  const int total = PaneSplitter(form)->sizes()[0] + PaneSplitter(form)->sizes()[1];
  PaneSplitter(form)->setSizes({total / 4, total - total / 4});
  const int before = PaneSplitter(form)->height();
  const int oldPanel = PaneSplitter(form)->sizes()[0];
  form.resize(800, 1000);
  QCoreApplication::processEvents();
  const int after = PaneSplitter(form)->height();
  // The old pane keeps its share under integer arithmetic. For example, before 400 with oldPanel
  // 100 and after 800 gives 800 * 100 / 400 = 200.
  EXPECT_EQ(PaneSplitter(form)->sizes()[0], after * oldPanel / before);

  // Vertical: 50 scaled by the heights 300 / 200 gives 75. The widths count once the splitter is
  // horizontal, with the same result.
  EXPECT_EQ(form.Panel2CanResize(QSize(500, 300), QSize(500, 200), 50), 75);
  PaneSplitter(form)->setOrientation(Qt::Horizontal);
  EXPECT_EQ(form.Panel2CanResize(QSize(300, 500), QSize(200, 500), 50), 75);
  // A previous width of zero has no ratio to scale by, so no size is returned.
  EXPECT_EQ(form.Panel2CanResize(QSize(300, 500), QSize(0, 500), 50), std::nullopt);
}

TEST_F(MainFormTest, ComponentsCarryTheirNames) {
  TMainForm& form = Start({});
  // The form is searched by object name; the lookups in the other tests depend on these names.
  for (const char* name :
       {"DiffTreeView", "RAHLEditor1", "RAHLEditor2", "RAHLEditor3", "SpeedButton5", "SpeedButton9",
        "SpeedButton10", "AlButton", "PageControl1", "PanelOld", "PanelNew", "FilenameEditOld",
        "FilenameEditNew", "StatusBar1", "Panel2", "Splitter2"})
    EXPECT_NE(form.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
  for (const char* name : {"Diff1", "Makediffreport1", "ShowNavigator1", "Setup1", "Expand1", "Undo1", "Redo2"})
    EXPECT_NE(form.findChild<QAction*>(QLatin1String(name)), nullptr) << name;
  // Tab 0 is the source page and tab 1 the Diff View, as the captions show.
  EXPECT_EQ(Pages(form)->tabText(0), "Source View");
  EXPECT_EQ(Pages(form)->tabText(1), "Diff View");
  EXPECT_EQ(DiffButton(form)->toolTip(), "Diff");
}

}  // namespace
