// The cells of a line as the editors show it: each character the user sees
// (a grapheme cluster: a letter with its accents, an emoji sequence, a
// surrogate pair) takes whole columns of the fixed-width font, two when it
// is wide (East Asian, emoji), none when it is an invisible format
// character, up to the next stop for a tab. Painting, hit-testing, the
// caret, the selection and the status line's column all read these cells,
// so they agree for every character. A line of plain characters is read
// as it is; any other keeps the cells of every 64th character, so that a
// line of a megabyte answers from the few characters around a place.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Tab stops as columns; past the last one its interval repeats.
class TTabStops {
 public:
  // E.g. "3 5": stops at columns 3 and 5, then every 2 columns.
  explicit TTabStops(const QString& stops = QStringLiteral("8"));
  // The first stop after Column.
  int Next(int column) const;
  bool operator==(const TTabStops&) const = default;

 private:
  std::vector<int> stops_;
  int interval_ = 8;
};

// Columns code point C takes in a fixed-width font: 2 for wide characters,
// 0 for combining and invisible ones, 1 for the rest (control characters
// too, which the editors show as a symbol).
int CharacterColumns(char32_t c);

enum class TCellKind : uint8_t {
  Text,       // drawn as its characters
  Tab,        // blank up to the next tab stop
  Control,    // a control character, shown as its symbol
  Invalid,    // half of a surrogate pair, shown as U+FFFD
  Invisible,  // a format character of no width (a zero-width space)
};

// One character as the user sees it: its UTF-16 units from Index, Length
// long, in Width columns from Column. Past the end of the text each column
// is a cell of its own (Length 0).
struct TCell {
  int Index = 0;
  int Length = 0;
  int Column = 0;
  int Width = 1;
  TCellKind Kind = TCellKind::Text;
  int End() const { return Index + Length; }
  int EndColumn() const { return Column + Width; }
};

class TLineCells {
 public:
  TLineCells() = default;
  // Shares Text's characters (a QString is copied by reference).
  TLineCells(QString text, const TTabStops& tabs);

  const QString& Text() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  // Columns of the whole line.
  int Columns() const;

  // The cell that holds unit Index; at or past the end, the empty cell
  // there.
  TCell CellAt(int index) const;
  // The cell that covers Column (never one of no width).
  TCell CellAtColumn(int column) const;
  // The column where the character holding Index starts.
  int ColumnOf(int index) const { return CellAt(index).Column; }
  // Characters before Index.
  int CharacterOf(int index) const;
  // Where the character after, or before, Index's starts; the line's
  // length and 0 at its ends.
  int Next(int index) const;
  int Previous(int index) const;
  // Calls Visit for each cell from the one covering First to the one
  // covering Last column, past the end as well; Visit returns false to stop.
  void ForEach(int firstColumn, int lastColumn, const std::function<bool(const TCell&)>& visit) const;

 private:
  // The cells of every kCheckpoint-th character: where it starts, its
  // column and how many characters are before it.
  struct TCheckpoint {
    int Index;
    int Column;
    int Character;
  };
  static constexpr int kCheckpoint = 64;

  // The checkpoint at or before Index (or Column).
  size_t CheckpointAt(int index) const;
  size_t CheckpointAtColumn(int column) const;
  // Walks the cells from checkpoint K on, until Visit returns false.
  void Walk(size_t k, const std::function<bool(const TCell&)>& visit) const;
  TCell PastEnd(int index) const;

  QString text_;
  TTabStops tabs_;
  // Every unit a character of one column: the cell of unit I is column I.
  bool plain_ = true;
  std::vector<TCheckpoint> checkpoints_;
  // The end of the text: its length, columns and characters.
  TCheckpoint end_{0, 0, 0};
};

// Columns of Text (as TLineCells counts them), without keeping its cells.
int ColumnsOfText(QStringView text, const TTabStops& tabs);
// Columns of a line of Bytes in a code page whose ASCII bytes are
// characters of their own; each UTF-8 character counts its own columns
// (an accent none, a wide character two).
int ColumnsOfBytes(std::string_view bytes, bool utf8, const TTabStops& tabs);
