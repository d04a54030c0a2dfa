// The pane editor: a scroll area that paints the lines in view from the
// pane's text document, character cell by character cell in the columns of
// a fixed-width font, so that the line-attribute hook decides every cell's
// colours after the syntax colouring. Only the cells in view are measured
// and drawn, however long the line. The colouring's state at each line's
// start is worked out as far as painting needs it.
#include "controls/editor/SourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>

#include "controls/FontFallback.h"
#include "platform/CodePages.h"

namespace {

// Whether the colouring's state can be read from the bytes of Codec's text:
// true unless a byte of some multi-byte character looks like one of the
// ASCII characters the state depends on.
bool ScansAsBytes(const TTextCodec& codec) {
  if (codec.IsLatin1() || codec.IsUtf8()) return true;
  static std::map<std::string, bool> known;
  const auto found = known.find(codec.CodePage());
  if (found != known.end()) return found->second;
  bool bytes = true;
  for (int lead = 0x80; lead < 0x100 && bytes; ++lead) {
    for (const char trail : {'{', '}', '(', '*', ')', '/', '\'', '$'}) {
      const char pair[] = {static_cast<char>(lead), trail};
      QString text;
      if (codec.TryDecode(std::string_view(pair, 2), text) && text.size() == 1) {
        bytes = false;
        break;
      }
    }
  }
  known.emplace(codec.CodePage(), bytes);
  return bytes;
}

// Ctrl+digit and Ctrl+Shift+digit; with Shift held the key may arrive as the
// digit's shifted symbol of a US keyboard.
int BookmarkDigit(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
  static const QString kShifted = QStringLiteral(")!@#$%^&*(");
  const qsizetype at = key < 128 ? kShifted.indexOf(QChar(key)) : -1;
  return static_cast<int>(at);
}

// Characters past the cells that the colouring looks at.
constexpr int kColourLookAhead = 32;

}  // namespace

class TEditorGutter : public QWidget {
 public:
  explicit TEditorGutter(TSourceEditor& editor) : QWidget(&editor), editor_(editor) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    editor_.PaintGutter(painter);
  }

 private:
  TSourceEditor& editor_;
};

TSymbolColors DefaultSymbolColors(const QPalette& palette) {
  const TColourScheme& scheme = TColourScheme::For(palette);
  TSymbolColors colors;
  colors.fill({scheme.Text, scheme.Background, 0});
  auto set = [&](TSymbolKind kind, QColor fc, TFontStyles style) {
    colors[static_cast<size_t>(kind)] = {fc, scheme.Background, style};
  };
  set(TSymbolKind::Comment, scheme.Comment, fsBold);
  set(TSymbolKind::Strings, scheme.Strings, 0);
  set(TSymbolKind::Reserved, scheme.Text, fsBold);
  set(TSymbolKind::Preproc, scheme.Directive, 0);
  set(TSymbolKind::Statement, scheme.Text, fsBold);
  return colors;
}

// --- Construction, metrics and scrolling ---

TSourceEditor::TSourceEditor(QWidget* parent)
    : TLinesEditor(parent, std::make_shared<TTextDocument>()), colors_(DefaultSymbolColors(palette())) {
  gutter_ = new TEditorGutter(*this);
  SetTabs(TTabStops(tabStops_));
  SetEditorFont(QStringLiteral("Courier New"), 10, 1);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  UpdateScrollRanges();
}

TSourceEditor::~TSourceEditor() = default;

void TSourceEditor::MetricsChanged() {
  views_.clear();
  if (OnFontChange) OnFontChange(*this);
}

void TSourceEditor::TabsChanged() {
  views_.clear();
  widest_.reset();
}

void TSourceEditor::changeEvent(QEvent* event) {
  TLinesEditor::changeEvent(event);
  // The desktop's palette turned dark or light: so do the syntax colours.
  if (event->type() == QEvent::PaletteChange) SetColors(DefaultSymbolColors(palette()));
}

void TSourceEditor::resizeEvent(QResizeEvent* event) {
  TLinesEditor::resizeEvent(event);
  SetGutterWidth(gutterWidth_);
}

// --- The text and its views ---

const TSourceEditor::TLineView& TSourceEditor::View(int index) const {
  const auto found = views_.find(index);
  if (found != views_.end()) return found->second;
  // The lines of a few screens are kept; scrolling further starts afresh.
  if (views_.size() > 1024) views_.clear();
  TLineView view;
  view.Text = Document().Text(index);
  view.Tabs = view.Text.contains(u'\t');
  // Only the cells take the syntax colours. A token that begins in them is
  // told by its first characters (a word longer than any reserved word is
  // an identifier), so a few more characters colour every cell right.
  if (highLighter_ == THighLighter::hlPascal)
    ColourPascalLine(QStringView(view.Text).left(kLineAttrCount + kColourLookAhead), StartState(index),
                     view.Runs);
  return views_.emplace(index, std::move(view)).first->second;
}

void TSourceEditor::LinesChanged(const TTextChange& change) {
  views_.clear();
  if (states_.size() > static_cast<size_t>(change.Line) + 1) states_.resize(static_cast<size_t>(change.Line) + 1);
  if (widest_)
    for (int line = change.Line; line < change.Line + change.Inserted; ++line) widest_ = std::max(*widest_, Columns(line));
  UpdateScrollRanges();
  Invalidate();
}

void TSourceEditor::LinesReplaced() {
  views_.clear();
  states_.clear();
  widest_.reset();
  byteScan_ = ScansAsBytes(Document().Codec());
  utf8_ = Document().Codec().IsUtf8();
  ClearBookmarks();
  UpdateScrollRanges();
  Invalidate();
}

TLineState TSourceEditor::StartState(int index) const {
  if (states_.empty()) states_.push_back(TLineState::Code);
  std::vector<TColourRun> runs;
  while (states_.size() <= static_cast<size_t>(index)) {
    const int line = static_cast<int>(states_.size()) - 1;
    const auto bytes = byteScan_ ? Document().LoadedBytes(line) : std::nullopt;
    runs.clear();
    states_.push_back(bytes ? PascalLineEndState(*bytes, states_.back())
                            : ColourPascalLine(Document().Text(line), states_.back(), runs));
  }
  return states_[static_cast<size_t>(index)];
}

int TSourceEditor::Columns(int index) const {
  const auto bytes = byteScan_ ? Document().LoadedBytes(index) : std::nullopt;
  if (bytes) return ColumnsOfBytes(*bytes, utf8_, tabs_);
  return ColumnsOfText(Document().Text(index), tabs_);
}

int TSourceEditor::WidestColumns() const {
  if (!widest_) {
    int widest = 0;
    for (int i = 0; i < Held(); ++i) widest = std::max(widest, Columns(i));
    widest_ = widest;
  }
  return *widest_;
}

// --- Painting ---

void TSourceEditor::SyntaxAttrs(int index, TLineAttrs& attrs) const {
  attrs.fill(colors_[static_cast<size_t>(TSymbolKind::PlainText)]);
  if (highLighter_ != THighLighter::hlPascal || index < 0 || index >= Held()) return;
  for (const TColourRun& run : View(index).Runs) {
    const int end = std::min(run.Start + run.Length, kLineAttrCount);
    for (int i = run.Start; i < end; ++i) attrs[static_cast<size_t>(i)] = colors_[static_cast<size_t>(run.Kind)];
  }
}

QColor TSourceEditor::Background() const { return colors_[static_cast<size_t>(TSymbolKind::PlainText)].BC; }

void TSourceEditor::PaintLine(QPainter& painter, int index, int y, int firstColumn, int lastColumn) {
  const TLineView& view = View(index);
  const QString& text = view.Text;
  TLineAttrs attrs;
  SyntaxAttrs(index, attrs);
  if (OnGetLineAttr) OnGetLineAttr(*this, text, index, attrs);

  // Characters past the cells keep the plain colours (the selection's
  // go over them as over the hook's).
  const TLineAttr& plain = colors_[static_cast<size_t>(TSymbolKind::PlainText)];
  PaintCells(painter, view, index, y, firstColumn, lastColumn, [&](int i) {
    return i < kLineAttrCount ? attrs[static_cast<size_t>(i)] : TLineAttr{plain.FC, plain.BC, 0};
  });
}

void TSourceEditor::PaintGutter(QPainter& painter) {
  painter.fillRect(gutter_->rect(), Scheme().Gutter);
  painter.setFont(font());
  painter.setPen(Scheme().GutterText);
  if (OnPaintGutter) OnPaintGutter(*this, painter);
}

void TSourceEditor::Invalidate() {
  viewport()->update();
  gutter_->update();
}

void TSourceEditor::StatusChanged() {
  if (OnChangeStatus) OnChangeStatus(*this);
}

// --- Editing ---

void TSourceEditor::ForEachMark(const std::function<void(TTextPos&)>& visit) {
  for (std::optional<TTextPos>& mark : bookmarks_)
    if (mark) visit(*mark);
  gutter_->update();
}

// --- Bookmarks ---

TBookmark TSourceEditor::Bookmark(int index) const {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return {};
  const std::optional<TTextPos>& mark = bookmarks_[static_cast<size_t>(index)];
  if (!mark) return {};
  return {true, mark->Index, mark->Line};
}

void TSourceEditor::SetBookmark(int index, int x, int y) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  bookmarks_[static_cast<size_t>(index)] = Clamped({y, x});
  gutter_->update();
}

void TSourceEditor::ClearBookmark(int index) {
  if (index < 0 || index >= static_cast<int>(bookmarks_.size())) return;
  bookmarks_[static_cast<size_t>(index)].reset();
  gutter_->update();
}

void TSourceEditor::ClearBookmarks() {
  for (std::optional<TTextPos>& mark : bookmarks_) mark.reset();
  gutter_->update();
}

void TSourceEditor::GotoBookmark(int index) {
  const TBookmark mark = Bookmark(index);
  if (mark.Valid) SetCaret(mark.X, mark.Y);
}

// --- Settings ---

void TSourceEditor::SetEditorFont(const QString& name, int size, int charset) {
  fontName_ = name;
  QFont font(InstalledFontFamily(name));
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(size > 0 ? size : 10);
  setFont(font);
  fontCharset_ = charset;
  UpdateMetrics();
}

void TSourceEditor::SetTabStops(const QString& stops) {
  tabStops_ = stops;
  SetTabs(TTabStops(stops));
}

void TSourceEditor::SetGutterWidth(int width) {
  gutterWidth_ = std::max(0, width);
  setViewportMargins(gutterWidth_, 0, 0, 0);
  const QRect contents = contentsRect();
  gutter_->setGeometry(contents.left(), contents.top(), gutterWidth_, contents.height());
}

void TSourceEditor::SetHighLighter(THighLighter value) {
  if (value == highLighter_) return;
  highLighter_ = value;
  views_.clear();
  Invalidate();
}

void TSourceEditor::SetColors(const TSymbolColors& colors) {
  colors_ = colors;
  Invalidate();
}

// --- Keys ---

bool TSourceEditor::HandleOwnKey(QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const int digit = mods == Qt::ControlModifier ? BookmarkDigit(event) : -1;
  if (digit < 0) return false;
  if (!(event.modifiers() & Qt::ShiftModifier)) {
    GotoBookmark(digit);
  } else if (Bookmark(digit).Valid && Bookmark(digit).Y == CaretY()) {
    ClearBookmark(digit);
  } else {
    SetBookmark(digit, CaretX(), CaretY());
  }
  return true;
}
