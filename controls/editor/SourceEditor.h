// The source editor control of the windowed program's panes and the Diff
// View: a view of a text document (controls/editor/TextDocument.h) with
// Pascal syntax colouring, a gutter the window paints, ten bookmarks, and a
// hook that recolours every painted line character by character.
//
// The text is held once, as the lines of the file in its code page; a line
// becomes characters only while it is painted or edited, so a pane costs
// little more than its file, and a line of any length paints as fast as a
// short one: only the characters in view are drawn.
#pragma once

#include <QFont>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/editor/EditorLines.h"
#include "controls/editor/LinesEditor.h"
#include "controls/PascalColouring.h"

class QPainter;
class TEditorGutter;
class TSourceEditor;


// Cell i describes character i of the line; cells past the line's end
// describe the empty columns that follow it.
constexpr int kLineAttrCount = 1025;
using TLineAttrs = std::array<TLineAttr, kLineAttrCount>;

using TSymbolColor = TLineAttr;
using TSymbolColors = std::array<TSymbolColor, kSymbolKindCount>;

// The panes' colours in the scheme of Palette (controls/ColourScheme.h):
// comments bold navy, strings purple, reserved words bold, directives
// green, the rest in the text colour, every background the scheme's.
TSymbolColors DefaultSymbolColors(const QPalette& palette);

enum class THighLighter { hlNone, hlPascal };

struct TBookmark {
  bool Valid = false;
  int X = 0;  // column
  int Y = 0;  // line, 0-based
};

class TSourceEditor : public TLinesEditor {
  Q_OBJECT

 public:
  // Index is the 0-based line; what the handler writes into Attrs is painted
  // (the selection is laid over it afterwards).
  using TGetLineAttrEvent =
      std::function<void(TSourceEditor& sender, const QString& line, int index, TLineAttrs& attrs)>;
  // Called each time the gutter is painted; the canvas has the gutter's
  // size, the pane's font, and row r of the visible rows at y = r × RowHeight().
  using TPaintGutterEvent = std::function<void(TSourceEditor& sender, QPainter& canvas)>;
  using TNotifyEvent = std::function<void(TSourceEditor& sender)>;

  explicit TSourceEditor(QWidget* parent = nullptr);
  ~TSourceEditor() override;

  TEditorLines& Lines() { return lines_; }
  const TEditorLines& Lines() const { return lines_; }

  // Repaints the text and the gutter.
  void Invalidate() override;

  TBookmark Bookmark(int index) const;
  void SetBookmark(int index, int x, int y);
  void ClearBookmark(int index);
  void GotoBookmark(int index);

  // FontCharset is kept for the settings; Linux fonts have no character set.
  // A font that is not installed is shown in the system's fixed-width font,
  // and FontName keeps the name that was set.
  void SetEditorFont(const QString& name, int size, int charset);
  QString FontName() const { return fontName_; }
  int FontSize() const { return font().pointSize(); }
  int FontCharset() const { return fontCharset_; }

  // Tab stops as columns, e.g. "3 5"; past the last stop the last interval repeats.
  void SetTabStops(const QString& stops);
  QString TabStops() const { return tabStops_; }

  void SetGutterWidth(int width);
  int GutterWidth() const { return gutterWidth_; }

  void SetHighLighter(THighLighter value);
  THighLighter HighLighter() const { return highLighter_; }
  // The scheme's colours until set; a change of the palette sets them anew.
  const TSymbolColors& Colors() const { return colors_; }
  void SetColors(const TSymbolColors& colors);

  TGetLineAttrEvent OnGetLineAttr;
  TPaintGutterEvent OnPaintGutter;
  // The caret moved or the modified flag changed.
  TNotifyEvent OnChangeStatus;
  // The font changed (Setup, or Ctrl+wheel): what is sized by it follows.
  TNotifyEvent OnFontChange;

  // The syntax colours of line Index, before the hook sees them.
  void SyntaxAttrs(int index, TLineAttrs& attrs) const;

 private:
  friend class TEditorGutter;
  friend class TEditorLines;

  // A line as it is painted: its characters and their syntax colours.
  struct TLineView : TShownLine {
    std::vector<TColourRun> Runs;
  };
  const TLineView& View(int index) const;
  void PaintGutter(QPainter& painter);
  void ClearBookmarks();
  // The state line Index starts in, for the colouring.
  TLineState StartState(int index) const;
  // Columns of line Index, tabs expanded.
  int Columns(int index) const;

  const TShownLine& Shown(int index) const override { return View(index); }
  int WidestColumns() const override;
  void PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) override;
  QColor Background() const override;
  void LinesChanged(const TTextChange& change) override;
  void LinesReplaced() override;
  void MetricsChanged() override;
  void TabsChanged() override;
  void ForEachMark(const std::function<void(TTextPos&)>& visit) override;
  void StatusChanged() override;
  bool HandleOwnKey(QKeyEvent& event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  TEditorLines lines_{Document()};
  TEditorGutter* gutter_ = nullptr;
  THighLighter highLighter_ = THighLighter::hlPascal;
  TSymbolColors colors_;
  QString tabStops_ = QStringLiteral("3 5");
  int gutterWidth_ = 28;
  QString fontName_;
  int fontCharset_ = 1;  // the default character set's number
  std::array<std::optional<TTextPos>, 10> bookmarks_;
  mutable std::unordered_map<int, TLineView> views_;
  // The colouring's start state of lines 0 to states_.size() - 1.
  mutable std::vector<TLineState> states_;
  // Whether the bytes of the code page can be scanned for the colouring's
  // state without decoding them (no byte of a multi-byte character looks
  // like ASCII), and whether they are UTF-8, for measuring them.
  bool byteScan_ = true;
  bool utf8_ = false;
  mutable std::optional<int> widest_;
};
