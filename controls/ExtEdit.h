// Combo boxes of the control library: the search combo box, which selects
// items while the user types (in the list styles the typed text shows in a
// small hint over the box, in the edit styles the typed prefix is completed
// from the list), and the font combo box built on it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

#include <functional>

// The typed search text over a list-style combo box: never takes the focus
// or input, and only repaints when its text changes.
class TLookupComboHint : public QLabel {
 public:
  explicit TLookupComboHint(QWidget& owner);
  // Shows the hint at Rect (screen coordinates) with Text.
  void ActivateHint(const QRect& rect, const QString& text);
};

// The list styles are the non-editable combo box; the edit styles the
// editable one.
class TCustomSearchComboBox : public QComboBox {
  Q_OBJECT

 public:
  using TListPickEvent = std::function<void(TCustomSearchComboBox& sender, int index)>;
  using TNotifyEvent = std::function<void(TCustomSearchComboBox& sender)>;

  explicit TCustomSearchComboBox(QWidget* parent = nullptr);

  bool FastSearch() const { return fastSearch_; }
  void SetFastSearch(bool value) { fastSearch_ = value; }
  // A sorted box keeps its items in CompareText order (add them through
  // AddItem) and bisects them when searching.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  int AddItem(const QString& text, const QVariant& data = {});

  bool DroppedDown() const { return droppedDown_; }
  // Accepting keeps the item (list styles) or the text (edit styles) the
  // list shows.
  void CloseDropDown(bool accept);
  // The typed text of a list style; empty while no hint shows.
  QString SearchText() const { return searchText_; }
  // Shows Text in the hint over the box, or hides the hint for an empty one.
  void ShowSearchHint(const QString& text);
  TLookupComboHint* Hint() const { return hint_; }

  void showPopup() override;
  void hidePopup() override;

  // The user picked an item of the list.
  TListPickEvent OnListPick;
  // The list closed.
  TNotifyEvent OnCloseUp;
  // The user changed the selection or the text, also by the fast search.
  TNotifyEvent OnChange;

 protected:
  virtual void ListPick();
  virtual void CloseUp();
  void Change();

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // The keys of the box, its edit field and its open list; true when used up.
  bool HandleKey(QKeyEvent* event);
  void Search(QChar typed, bool backspace);
  void PopupClosed();
  QStringList Items() const;

  bool autoDropDown_ = true;
  bool fastSearch_ = true;
  bool sorted_ = false;
  bool droppedDown_ = false;
  QString searchText_;
  QPointer<TLookupComboHint> hint_;
  QAbstractItemView* listView_ = nullptr;
};

enum class TFontDevice { fdScreen, fdPrinter, fdBoth };
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Font type bits held as each item's data (Qt::UserRole).
enum : int { kRasterFontType = 1, kDeviceFontType = 2, kTrueTypeFontType = 4 };

// The installed fonts, sorted, filtered by pitch (fixed pitch: every
// printable ASCII character equally wide, IsFixedWidthFamily) and by outline
// (TrueType) fonts. The list is filled when the box is first shown or its FontName is
// first set, and filled again when its font changes. Fonts come from the
// font database; Linux has no separate printer fonts, so the printer part
// of the list is empty.
class TFontComboBox : public TCustomSearchComboBox {
  Q_OBJECT

 public:
  explicit TFontComboBox(QWidget* parent = nullptr);

  // The selected face; setting a face the list lacks leaves no selection.
  QString FontName() const { return currentText(); }
  void SetFontName(const QString& name);
  TFontDevice Device() const { return device_; }
  void SetDevice(TFontDevice value);
  bool TrueTypeOnly() const { return trueTypeOnly_; }
  void SetTrueTypeOnly(bool value);
  // Takes effect at the next filling of the list.
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value) { pitch_ = value; }
  int ItemHeight() const { return itemHeight_; }

  virtual void PopulateList();
  // Fills the list again, keeping the selected face when it is still there.
  void ReloadFonts();

  const QPixmap& TrueTypeGlyph() const { return trueTypeGlyph_; }
  const QPixmap& PrinterGlyph() const { return printerGlyph_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // What creating the box's window did: fill the list, keep the face.
  void CreateList();
  void ResetItemHeight();

  QPixmap trueTypeGlyph_;
  QPixmap printerGlyph_;
  TFontDevice device_ = TFontDevice::fdScreen;
  bool trueTypeOnly_ = false;
  TFontPitch pitch_ = TFontPitch::fpDefault;
  bool listExists_ = false;
  bool creating_ = false;
  int itemHeight_ = 0;
};

// Registers with the in-place editors which keys the edit with a button, the
// date edit and the search combo box keep for themselves. Called once at
// start, before any window exists; a second call does nothing.
void RegisterEditKeyTests();
