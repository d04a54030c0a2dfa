// How the main window marks the selected declaration: the source panes'
// line colours and gutters, and the Diff View's rows, colours, gutter and
// its walk between blocks of differences.
#include <QPainter>

#include "app/Main.h"
#include "platform/CodePages.h"

namespace {

constexpr int kBookmarkCount = 10;

// The changed-line marker of a row at Y, in the middle of a row taller than
// the marker.
QRect MarkerRect(const TGutterLayout& gutter, int y, int rowHeight) {
  // The offset centres the marker in the row: a row 16 high and a marker 10 high give an offset of
  // 3; a row 8 high gives (8 - 10) / 2 = -1, which the max turns into 0, so the marker starts at
  // the row's top and runs past its bottom.
  return QRect(gutter.MarkerX, y + std::max(0, (rowHeight - gutter.MarkerSize) / 2), gutter.MarkerSize,
               gutter.MarkerSize);
}

}  // namespace

// --- Marking the panes ---

void TMainForm::PaintPaneLine(const TLineRange& range, const TTokens& lines, const QColor& background,
                              const QColor& changed, int index, TLineAttrs& attrs) const {
  // PaneLineMark decides, from the line's index, the selected declaration's range and its token
  // lines, how this line is shown.
  const TPaneLineMark mark = PaneLineMark(index, range, lines);
  // Lines left to syntax colouring keep the colours the highlighter gave them.
  if (mark == TPaneLineMark::plmSyntax) return;
  // Every cell of a marked line takes the range background; only a changed line also takes the
  // changed foreground, so a line in the range but unchanged keeps its syntax foreground.
  for (TLineAttr& cell : attrs) {
    cell.BC = background;
    if (mark == TPaneLineMark::plmChanged) cell.FC = changed;
  }
}

// The old pane shows its changed lines in its scheme's Old colour.
void TMainForm::RAHLEditor1GetLineAttr(int index, TLineAttrs& attrs) const {
  const TColourScheme& scheme = OldPane->Editor->Scheme();
  PaintPaneLine(comparison_.OldRange, comparison_.OldLines, scheme.Range, scheme.Old, index, attrs);
}

// The new pane shows its changed lines in its scheme's New colour.
void TMainForm::RAHLEditor2GetLineAttr(int index, TLineAttrs& attrs) const {
  const TColourScheme& scheme = NewPane->Editor->Scheme();
  PaintPaneLine(comparison_.NewRange, comparison_.NewLines, scheme.Range, scheme.New, index, attrs);
}

void TMainForm::PaintPaneGutter(const TSourceEditor& pane, const TLineRange& range, const TTokens& lines,
                                TDiffImage marker, QPainter& canvas) const {
  const int rowHeight = pane.RowHeight();
  // The gutter's layout is measured from the width of the digit 0 in the canvas font and the
  // pane's row height.
  const TGutterLayout gutter = PaneGutter(canvas.fontMetrics().horizontalAdvance(u'0'), rowHeight);
  const TColourScheme& scheme = pane.Scheme();
  // Bookmark numbers are drawn in a bold copy of the canvas font.
  QFont bold = canvas.font();
  bold.setBold(true);
  for (int r = 0; r < pane.VisibleRowCount(); ++r) {
    // Gutter rows are counted from the top of the visible area, so row r stands for document line
    // TopRow + r and is drawn r row heights down.
    const int line = pane.TopRow() + r;
    const int y = r * rowHeight;
    // Bookmarks 0 to 9 are tested on every visible row, and a bookmark on this line is drawn as
    // its own index, so bookmark 3 shows as the digit 3.
    for (int b = 0; b < kBookmarkCount; ++b) {
      const TBookmark mark = pane.Bookmark(b);
      if (!mark.Valid || mark.Y != line) continue;
      canvas.setFont(bold);
      canvas.setPen(scheme.Bookmark);
      canvas.drawText(QRect(2, y, gutter.Width - 2, rowHeight), Qt::AlignLeft | Qt::AlignTop, QString::number(b));
    }
    // The old pane passes diDeleted and the new pane diAdded, which picks the Old or the New
    // colour for the marker.
    if (ChangedLineGlyph(line, range, lines))
      DrawMarker(canvas, marker, MarkerRect(gutter, y, rowHeight), marker == diDeleted ? scheme.Old : scheme.New);
  }
}

void TMainForm::RAHLEditor1PaintGutter(QPainter& canvas) const {
  PaintPaneGutter(*OldPane->Editor, comparison_.OldRange, comparison_.OldLines, diDeleted, canvas);
}

void TMainForm::RAHLEditor2PaintGutter(QPainter& canvas) const {
  PaintPaneGutter(*NewPane->Editor, comparison_.NewRange, comparison_.NewLines, diAdded, canvas);
}

// --- The Diff View ---

void TMainForm::BuildDiffView() {
  // Each pane gets a function that reads its line by index, which is how BuildLineMaps sees the
  // panes' text.
  auto lineOf = [](const TSourceEditor* pane) {
    return [pane](int32_t index) { return pane->Lines().Get(index); };
  };
  // BuildLineMaps fills DiffMap: one entry per Diff View row, each naming the pane and the line
  // index it comes from.
  comparison_.BuildLineMaps(OldPane->Editor->Lines().Count(), lineOf(OldPane->Editor), NewPane->Editor->Lines().Count(),
                            lineOf(NewPane->Editor));
  // The Diff View reads the panes' lines where they are; only edited lines
  // are copied.
  const TTextDocument& oldLines = OldPane->Editor->Lines().Document();
  const TTextDocument& newLines = NewPane->Editor->Lines().Document();
  std::vector<TPickedLine> rows;
  rows.reserve(comparison_.DiffMap.size());
  // An lmFirst entry is read from the old document; any other kind, common lines included, is read
  // from the new document.
  for (const TLineMapRec& entry : comparison_.DiffMap)
    rows.push_back({entry.Kind == lmFirst ? &oldLines : &newLines, entry.Index});
  // When both panes share a code page the Diff View decodes with the new pane's codec; otherwise
  // it falls back to UTF-8 for both.
  const TTextCodec codec =
      SameCodePage(oldLines.Codec().CodePage(), newLines.Codec().CodePage()) ? newLines.Codec() : TTextCodec("UTF-8");
  DiffViewEditor->Lines().Show(PickLines(rows, codec), codec);
  // The view goes back to its first row and column before moving to a difference.
  DiffViewEditor->SetLeftTop(0, 0);
  // The Next button's walk then starts from row 0, so a newly built view opens on a block of
  // differences.
  SpeedButton10Click();
}

void TMainForm::RAHLEditor3GetLineAttr(const QString& line, int index, TLineAttrs& attrs) const {
  // Rows outside DiffMap keep the attributes the editor gave them.
  if (index < 0 || index >= static_cast<int>(comparison_.DiffMap.size())) return;
  const uint8_t kind = comparison_.DiffMap[static_cast<size_t>(index)].Kind;
  // Lines common to both versions keep their default colours.
  if (kind == lmBoth) return;
  const TColourScheme& scheme = DiffViewEditor->Scheme();
  const QColor colour = kind == lmFirst ? scheme.Old : scheme.New;
  // The +1 also colours the cell just past the last character. For "abc" with 80 cells, 4 are
  // coloured; the bound on attrs.size() keeps a short attribute row from being overrun.
  const size_t cells = std::min<size_t>(static_cast<size_t>(line.size()) + 1, attrs.size());
  for (size_t i = 0; i < cells; ++i) attrs[i].FC = colour;
}

// The Diff View's gutter marks rows removed from the old version and rows added in the new one,
// each in its version's colour.
void TMainForm::RAHLEditor3PaintGutter(QPainter& canvas) const {
  const int rowHeight = DiffViewEditor->RowHeight();
  const TGutterLayout gutter = DiffViewGutter(rowHeight);
  const TColourScheme& scheme = DiffViewEditor->Scheme();
  for (int r = 0; r < DiffViewEditor->VisibleRowCount(); ++r) {
    const int e = DiffViewEditor->TopRow() + r;
    // Visible rows below the last DiffMap entry have no line behind them and get no marker.
    if (e < 0 || e >= static_cast<int>(comparison_.DiffMap.size())) continue;
    const uint8_t kind = comparison_.DiffMap[static_cast<size_t>(e)].Kind;
    if (kind == lmBoth) continue;
    const QRect rect = MarkerRect(gutter, r * rowHeight, rowHeight);
    if (kind == lmFirst) DrawMarker(canvas, diDeleted, rect, scheme.Old);
    else DrawMarker(canvas, diAdded, rect, scheme.New);
  }
}

void TMainForm::SpeedButton10Click() {
  // With no rows there is nothing to walk, and the view is left as it is.
  if (comparison_.DiffMap.empty()) return;
  // The line count is passed as the bound of the forward search; the view always moves to the row
  // NextDifferenceRow returns.
  DiffViewEditor->SetLeftTop(
      0, NextDifferenceRow(comparison_.DiffMap, DiffViewEditor->TopRow(), DiffViewEditor->Lines().Count()));
}

void TMainForm::SpeedButton9Click() {
  if (comparison_.DiffMap.empty()) return;
  // When PriorDifferenceRow returns nothing, there is no earlier block and the view stays where it
  // is.
  if (const std::optional<int32_t> row = PriorDifferenceRow(comparison_.DiffMap, DiffViewEditor->TopRow()))
    DiffViewEditor->SetLeftTop(0, *row);
}
