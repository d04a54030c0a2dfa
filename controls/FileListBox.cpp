// Reading, selecting and drawing the files of a folder.
#include "controls/FileListBox.h"

#include <QBitmap>
#include <QFile>
#include <QPainter>
#include <QStyledItemDelegate>

#include <unistd.h>

#include <memory>

#include "support/ExTools.h"

namespace {

// Names are kept as the file system's bytes and turned into display text only here, through
// QFile::decodeName, the decoding Qt uses for file paths.
QString NameText(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

std::string CurrentFolder() {
  // getcwd with a null buffer and size 0 allocates a buffer of the needed size, which the
  // unique_ptr hands back to free; when it fails the list starts on the empty folder, which
  // ReadFileEntries reads as ".".
  std::unique_ptr<char, decltype(&::free)> folder(::getcwd(nullptr, 0), ::free);
  return folder ? folder.get() : "";
}

// The list's own glyphs, 16 by 16 on white, which their bottom-left pixel
// makes transparent.
QPixmap KindGlyph(TFileKind kind) {
  // The white fill stays in pixel (0, 15) for every kind, since no shape below reaches column 0;
  // DrawItemText masks out the colour of that pixel.
  QPixmap glyph(16, 16);
  glyph.fill(Qt::white);
  QPainter painter(&glyph);
  painter.setPen(Qt::black);
  switch (kind) {
    case TFileKind::fkDirectory:
      painter.setBrush(QColor(255, 255, 128));
      painter.drawRect(1, 4, 13, 9);
      painter.drawRect(1, 2, 5, 2);
      break;
    case TFileKind::fkExecutable:
      painter.setBrush(QColor(192, 192, 192));
      painter.drawRect(1, 2, 13, 11);
      painter.fillRect(2, 3, 12, 2, QColor(0, 0, 128));
      break;
    case TFileKind::fkFile:
      // One step off white, so the page is not masked out together with the background.
      painter.setBrush(QColor(255, 255, 254));
      painter.drawRect(3, 1, 9, 13);
      painter.drawLine(5, 5, 10, 5);
      painter.drawLine(5, 8, 10, 8);
      break;
  }
  return glyph;
}

// Hands each item's painting to the list, with the brush and pen of its
// state.
class TFileItemDelegate : public QStyledItemDelegate {
 public:
  // Parenting the delegate to the box hands its deletion to the box, so box_ outlives it.
  explicit TFileItemDelegate(TFileListBox& box) : QStyledItemDelegate(&box), box_(box) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    // save and restore keep this row's brush and pen from reaching the next row painted.
    painter->save();
    painter->setBrush(option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The style draws nothing here; filling and text are left to PaintItem, so a
    // TDrawFileListBox's DrawItem override shapes every row.
    box_.PaintItem(*painter, index.row(), option.rect);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The 22 extra pixels hold the 16-pixel glyph and the 6-pixel gap ItemTextOffset leaves (16 +
    // 6); every row takes the box's ItemHeight.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 22, box_.ItemHeight()};
  }

 private:
  TFileListBox& box_;
};

}  // namespace

// kindGlyphs_ follows the order of TFileKind, since ReadFileNames indexes it by the kind's value.
TFileListBox::TFileListBox(QWidget* parent)
    : QListWidget(parent),
      kindGlyphs_{KindGlyph(TFileKind::fkFile), KindGlyph(TFileKind::fkExecutable),
                  KindGlyph(TFileKind::fkDirectory)},
      directory_(CurrentFolder()) {
  setItemDelegate(new TFileItemDelegate(*this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::currentRowChanged, this, [this] {
    // selecting_ keeps row changes made by the code (clear, SetItemIndex) from reaching OnClick,
    // so only the user's do.
    if (!selecting_ && OnClick) OnClick(*this);
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (OnDblClick) OnDblClick(*this);
  });
  // In a constructor only TFileListBox's own ReadFileNames can run, so a TDrawFileListBox fires no
  // OnReadFileNames for this first reading.
  TFileListBox::ReadFileNames();
}

void TFileListBox::SetDirectory(const std::string& folder) {
  const std::string value = RemoveBackslash(folder);
  if (value == directory_) return;
  directory_ = value;
  ReadFileNames();
}

void TFileListBox::SetMask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  ReadFileNames();
}

void TFileListBox::SetFileType(TFileType fileType) {
  if (fileType == fileType_) return;
  fileType_ = fileType;
  ReadFileNames();
}

void TFileListBox::SetShowGlyphs(bool value) {
  if (value == showGlyphs_) return;
  showGlyphs_ = value;
  // The items take their glyphs when they are read.
  ReadFileNames();
}

void TFileListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  // doItemsLayout makes the view ask sizeHint again, which returns the new height.
  doItemsLayout();
}

void TFileListBox::Update() { ReadFileNames(); }

void TFileListBox::ReadFileNames() {
  // clear() moves the current row; selecting_ keeps that from reaching OnClick.
  selecting_ = true;
  clear();
  items_.clear();
  for (const TFileEntry& entry : ReadFileEntries(directory_, mask_, fileType_)) {
    // items_ and the widget's rows are filled together, so widget row i and items_[i] are the same
    // file. The pointers into kindGlyphs_ live as long as the box, since that array is never
    // changed.
    items_.push_back({entry.Text, showGlyphs_ ? &kindGlyphs_[static_cast<size_t>(entry.Kind)] : nullptr});
    addItem(NameText(entry.Text));
  }
  selecting_ = false;
}

std::string TFileListBox::FileName() const {
  const int index = ItemIndex();
  // The check also covers -1, the row reported when nothing is current, which gives an empty
  // string.
  return index >= 0 && index < Count() ? AddBackslash(directory_) + Item(index) : std::string();
}

void TFileListBox::SetFileName(const std::string& path) {
  if (path.empty()) {
    SetItemIndex(-1);
    return;
  }
  const std::string folder = ExtractFilePath(path);
  // A bare name keeps the current folder; only the first exact, case-sensitive match is selected,
  // and with none, -1 clears the selection.
  if (!folder.empty()) SetDirectory(folder);
  const std::string name = ExtractFileName(path);
  int found = -1;
  for (int i = 0; i < Count() && found < 0; ++i)
    if (Item(i) == name) found = i;
  SetItemIndex(found);
}

void TFileListBox::SetItemIndex(int index) {
  selecting_ = true;
  setCurrentRow(index);
  // clearSelection removes any highlight left behind when there is no current row.
  if (index < 0) clearSelection();
  selecting_ = false;
}

void TFileListBox::SetGlyph(int index, const QPixmap* glyph) {
  items_[static_cast<size_t>(index)].Glyph = glyph;
  // The whole viewport is updated, so the new glyph shows at the next painting.
  viewport()->update();
}

void TFileListBox::PaintItem(QPainter& canvas, int index, const QRect& rect) { DrawItem(canvas, index, rect); }

void TFileListBox::DrawItem(QPainter& canvas, int index, const QRect& rect) {
  DrawItemText(canvas, index, rect, Item(index));
}

void TFileListBox::DrawItemText(QPainter& canvas, int index, const QRect& rect, const std::string& text) {
  // The delegate's brush fills the row, so a selected row takes the highlight colour.
  canvas.fillRect(rect, canvas.brush());
  const QPixmap* glyph = showGlyphs_ ? Glyph(index) : nullptr;
  if (glyph && !glyph->isNull()) {
    const QImage image = glyph->toImage();
    QPixmap shown = *glyph;
    // The mask is made at each painting from the glyph's bottom-left pixel, so an owner's glyph
    // loses its background colour too, whatever it is.
    shown.setMask(
        glyph->createMaskFromColor(QColor::fromRgba(image.pixel(0, image.height() - 1)), Qt::MaskInColor));
    // Two pixels in, centred: a 16-pixel glyph in a row from 100 with height 20 gets the top (100
    // + 120 - 16) / 2 = 102.
    canvas.drawPixmap(rect.left() + 2, ItemGlyphTop(rect.top(), rect.top() + rect.height(), glyph->height()),
                      shown);
  }
  // A null pixmap counts as no glyph, so its text starts 2 pixels in; a 16-pixel glyph puts the
  // text 22 pixels in. rect.right() + 1 is the first pixel outside the row, and the width is kept
  // from going negative.
  const int left = rect.left() + ItemTextOffset(glyph && !glyph->isNull(), glyph ? glyph->width() : 0);
  canvas.drawText(QRect(left, rect.top(), std::max(0, rect.right() + 1 - left), rect.height()),
                  Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, NameText(text));
}

// --- TDrawFileListBox ---

void TDrawFileListBox::ReadFileNames() {
  // The items are filled first, so OnReadFileNames sees the new rows and can replace their glyphs
  // with SetGlyph.
  TFileListBox::ReadFileNames();
  if (OnReadFileNames) OnReadFileNames(*this);
}

void TDrawFileListBox::DrawItem(QPainter& canvas, int index, const QRect& rect) {
  // A copy: OnGetItemText changes only what is drawn, while Item, FileName and SetFileName still
  // see the file's name.
  std::string text = Item(index);
  if (OnGetItemText) OnGetItemText(*this, text);
  DrawItemText(canvas, index, rect, text);
}
