// The file list box: the files of a folder that match a mask, each with a
// glyph, and its descendant that lets the owner replace the glyphs after
// every reading and the text drawn for each item. The folder navigator shows
// its two folders' files in two of them and marks each file with a
// comparison glyph.
#pragma once

#include <QListWidget>
#include <QPixmap>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "controls/FileListLogic.h"

class TFileListBox : public QListWidget {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TFileListBox& sender)>;

  // Lists the current folder with the mask "*.*" and the type ftNormal.
  explicit TFileListBox(QWidget* parent = nullptr);

  // Setting a folder, a mask or the file types reads the names again when
  // the value changed. A folder that cannot be read lists nothing.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& folder);
  // Masks separated by ";" ("*.pas;*.dpr").
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask);
  TFileType FileType() const { return fileType_; }
  void SetFileType(TFileType fileType);
  bool ShowGlyphs() const { return showGlyphs_; }
  void SetShowGlyphs(bool value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  // The selected file's full path; empty when nothing is selected. Setting a
  // path takes its folder when that differs and selects its name; an empty
  // path, or a name the list lacks, leaves nothing selected.
  std::string FileName() const;
  void SetFileName(const std::string& path);
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int index);

  // The items: each file's name and its glyph (null for none). A glyph the
  // owner sets shows at the next painting and is the owner's to keep alive;
  // the list never frees one.
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int index) const { return items_[static_cast<size_t>(index)].Text; }
  const QPixmap* Glyph(int index) const { return items_[static_cast<size_t>(index)].Glyph; }
  void SetGlyph(int index, const QPixmap* glyph);

  // Reads the folder's names again.
  void Update();
  // Paints item Index into Rect with the painter's brush and pen, which are
  // set for the selected or normal state.
  void PaintItem(QPainter& canvas, int index, const QRect& rect);

  // The user selected an item (with the mouse or the keys); an item was
  // double-clicked.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;

 protected:
  // Fills the items with the folder's names and their own glyphs.
  virtual void ReadFileNames();
  virtual void DrawItem(QPainter& canvas, int index, const QRect& rect);
  // The glyph, then Text, as the item's look.
  void DrawItemText(QPainter& canvas, int index, const QRect& rect, const std::string& text);

 private:
  struct TItem {
    std::string Text;
    const QPixmap* Glyph;
  };

  // The list's own glyphs, by TFileKind.
  std::array<QPixmap, 3> kindGlyphs_;
  std::vector<TItem> items_;
  std::string directory_;
  std::string mask_ = "*.*";
  TFileType fileType_ = ftNormal;
  bool showGlyphs_ = false;
  int itemHeight_ = 16;
  bool selecting_ = false;
};

// Fires OnReadFileNames after every reading of the names, so the owner can
// set glyphs of its own, and asks OnGetItemText for the text of each item it
// draws (the item itself keeps the file's name).
class TDrawFileListBox : public TFileListBox {
  Q_OBJECT

 public:
  using TGetItemTextEvent = std::function<void(TDrawFileListBox& sender, std::string& text)>;

  using TFileListBox::TFileListBox;

  TNotifyEvent OnReadFileNames;
  TGetItemTextEvent OnGetItemText;

 protected:
  void ReadFileNames() override;
  void DrawItem(QPainter& canvas, int index, const QRect& rect) override;
};
