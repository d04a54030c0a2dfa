// A text control of lines whose characters have formats (colours, bold,
// italic, underline): a view of a text document with formats, whose loaded
// lines are read from their source as they show, so a text of a million
// lines opens at once and a line of a megabyte scrolls and takes keys at
// once, since only what shows is decoded and drawn. Text copied from it
// keeps its formats for a paste, here or in another rich-text program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "controls/editor/LinesEditor.h"
#include "controls/editor/RichLines.h"
#include "controls/editor/TextDocument.h"

class TRichLinesEdit : public TLinesEditor {
  Q_OBJECT

 public:
  explicit TRichLinesEdit(QWidget* parent = nullptr);

  // Told the share of the lines loaded, in per cent, now and then; returns
  // false to stop.
  using TLoadProgress = std::function<bool(int percent)>;
  // Replaces the text by the lines of Source, shown in Codec; not a step
  // the user can undo. False, with one empty line, when Progress stops it.
  bool Load(std::shared_ptr<const TLineSource> source, const TTextCodec& codec, const TLoadProgress& progress = {});
  const TTextDocument& Lines() const { return Document(); }
  int LineCount() const { return Document().Count(); }
  QString LineText(int index) const { return Document().Text(index); }

  // Gives lines First to Last the colour Rgb, every character and the line
  // end: one step of the undo, of formats alone.
  void MarkLines(int first, int last, uint32_t rgb);
  // The first match of Text at or after From, on one line: its start and
  // end. Letter case counts with MatchCase; with WholeWord the match is
  // neither preceded nor followed by a letter or digit.
  std::optional<std::pair<TTextPos, TTextPos>> Find(const QString& text, TTextPos from, bool matchCase,
                                                    bool wholeWord) const;


  // The caret or the selection moved, or the modified flag changed.
  std::function<void()> OnChangeStatus;

 protected:
  const TShownLine& Shown(int index) const override { return Document().Line(index).Shown; }
  int WidestColumns() const override { return widest_; }
  TTextPiece TypedPiece(TTextPos at, const QString& text) const override;
  void PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) override;
  void StatusChanged() override;
  void LinesChanged(const TTextChange& change) override;
  // The text with its formats, for this window, other rich-text
  // programs and plain text; what they give back keeps its formats.
  QMimeData* DataOf(TTextPos from, TTextPos to) const override;
  bool InsertData(const QMimeData& data, TTextPos from, TTextPos to) override;
  // The edit commands, as a rich-text control offers them.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Columns of the widest line loaded or edited.
  int widest_ = 0;
};
