// The search and font combo boxes, and the start code of the edit unit,
// which registers the key tests of its edit controls.
#include "controls/ExtEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/DateEdit.h"
#include "controls/EditButton.h"
#include "controls/FontFallback.h"
#include "controls/GridEditor.h"
#include "controls/IncrementalSearch.h"
#include "controls/xGraph.h"

// --- TLookupComboHint ---

TLookupComboHint::TLookupComboHint(QWidget& owner)
    : QLabel(&owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  // The hint is shown without being activated and lets mouse events pass through. Typing therefore
  // stays with the combo box, and clicks reach whatever lies under the hint.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  // The hint copies the owner's palette and font, so the typed text looks like the box it covers.
  setPalette(owner.palette());
  setFont(owner.font());
}

// The rect is in screen coordinates because the hint is a tool-tip window. raise() puts it above
// other windows, such as the open list, each time it is shown.
void TLookupComboHint::ActivateHint(const QRect& rect, const QString& text) {
  setGeometry(rect);
  setText(text);
  show();
  raise();
}

// --- TCustomSearchComboBox ---

TCustomSearchComboBox::TCustomSearchComboBox(QWidget* parent) : QComboBox(parent) {
  // With NoInsert, pressing Return in an edit style never adds the typed text as a new item.
  // Search sets the edit text itself.
  setInsertPolicy(QComboBox::NoInsert);
  // activated fires only when the user picks an item. The pick is reported first and then the
  // change.
  connect(this, &QComboBox::activated, this, [this] {
    ListPick();
    Change();
  });
  // Calling view() creates the list view. It is kept here so eventFilter can compare against it
  // without calling view() again. The filter routes the open list's keys to HandleKey and catches
  // its Hide event.
  listView_ = view();
  listView_->installEventFilter(this);
}

// The flag is stored even when nothing is sorted. A stable sort keeps items that compare equal in
// their old order. The items are then rebuilt with clear and addItem. For example, "b","a" becomes
// "a","b".
void TCustomSearchComboBox::SetSorted(bool value) {
  sorted_ = value;
  if (!value || count() < 2) return;
  std::vector<std::pair<QString, QVariant>> items;
  for (int i = 0; i < count(); ++i) items.emplace_back(itemText(i), itemData(i));
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  const QString current = currentText();
  clear();
  for (const auto& [text, data] : items) addItem(text, data);
  // The selection is restored by text, so with duplicate texts findText picks the first match.
  setCurrentIndex(findText(current));
}

// upper_bound gives the index after the last item equal to text, so equal texts keep their
// insertion order. For example, adding "b" to "a","c" inserts at 1, and adding "c" inserts at 2.
// The position is valid only if the items are already in CompareText order.
int TCustomSearchComboBox::AddItem(const QString& text, const QVariant& data) {
  int at = count();
  if (sorted_) {
    const QStringList items = Items();
    at = static_cast<int>(std::upper_bound(items.begin(), items.end(), text,
                                           [](const QString& a, const QString& b) {
                                             return CompareText(a, b) < 0;
                                           }) -
                          items.begin());
  }
  insertItem(at, text, data);
  return at;
}

QStringList TCustomSearchComboBox::Items() const {
  QStringList items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i) items.push_back(itemText(i));
  return items;
}

void TCustomSearchComboBox::ShowSearchHint(const QString& text) {
  // The text is stored even when empty, so SearchText is empty while no hint shows.
  searchText_ = text;
  if (text.isEmpty()) {
    if (hint_) hint_->hide();
    return;
  }
  // Over the edit area, left of the drop button.
  QRect area = rect();
  // 16 pixels are left for the drop button, then the area is inset by 2 pixels on each side and 3
  // pixels top and bottom. For example, a 120×22 box, rect (0,0)-(119,21), gives (2,3)-(101,18)
  // before mapping to the screen.
  area.setRight(area.right() - 16);
  area.adjust(2, 3, -2, -3);
  if (!hint_) hint_ = new TLookupComboHint(*this);
  hint_->ActivateHint(QRect(mapToGlobal(area.topLeft()), mapToGlobal(area.bottomRight())), text);
}

void TCustomSearchComboBox::showPopup() {
  QComboBox::showPopup();
  // The flag is set after the base class opens the list. PopupClosed and CloseDropDown test it.
  droppedDown_ = true;
}

void TCustomSearchComboBox::hidePopup() {
  QComboBox::hidePopup();
  PopupClosed();
}

void TCustomSearchComboBox::PopupClosed() {
  // Closing can arrive twice, once through hidePopup and once through the list view's Hide event.
  // The flag makes only the first arrival clear the hint and call CloseUp.
  if (!droppedDown_) return;
  droppedDown_ = false;
  ShowSearchHint({});
  CloseUp();
}

void TCustomSearchComboBox::CloseDropDown(bool accept) {
  if (!droppedDown_) return;
  if (!accept) {
    hidePopup();
  } else if (!isEditable()) {
    // The highlighted row is read while the list is still open. It then becomes the current item,
    // and ListPick is reported only for a real row, not -1.
    const int row = view()->currentIndex().row();
    hidePopup();
    setCurrentIndex(row);
    if (row >= 0) ListPick();
  } else {
    // The edit text is saved before hiding and set back afterwards, with the cursor at its end.
    // This way closing keeps what the edit field showed.
    const QString text = currentText();
    hidePopup();
    setEditText(text);
    lineEdit()->setCursorPosition(static_cast<int>(text.size()));
  }
}

void TCustomSearchComboBox::ListPick() {
  if (OnListPick) OnListPick(*this, currentIndex());
}

void TCustomSearchComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(*this);
}

void TCustomSearchComboBox::Change() {
  if (OnChange) OnChange(*this);
}

bool TCustomSearchComboBox::event(QEvent* event) {
  // The edit field of an editable box gets the keys first. It is still being
  // constructed when it is added, so every child is watched and the filter
  // picks out the edit field.
  if (event->type() == QEvent::ChildAdded) static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
  return QComboBox::event(event);
}

bool TCustomSearchComboBox::eventFilter(QObject* watched, QEvent* event) {
  // The list view is asked for only once it exists: asking creates it.
  const bool list = listView_ && watched == listView_;
  const bool ours = list || (lineEdit() && watched == lineEdit());
  // A key that HandleKey uses up is stopped here, before the edit field or the list handles it.
  if (ours && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
    return true;
  // This catches a list closed by other means than hidePopup, such as a click outside it.
  if (list && event->type() == QEvent::Hide) PopupClosed();
  return QComboBox::eventFilter(watched, event);
}

// This handles keys reaching the box itself, which in a list style has no edit field.
void TCustomSearchComboBox::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

// Losing focus or a mouse click ends the typed search, so the hint is hidden.
void TCustomSearchComboBox::focusOutEvent(QFocusEvent* event) {
  ShowSearchHint({});
  QComboBox::focusOutEvent(event);
}

void TCustomSearchComboBox::mousePressEvent(QMouseEvent* event) {
  ShowSearchHint({});
  QComboBox::mousePressEvent(event);
}

bool TCustomSearchComboBox::HandleKey(QKeyEvent* event) {
  const bool listStyle = !isEditable();
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // Space toggles the list only in list styles, where it is not text. Keypad plus toggles it in
  // every style.
  if ((key == Qt::Key_Space && listStyle) || (key == Qt::Key_Plus && keypad)) {
    if (droppedDown_) {
      CloseDropDown(true);
    } else {
      showPopup();
    }
    return true;
  }
  // In a list style, Delete leaves the box with no selection (index -1).
  if (key == Qt::Key_Delete && listStyle) {
    setCurrentIndex(-1);
    return true;
  }
  // Return, Enter and Escape are used up even while the list is closed. In that case CloseDropDown
  // does nothing.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    CloseDropDown(true);
    return true;
  }
  if (key == Qt::Key_Escape) {
    CloseDropDown(false);
    return true;
  }

  const bool backspace = key == Qt::Key_Backspace;
  const QString text = event->text();
  // Fast search takes only Backspace or a key whose first character is at or above a space.
  // Control characters go on to the base class.
  if (!fastSearch_ || (!backspace && (text.isEmpty() || text[0] < QChar(u' ')))) return false;
  // Combinations with Ctrl or Alt are left to the base class handling.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // Backspace passes a null character, which Search ignores in favour of removing a character.
  Search(backspace ? QChar() : text[0], backspace);
  Change();
  return true;
}

void TCustomSearchComboBox::Search(QChar typed, bool backspace) {
  QLineEdit* edit = lineEdit();
  // The edit field's selection is saved before showPopup and set again after it, so the search
  // below works on the user's own selection.
  if (autoDropDown_ && !droppedDown_) {
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selStart = edit && edit->hasSelectedText() ? edit->selectionStart() : cursor;
    const int selLength = edit ? static_cast<int>(edit->selectedText().size()) : 0;
    showPopup();
    if (edit) edit->setSelection(selStart, selLength);
  }

  if (!edit) {
    // In a list style the term grows from the stored search text. For example, "ab" plus 'c' gives
    // "abc", and Backspace on "ab" gives "a". A term chopped to empty hides the hint.
    QString term = searchText_;
    if (backspace) {
      term.chop(1);
    } else {
      term += typed;
    }
    ShowSearchHint(term);
    setCurrentIndex(FindItemByPrefix(Items(), term, sorted_));
    // The list view's highlight follows the new current item, so an open list shows the match.
    view()->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
    return;
  }

  // Without a selection, the start and end are both the cursor, so the typed character is inserted
  // there.
  const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int selEnd = edit->hasSelectedText() ? edit->selectionEnd() : selStart;
  const TEditSearch search = EditSearchTerm(edit->text(), selStart, selEnd, typed, backspace);
  const int found = FindItemByPrefix(Items(), search.Term, sorted_);
  // A match replaces the edit text with the full item text. Otherwise item 0 is made current and
  // the typed term is kept as the text.
  if (found >= 0) {
    setCurrentIndex(found);
    setEditText(itemText(found));
  } else {
    setCurrentIndex(0);
    setEditText(search.Term);
  }
  view()->setCurrentIndex(model()->index(currentIndex(), modelColumn()));
  // Everything from SelectFrom to the end is selected, so the next key replaces the completed
  // part. For example, with text "Arial" and SelectFrom 2, "ial" is selected.
  edit->setSelection(search.SelectFrom, static_cast<int>(edit->text().size()) - search.SelectFrom);
}

// --- TFontComboBox ---

namespace {

constexpr int kGlyphWidth = 20;
constexpr int kGlyphHeight = 12;

// The pixmap starts transparent, so only the drawn strokes cover the list background.
QPixmap MakeGlyph(const std::function<void(QPainter&)>& draw) {
  QPixmap glyph(kGlyphWidth, kGlyphHeight);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  draw(painter);
  return glyph;
}

// A face with a glyph for outline (TrueType) and printer fonts.
class TFontItemDelegate : public QStyledItemDelegate {
 public:
  explicit TFontItemDelegate(TFontComboBox& combo) : QStyledItemDelegate(&combo), combo_(combo) {}

  // The background is filled by hand, with the highlight colour for the selected row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const int type = index.data(Qt::UserRole).toInt();
    // The TrueType bit wins over the device bit. Raster fonts get no glyph.
    const QPixmap* glyph = (type & kTrueTypeFontType)  ? &combo_.TrueTypeGlyph()
                           : (type & kDeviceFontType) ? &combo_.PrinterGlyph()
                                                      : nullptr;
    if (glyph)
      painter->drawPixmap(option.rect.left() + 2,
                          option.rect.top() + (option.rect.height() - glyph->height()) / 2, *glyph);
    // The text always starts kGlyphWidth + 6 pixels in, even without a glyph, so face names line
    // up. For example, a row at x=0 starts its text at 26.
    const int textLeft = option.rect.left() + (glyph ? glyph->width() : kGlyphWidth) + 6;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(textLeft, option.rect.top(), option.rect.right() - textLeft, option.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The height comes from the combo's ItemHeight, so every row is the same height.
    return {QStyledItemDelegate::sizeHint(option, index).width() + kGlyphWidth + 6, combo_.ItemHeight()};
  }

 private:
  // The delegate is a child of the combo, so this reference does not outlive it.
  TFontComboBox& combo_;
};

}  // namespace

// Both glyphs are drawn once here and shared by every row. The TrueType glyph is a grey "T" with a
// black "T" offset over it, and the printer glyph is two rectangles.
TFontComboBox::TFontComboBox(QWidget* parent)
    : TCustomSearchComboBox(parent),
      trueTypeGlyph_(MakeGlyph([](QPainter& p) {
        QFont font = p.font();
        font.setPixelSize(kGlyphHeight - 1);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(QRect(1, 0, kGlyphWidth - 1, kGlyphHeight), Qt::AlignLeft | Qt::AlignVCenter, "T");
        p.setPen(Qt::black);
        p.drawText(QRect(6, 1, kGlyphWidth - 6, kGlyphHeight), Qt::AlignLeft | Qt::AlignVCenter, "T");
      })),
      printerGlyph_(MakeGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(6, 0, 8, 4);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(2, 4, 16, 6);
      })) {
  // Before the list exists, ResetItemHeight only computes the height.
  setEditable(false);
  SetSorted(true);
  setItemDelegate(new TFontItemDelegate(*this));
  ResetItemHeight();
  // A change to the installed fonts refills an existing list.
  connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TFontComboBox::ReloadFonts);
}

void TFontComboBox::PopulateList() {
  // The list is filled lazily. Nothing is loaded before CreateList sets listExists_.
  if (!listExists_) return;
  clear();
  // The screen's fonts; there are no printer fonts to add.
  if (device_ == TFontDevice::fdPrinter) return;
  QStringList faces = QFontDatabase::families();
  std::stable_sort(faces.begin(), faces.end(),
                   [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
  for (const QString& face : faces) {
    // Smoothly scalable faces count as TrueType, and all others as raster.
    const int type = QFontDatabase::isSmoothlyScalable(face) ? kTrueTypeFontType : kRasterFontType;
    if (trueTypeOnly_ && !(type & kTrueTypeFontType)) continue;
    // Measured: the spacing flag misses fixed-width faces such as "Noto Sans Mono".
    if (pitch_ != TFontPitch::fpDefault && IsFixedWidthFamily(face) != (pitch_ == TFontPitch::fpFixed)) continue;
    // addItem stores the type at Qt::UserRole, where the delegate reads it. Order comes from the
    // sort above, so AddItem is not needed.
    addItem(face, type);
  }
  // The list is left without a selection. Callers restore the face by name afterwards.
  setCurrentIndex(-1);
}

void TFontComboBox::CreateList() {
  // While creating_ is set, SetFontName does not report Change.
  creating_ = true;
  // The face is read before the list is cleared, so it can be selected again.
  const QString name = FontName();
  listExists_ = true;
  // If filling throws, creating_ is reset before the exception is rethrown, so later SetFontName
  // calls report changes again.
  try {
    PopulateList();
    SetFontName(name);
  } catch (...) {
    creating_ = false;
    throw;
  }
  creating_ = false;
}

void TFontComboBox::SetFontName(const QString& name) {
  // Setting the current face again does nothing.
  if (name == currentText()) return;
  if (!listExists_) CreateList();
  // Matching ignores case. For example, "arial" selects "Arial". A face the list lacks leaves
  // index -1.
  const QString wanted = name.toUpper();
  int found = -1;
  for (int i = 0; i < count() && found < 0; ++i)
    if (itemText(i).toUpper() == wanted) found = i;
  setCurrentIndex(found);
  // Change is reported even when no face matched.
  if (!creating_) Change();
}

void TFontComboBox::ReloadFonts() {
  if (!listExists_) return;
  const QString name = FontName();
  // The guard's destructor runs when the method leaves, also on an exception. It reports Change if
  // the selected face differs from the one before the reload.
  struct ChangeWhenDifferent {
    TFontComboBox& combo;
    const QString& name;
    // The guard holds a reference to name, which is declared before the guard and so outlives it.
    ~ChangeWhenDifferent() {
      if (combo.FontName() != name) combo.Change();
    }
  } afterwards{*this, name};
  PopulateList();
  SetFontName(name);
}

void TFontComboBox::SetDevice(TFontDevice value) {
  // The list is reloaded only when the value really changes.
  if (value == device_) return;
  device_ = value;
  ReloadFonts();
}

void TFontComboBox::SetTrueTypeOnly(bool value) {
  if (value == trueTypeOnly_) return;
  trueTypeOnly_ = value;
  ReloadFonts();
}

void TFontComboBox::ResetItemHeight() {
  // The row height is the font height plus 2, but at least the glyph's 12 pixels. For example, a
  // font height of 13 gives 15.
  itemHeight_ = std::max(GetFontHeight(font()) + 2, trueTypeGlyph_.height());
  if (listExists_) CreateList();
}

void TFontComboBox::showEvent(QShowEvent* event) {
  // The first show fills the list if no face has been set yet.
  if (!listExists_) CreateList();
  TCustomSearchComboBox::showEvent(event);
}

void TFontComboBox::changeEvent(QEvent* event) {
  TCustomSearchComboBox::changeEvent(event);
  // The base class handles the change first. The row height then follows the new font, and an
  // existing list is rebuilt.
  if (event->type() == QEvent::FontChange) ResetItemHeight();
}

// --- Start of the edit unit ---

namespace {

bool IsKeypadPlus(int key, Qt::KeyboardModifiers shift) {
  return key == Qt::Key_Plus && (shift & Qt::KeypadModifier);
}

// The keys with which each control opens its button action, calendar or
// list, as an in-place editor keeps them.
bool OpeningKey(int key, Qt::KeyboardModifiers shift) {
  // The opening keys are Space, keypad plus, and Alt with Up or Down.
  return key == Qt::Key_Space || IsKeypadPlus(key, shift) ||
         ((key == Qt::Key_Up || key == Qt::Key_Down) && (shift & Qt::AltModifier));
}

// The edit with a button keeps the editor's keys plus keypad plus, but not Space or Alt+arrows.
bool EditButtonWantsKey(QWidget* control, int key, Qt::KeyboardModifiers shift) {
  return EditorWantsKey(control, key, shift) || IsKeypadPlus(key, shift);
}

// The date edit keeps every key while its calendar shows. If the cast fails, only the key tests
// apply.
bool DateEditWantsKey(QWidget* control, int key, Qt::KeyboardModifiers shift) {
  const auto* edit = qobject_cast<TCustomDateEdit*>(control);
  return (edit && edit->CalendarShowing()) || EditorWantsKey(control, key, shift) || OpeningKey(key, shift);
}

// The search combo keeps every key while its list is open. Only editable boxes use the editor's
// text-key test, and the opening keys apply in every style.
bool SearchComboBoxWantsKey(QWidget* control, int key, Qt::KeyboardModifiers shift) {
  const auto* combo = qobject_cast<TCustomSearchComboBox*>(control);
  return (combo && combo->DroppedDown()) || (combo && combo->isEditable() && EditorWantsKey(control, key, shift)) ||
         OpeningKey(key, shift);
}

}  // namespace

void RegisterEditKeyTests() {
  // The static flag makes every later call return at once.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Each test is registered under its class's meta-object.
  RegisterEditKeyHandler(&TCustomEditButton::staticMetaObject, EditButtonWantsKey);
  RegisterEditKeyHandler(&TCustomDateEdit::staticMetaObject, DateEditWantsKey);
  RegisterEditKeyHandler(&TCustomSearchComboBox::staticMetaObject, SearchComboBoxWantsKey);
}
