// The characters of a line (grapheme clusters, found by Qt's
// QTextBoundaryFinder) and the columns each takes (the C library's wcwidth
// in its UTF-8 locale, which knows Unicode's East Asian widths).
#include "controls/editor/LineCells.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Units of one column that are characters of their own: printable ASCII
// and the Latin letters and signs before the combining accents.
bool IsPlainUnit(char16_t u) { return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u < 0x300); }

// The widths, where the C library has no UTF-8 locale: accents and format
// characters none, the main wide blocks two.
int GuessedColumns(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
      return 0;
    default:
      break;
  }
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

// The C library's UTF-8 locale for its character widths, whatever the
// program's own locale is; none where it has none.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (const locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return found;
    return static_cast<locale_t>(nullptr);
  }();
  return locale;
}

int LibraryColumns(char32_t c) {
  const locale_t utf8 = Utf8Locale();
  if (utf8 == nullptr) return GuessedColumns(c);
  const locale_t before = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(c));
  uselocale(before);
  // Unassigned and private characters show as a box of one column.
  return width < 0 ? 1 : width;
}

// The first code point of Text from At (U+FFFD for half a pair), and its
// units.
char32_t CodePointAt(QStringView text, qsizetype at, int& units) {
  const QChar c = text[at];
  units = 1;
  if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(c, text[at + 1]);
  }
  return c.isSurrogate() ? char32_t{0xFFFD} : char32_t{c.unicode()};
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The cell of the character Text[Index, Index + Length) at Column.
TCell CellOf(QStringView text, int index, int length, int column, const TTabStops& tabs) {
  TCell cell{index, length, column, 1, TCellKind::Text};
  const QChar first = text[index];
  if (first == u'\t') {
    cell.Kind = TCellKind::Tab;
    cell.Width = tabs.Next(column) - column;
    return cell;
  }
  if (first.isSurrogate() && !(first.isHighSurrogate() && length > 1 && text[index + 1].isLowSurrogate())) {
    cell.Kind = TCellKind::Invalid;
    return cell;
  }
  int units = 1;
  const char32_t lead = CodePointAt(text, index, units);
  if (IsControl(lead)) {
    cell.Kind = TCellKind::Control;
    return cell;
  }
  int width = CharacterColumns(lead);
  int regional = lead >= 0x1F1E6 && lead <= 0x1F1FF ? 1 : 0;
  for (int at = index + units; at < index + length; at += units) {
    const char32_t c = CodePointAt(text, at, units);
    // An emoji's presentation selector and a flag's pair of letters show
    // an emoji picture, two columns wide.
    if (c == 0xFE0F) width = 2;
    if (c >= 0x1F1E6 && c <= 0x1F1FF && ++regional == 2) width = 2;
    width = std::max(width, CharacterColumns(c));
  }
  if (width == 0) {
    // An accent with nothing to sit on is drawn on a dotted circle; only
    // format characters are invisible.
    if (QChar::category(lead) == QChar::Other_Format) cell.Kind = TCellKind::Invisible;
    else width = 1;
  }
  cell.Width = width;
  return cell;
}

}  // namespace

int CharacterColumns(char32_t c) {
  // Latin letters and signs, and control characters shown as a symbol.
  if (c < 0x300) return 1;
  if (c >= 0x10000) return LibraryColumns(c);
  static std::array<int8_t, 0x10000> table;
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (char32_t u = 0; u < 0x10000; ++u)
      table[u] = static_cast<int8_t>(u >= 0xD800 && u < 0xE000 ? 1 : LibraryColumns(u));
  });
  return table[c];
}

// --- TTabStops ---

TTabStops::TTabStops(const QString& stops) {
  for (const QString& word : stops.split(u' ', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int column = word.toInt(&ok);
    if (ok && column > (stops_.empty() ? 0 : stops_.back())) stops_.push_back(column);
  }
  if (stops_.empty()) stops_.push_back(8);
  interval_ = stops_.size() > 1 ? stops_.back() - stops_[stops_.size() - 2] : stops_.back();
}

int TTabStops::Next(int column) const {
  const auto stop = std::upper_bound(stops_.begin(), stops_.end(), column);
  if (stop != stops_.end()) return *stop;
  return stops_.back() + ((column - stops_.back()) / interval_ + 1) * interval_;
}

// --- TLineCells ---

TLineCells::TLineCells(QString text, const TTabStops& tabs) : text_(std::move(text)), tabs_(tabs) {
  const int length = Length();
  plain_ = std::all_of(text_.cbegin(), text_.cend(), [](QChar c) { return IsPlainUnit(c.unicode()); });
  end_ = {length, length, length};
  if (plain_) return;
  // Each stretch is found from its checkpoint on, as Walk finds it again,
  // in a window of the text after it: a character the window cuts is left
  // to the next stretch.
  int index = 0, column = 0, character = 0;
  while (index < length) {
    checkpoints_.push_back({index, column, character});
    for (int window = 8 * kCheckpoint;; window *= 2) {
      const int stop = std::min(length, index + window);
      QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + index, stop - index);
      int at = index, atColumn = column, found = 0;
      while (found < kCheckpoint && at < stop) {
        qsizetype next = finder.toNextBoundary();
        next = next <= 0 ? stop : index + next;
        if (next >= stop && stop < length) break;
        const TCell cell = CellOf(text_, at, static_cast<int>(next) - at, atColumn, tabs_);
        at = cell.End();
        atColumn = cell.EndColumn();
        ++found;
      }
      if (found == 0) continue;  // one character longer than the window
      index = at;
      column = atColumn;
      character += found;
      break;
    }
  }
  if (checkpoints_.empty()) checkpoints_.push_back({0, 0, 0});
  end_ = {length, column, character};
}

int TLineCells::Columns() const { return end_.Column; }

size_t TLineCells::CheckpointAt(int index) const {
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), index,
                                      [](int i, const TCheckpoint& point) { return i < point.Index; });
  return static_cast<size_t>(std::max<ptrdiff_t>(0, after - checkpoints_.begin() - 1));
}

size_t TLineCells::CheckpointAtColumn(int column) const {
  const auto after = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), column,
                                      [](int c, const TCheckpoint& point) { return c < point.Column; });
  return static_cast<size_t>(std::max<ptrdiff_t>(0, after - checkpoints_.begin() - 1));
}

void TLineCells::Walk(size_t k, const std::function<bool(const TCell&)>& visit) const {
  int column = checkpoints_[k].Column;
  for (; k < checkpoints_.size(); ++k) {
    // A checkpoint is between two characters, so the characters of each
    // stretch are found from that stretch alone.
    const int start = checkpoints_[k].Index;
    const int stop = k + 1 < checkpoints_.size() ? checkpoints_[k + 1].Index : end_.Index;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text_.constData() + start, stop - start);
    for (int index = start; index < stop;) {
      qsizetype next = finder.toNextBoundary();
      next = next <= 0 ? stop : start + next;
      const TCell cell = CellOf(text_, index, static_cast<int>(next) - index, column, tabs_);
      if (!visit(cell)) return;
      index = cell.End();
      column = cell.EndColumn();
    }
  }
}

TCell TLineCells::PastEnd(int index) const {
  return {index, 0, end_.Column + index - end_.Index, 1, TCellKind::Text};
}

TCell TLineCells::CellAt(int index) const {
  if (index >= Length()) return PastEnd(std::max(index, Length()));
  index = std::max(index, 0);
  if (plain_) return {index, 1, index, 1, TCellKind::Text};
  TCell found;
  Walk(CheckpointAt(index), [&](const TCell& cell) {
    found = cell;
    return cell.End() <= index;
  });
  return found;
}

TCell TLineCells::CellAtColumn(int column) const {
  column = std::max(column, 0);
  if (column >= end_.Column) return PastEnd(end_.Index + column - end_.Column);
  if (plain_) return {column, 1, column, 1, TCellKind::Text};
  TCell found;
  Walk(CheckpointAtColumn(column), [&](const TCell& cell) {
    found = cell;
    return cell.Width == 0 || cell.EndColumn() <= column;
  });
  return found;
}

int TLineCells::CharacterOf(int index) const {
  if (index >= Length()) return end_.Character + index - end_.Index;
  if (plain_ || index <= 0) return std::max(index, 0);
  const size_t k = CheckpointAt(index);
  int character = checkpoints_[k].Character;
  Walk(k, [&](const TCell& cell) {
    if (cell.End() > index) return false;
    ++character;
    return true;
  });
  return character;
}

int TLineCells::Next(int index) const {
  if (index >= Length()) return Length();
  return CellAt(index).End();
}

int TLineCells::Previous(int index) const {
  if (index <= 0) return 0;
  if (index > Length()) return Length();
  return CellAt(index - 1).Index;
}

void TLineCells::ForEach(int firstColumn, int lastColumn, const std::function<bool(const TCell&)>& visit) const {
  firstColumn = std::max(firstColumn, 0);
  int column = firstColumn;
  if (firstColumn < end_.Column) {
    if (plain_) {
      for (; column < end_.Column && column <= lastColumn; ++column)
        if (!visit({column, 1, column, 1, TCellKind::Text})) return;
    } else {
      bool stopped = false;
      Walk(CheckpointAtColumn(firstColumn), [&](const TCell& cell) {
        if (cell.Column > lastColumn) return false;
        column = cell.EndColumn();
        if (cell.EndColumn() <= firstColumn && !(cell.Width == 0 && cell.Column == firstColumn)) return true;
        stopped = !visit(cell);
        return !stopped;
      });
      if (stopped) return;
    }
    column = std::max(column, end_.Column);
  }
  for (; column <= lastColumn; ++column)
    if (!visit(PastEnd(end_.Index + column - end_.Column))) return;
}

// --- Whole lines ---

int ColumnsOfText(QStringView text, const TTabStops& tabs) {
  if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return IsPlainUnit(c.unicode()); }))
    return static_cast<int>(text.size());
  return TLineCells(text.toString(), tabs).Columns();
}

int ColumnsOfBytes(std::string_view bytes, bool utf8, const TTabStops& tabs) {
  int column = 0;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead == '\t') {
      column = tabs.Next(column);
      ++i;
      continue;
    }
    if (!utf8 || lead < 0x80) {
      ++column;
      ++i;
      continue;
    }
    // A UTF-8 sequence: its code point's columns; a broken one a column
    // a byte.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    bool whole = length > 1 && i + length <= bytes.size();
    for (size_t k = 1; whole && k < length; ++k) {
      const auto trail = static_cast<unsigned char>(bytes[i + k]);
      whole = (trail & 0xC0) == 0x80;
      c = c << 6 | (trail & 0x3Fu);
    }
    column += whole ? CharacterColumns(c) : 1;
    i += whole ? length : 1;
  }
  return column;
}
