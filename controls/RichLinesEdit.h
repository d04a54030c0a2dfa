// A text control of lines whose characters have formats (colours, bold,
// italic, underline), over the lines of controls/RichLines.h: a text of a
// million lines opens at once and a line of a megabyte scrolls and takes
// keys at once, since only what shows is decoded and drawn. Text copied
// from it keeps its formats for a paste, here or in another rich-text
// program.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "controls/LinesEditor.h"
#include "controls/RichLines.h"

class TRichLinesEdit : public TLinesEditor {
  Q_OBJECT

 public:
  explicit TRichLinesEdit(QWidget* parent = nullptr);

  // Told the share of the lines loaded, in per cent, now and then; returns
  // false to stop.
  using TLoadProgress = TRichLines::TLoadProgress;
  // Replaces the text by the lines of Source, shown in Codec; not a step
  // the user can undo. False, with one empty line, when Progress stops it.
  bool Load(std::unique_ptr<const TRichSource> source, const TTextCodec& codec, const TLoadProgress& progress = {});
  const TRichLines& Lines() const { return lines_; }
  int LineCount() const { return lines_.Count(); }
  QString LineText(int index) const { return lines_.Text(index); }

  // Gives the characters from From to To, and the line ends of the lines
  // whose first character is among them, the colour Rgb: one step of the
  // undo.
  void Colour(TTextPos from, TTextPos to, uint32_t rgb);
  // The first match of Text at or after From, on one line: its start and
  // end. Letter case counts with MatchCase; with WholeWord the match is
  // neither preceded nor followed by a letter or digit.
  std::optional<std::pair<TTextPos, TTextPos>> Find(const QString& text, TTextPos from, bool matchCase,
                                                    bool wholeWord) const;

  void Copy() const override;
  void Paste() override;

  // The caret or the selection moved, or the modified flag changed.
  std::function<void()> OnChangeStatus;

 protected:
  int Held() const override { return lines_.Count(); }
  const TShownLine& Shown(int index) const override { return lines_.Line(index).Shown; }
  int WidestColumns() const override { return lines_.WidestColumns(); }
  TTextPiece PieceBetween(TTextPos from, TTextPos to) const override { return lines_.Between(from, to); }
  TTextPos ReplacePiece(TTextPos from, TTextPos to, const TTextPiece& piece) override;
  std::optional<uint16_t> LineMark(int line) const override { return lines_.Mark(line); }
  TTextPiece TypedPiece(TTextPos at, const QString& text) const override;
  void PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) override;
  void StatusChanged() override;
  void paintEvent(QPaintEvent* event) override;
  // The edit commands, as a rich-text control offers them.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TRichLines lines_;
};
