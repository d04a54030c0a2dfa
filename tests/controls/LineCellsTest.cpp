// The cells of a line: which units make one character as the user sees
// it, how many columns each takes, and the answers from the checkpoints of
// a long line, which must be those a walk from the line's start gives.
#include "controls/editor/LineCells.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QString Q(const char16_t* text) { return QString::fromUtf16(text); }

struct Cell {
  int index, length, column, width;
  TCellKind kind = TCellKind::Text;
  bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& c) {
  return out << "{" << c.index << "," << c.length << " at " << c.column << "+" << c.width << " kind "
             << static_cast<int>(c.kind) << "}";
}

// The cells of the whole line, one character after the other.
std::vector<Cell> Walked(const TLineCells& cells) {
  std::vector<Cell> walked;
  for (int i = 0; i < cells.Length(); i = cells.Next(i)) {
    const TCell cell = cells.CellAt(i);
    walked.push_back({cell.Index, cell.Length, cell.Column, cell.Width, cell.Kind});
  }
  return walked;
}

TEST(LineCells, EachCharacterTakesTheColumnsItShowsIn) {
  using K = TCellKind;
  const struct {
    const char* name;
    QString text;
    std::vector<Cell> cells;
  } cases[] = {
      {"plain", Q(u"ab"), {{0, 1, 0, 1}, {1, 1, 1, 1}}},
      {"Latin-1", Q(u"é!"), {{0, 1, 0, 1}, {1, 1, 1, 1}}},
      {"wide", Q(u"漢字"), {{0, 1, 0, 2}, {1, 1, 2, 2}}},
      {"a letter and its accent", Q(u"e\u0301x"), {{0, 2, 0, 1}, {2, 1, 1, 1}}},
      {"a surrogate pair", Q(u"😀a"), {{0, 2, 0, 2}, {2, 1, 2, 1}}},
      {"an emoji with its skin tone", Q(u"👍🏽"), {{0, 4, 0, 2}}},
      {"a flag", Q(u"🇩🇪x"), {{0, 4, 0, 2}, {4, 1, 2, 1}}},
      {"an emoji by its selector", Q(u"\u263A\uFE0F"), {{0, 2, 0, 2}}},
      {"Hangul of jamo", Q(u"\u1100\u1161z"), {{0, 2, 0, 2}, {2, 1, 2, 1}}},
      {"a zero-width space", Q(u"a\u200Bb"), {{0, 1, 0, 1}, {1, 1, 1, 0, K::Invisible}, {2, 1, 1, 1}}},
      {"an accent alone", Q(u"\u0301"), {{0, 1, 0, 1}}},
      {"tabs to the stops 3 and 5", Q(u"\tx\t"), {{0, 1, 0, 3, K::Tab}, {1, 1, 3, 1}, {2, 1, 4, 1, K::Tab}}},
      {"control characters", Q(u"\x01\x7F\u0085"), {{0, 1, 0, 1, K::Control}, {1, 1, 1, 1, K::Control}, {2, 1, 2, 1, K::Control}}},
      {"half a surrogate pair", QString::fromUtf16(u"\xD83Dz"), {{0, 1, 0, 1, K::Invalid}, {1, 1, 1, 1}}},
  };
  for (const auto& c : cases) {
    const TLineCells cells(c.text, TTabStops("3 5"));
    EXPECT_EQ(Walked(cells), c.cells) << c.name;
    const Cell& last = c.cells.back();
    EXPECT_EQ(cells.Columns(), last.column + last.width) << c.name;
    EXPECT_EQ(cells.CharacterOf(cells.Length()), static_cast<int>(c.cells.size())) << c.name;
    for (size_t k = 0; k < c.cells.size(); ++k) {
      const Cell& cell = c.cells[k];
      EXPECT_EQ(cells.CharacterOf(cell.index), static_cast<int>(k)) << c.name;
      EXPECT_EQ(cells.Previous(cell.index + cell.length), cell.index) << c.name;
      // Every unit inside a character belongs to it.
      for (int i = cell.index; i < cell.index + cell.length; ++i) {
        EXPECT_EQ(cells.CellAt(i).Index, cell.index) << c.name << " unit " << i;
      }
      // Every column it takes is covered by it.
      for (int column = cell.column; column < cell.column + cell.width; ++column)
        EXPECT_EQ(cells.CellAtColumn(column).Index, cell.index) << c.name << " column " << column;
    }
    // Past the end every column is a cell of its own.
    EXPECT_EQ(cells.CellAtColumn(cells.Columns() + 2).Index, cells.Length() + 2) << c.name;
    EXPECT_EQ(cells.ColumnOf(cells.Length()), cells.Columns()) << c.name;
  }
}

// A long line of every kind of character answers each place from the
// checkpoint before it as a walk from the start does, and visits the cells
// of a stretch of columns in order.
TEST(LineCells, ALongLineAnswersFromItsCheckpointsAsFromItsStart) {
  const QString pieces[] = {Q(u"x"), Q(u"漢"), Q(u"e\u0301"), Q(u"😀"), Q(u"\t"), Q(u"\u200B"), Q(u"🇩🇪"), Q(u"\x01")};
  std::mt19937 random(7);
  QString text;
  while (text.size() < 20000) text += pieces[random() % std::size(pieces)];
  const TLineCells cells(text, TTabStops("3 5"));
  const std::vector<Cell> walked = Walked(cells);
  int column = 0, character = 0;
  for (const Cell& cell : walked) {
    ASSERT_EQ(cell.column, column);
    EXPECT_EQ(cells.CharacterOf(cell.index), character);
    if (cell.width > 0) { EXPECT_EQ(cells.CellAtColumn(cell.column + cell.width - 1).Index, cell.index); }
    column += cell.width;
    ++character;
  }
  EXPECT_EQ(cells.Columns(), column);
  EXPECT_EQ(cells.CharacterOf(cells.Length()), character);

  std::vector<int> visited;
  cells.ForEach(1000, 1100, [&](const TCell& cell) {
    visited.push_back(cell.Index);
    return true;
  });
  std::vector<int> expected;
  for (const Cell& cell : walked)
    if ((cell.column + cell.width > 1000 || (cell.width == 0 && cell.column == 1000)) && cell.column <= 1100)
      expected.push_back(cell.index);
  EXPECT_EQ(visited, expected);
}

TEST(LineCells, WholeLinesAreMeasuredAsTheirCellsFromCharactersOrBytes) {
  const TTabStops tabs("3 5");
  const struct {
    const char* utf8;
    int columns;
  } cases[] = {{"abc", 3}, {"漢字x", 5}, {"e\xCC\x81x", 2}, {"\tx", 4}, {"😀", 2}, {"a\xE2\x80\x8B" "b", 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnsOfText(QString::fromUtf8(c.utf8), tabs), c.columns) << c.utf8;
    EXPECT_EQ(ColumnsOfBytes(c.utf8, true, tabs), c.columns) << c.utf8;
  }
  // A code page of one byte a character counts its bytes.
  EXPECT_EQ(ColumnsOfBytes("\xE9t\xE9", false, tabs), 3);
}

}  // namespace
