// The folder list, the drive selector and the filter selector.
#include "controls/FolderControls.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "support/ExTools.h"

namespace {

// A row at level 3 starts 24 pixels in.
constexpr int kIndent = 8;  // pixels per level of a folder row

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&::free)> folder(::getcwd(nullptr, 0), ::free);
  // When getcwd fails the list starts on the root.
  return folder ? folder.get() : "/";
}

std::vector<std::string> SystemDriveRoots() {
  std::ifstream mounts("/proc/self/mounts");
  // An unreadable file gives empty text, for which DriveRoots returns only "/".
  return DriveRoots(std::string(std::istreambuf_iterator<char>(mounts), {}));
}

// Indents each folder row by its level, at the list's item height.
class TFolderRowDelegate : public QStyledItemDelegate {
 public:
  explicit TFolderRowDelegate(TDirectoryListBox& list) : QStyledItemDelegate(&list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem indented(option);
    const auto row = static_cast<size_t>(index.row());
    // A row without an entry in items_ is painted unindented.
    if (row < list_.Items().size()) indented.rect.setLeft(option.rect.left() + list_.Items()[row].Level * kIndent);
    QStyledItemDelegate::paint(painter, indented, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto row = static_cast<size_t>(index.row());
    const int level = row < list_.Items().size() ? list_.Items()[row].Level : 0;
    // Widths grow with the level, so deep rows widen the list's scroll range.
    return {QStyledItemDelegate::sizeHint(option, index).width() + level * kIndent, list_.ItemHeight()};
  }

 private:
  TDirectoryListBox& list_;
};

}  // namespace

// --- TDirectoryListBox ---

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent), directory_(CurrentFolder()) {
  setItemDelegate(new TFolderRowDelegate(*this));
  // Rows differ in width by their level, so sizes are asked row by row.
  setUniformItemSizes(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  // Opening a row rebuilds every row, since the chosen folder becomes the shown one.
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { OpenItem(row(item)); });
  ReadDirectories();
}

void TDirectoryListBox::SetDirectory(const std::string& folder) {
  // A relative folder is taken from the current folder.
  const std::string value = folder.empty() ? "/" : ExpandFileName(folder);
  if (value == directory_) return;
  directory_ = value;
  // Rows first, then the file list, then the signal, so a listener such as the drive selector
  // reads the new Directory().
  ReadDirectories();
  if (fileList_) fileList_->SetDirectory(directory_);
  emit DirectoryChanged();
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList) {
  fileList_ = fileList;
  // Binding moves the file list to this folder at once.
  if (fileList_) fileList_->SetDirectory(directory_);
}

void TDirectoryListBox::SetItemHeight(int height) {
  itemHeight_ = height;
  doItemsLayout();
}

void TDirectoryListBox::OpenItem(int index) {
  // Ignores -1, which currentRow gives when no row is current.
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  SetDirectory(items_[static_cast<size_t>(index)].Path);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  // Enter opens the selected folder (itemActivated does not fire for it on
  // every style).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter is consumed here and not passed to the list.
    OpenItem(currentRow());
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::ReadDirectories() {
  // The current row is the last opened one, the folder itself: for "/home/a" the rows "/", "home"
  // and "a" are open and row 2 is selected.
  items_ = DirectoryItems(directory_);
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  clear();
  int current = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    const TDirectoryItem& item = items_[i];
    addItem(new QListWidgetItem(item.Open ? open : closed, PathText(item.Text)));
    if (item.Open) current = static_cast<int>(i);
  }
  setCurrentRow(current);
}

// --- TDriveComboBox ---

TDriveComboBox::TDriveComboBox(QWidget* parent) : TDriveComboBox(SystemDriveRoots(), parent) {}

TDriveComboBox::TDriveComboBox(const std::vector<std::string>& roots, QWidget* parent)
    : QComboBox(parent), roots_(roots) {
  // Items and roots_ share their order, so a combo index indexes roots_.
  for (const std::string& root : roots_) addItem(PathText(root));
  connect(this, &QComboBox::activated, this, [this](int index) {
    // activated fires only for the user's choice, not for setCurrentIndex, so ShowDriveOf does not
    // open a folder again.
    if (dirList_ && index >= 0) dirList_->SetDirectory(roots_[static_cast<size_t>(index)]);
  });
}

std::string TDriveComboBox::Drive() const {
  const int index = currentIndex();
  return index >= 0 ? roots_[static_cast<size_t>(index)] : std::string();
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
  // Drops the connection to the previous folder list so it no longer moves this selector.
  if (dirList_) disconnect(dirList_, nullptr, this, nullptr);
  dirList_ = dirList;
  if (!dirList_) return;
  connect(dirList_, &TDirectoryListBox::DirectoryChanged, this, [this] { ShowDriveOf(dirList_->Directory()); });
  ShowDriveOf(dirList_->Directory());
}

void TDriveComboBox::ShowDriveOf(const std::string& folder) {
  const std::string root = DriveOfFolder(folder, roots_);
  const auto found = std::find(roots_.begin(), roots_.end(), root);
  // A root missing from roots_ leaves the shown one as it is.
  if (found != roots_.end()) setCurrentIndex(static_cast<int>(found - roots_.begin()));
}

// --- TFilterComboBox ---

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  connect(this, &QComboBox::currentIndexChanged, this, [this] { ApplyMask(); });
}

void TFilterComboBox::SetFilter(const std::string& filter) {
  filter_ = filter;
  entries_ = ParseFilter(filter);
  {
    // The blocker keeps clear and addItem from each applying a mask; ApplyMask runs once after the
    // filling.
    const QSignalBlocker quiet(this);
    clear();
    for (const TFilterEntry& entry : entries_) addItem(PathText(entry.Description));
    setCurrentIndex(entries_.empty() ? -1 : 0);
  }
  ApplyMask();
}

std::string TFilterComboBox::Mask() const {
  const int index = currentIndex();
  // No entry chosen, or an index past the entries, gives the mask "*".
  return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(index)].Mask
                                                                 : std::string("*");
}

void TFilterComboBox::SetFileList(TFileListBox* fileList) {
  fileList_ = fileList;
  ApplyMask();
}

void TFilterComboBox::ApplyMask() {
  // SetMask reads the folder again only when the mask changed.
  if (fileList_) fileList_->SetMask(Mask());
}
