// The folder controls that go with the file list box: a folder list that
// shows where a folder lies and opens its sub-folders, a drive selector over
// the mounted file systems, and a filter selector. Each can be bound to the
// next: the drive selector to a folder list, the folder list and the filter
// selector to a file list, which then follows them. The folder navigator
// shows two columns of them.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QPointer>

#include <string>
#include <vector>

#include "controls/FileListBox.h"
#include "controls/FolderLogic.h"

class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  // Starts on the current folder.
  explicit TDirectoryListBox(QWidget* parent = nullptr);

  // The folder shown opened, without a trailing "/". Setting another one
  // reads its sub-folders, moves the bound file list there and emits
  // DirectoryChanged.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& folder);

  // The file list that lists the folder's files; null for none.
  TFileListBox* FileList() const { return fileList_; }
  void SetFileList(TFileListBox* fileList);

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);

  const std::vector<TDirectoryItem>& Items() const { return items_; }
  // Opens row Index's folder, as a double click or Enter on it does.
  void OpenItem(int index);

 signals:
  void DirectoryChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ReadDirectories();

  std::string directory_;
  std::vector<TDirectoryItem> items_;
  QPointer<TFileListBox> fileList_;
  int itemHeight_ = 16;
};

// The roots of the mounted file systems (Linux's drives); choosing one opens
// it in the bound folder list, and the selector shows the root that holds
// the folder list's folder.
class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  // Roots as DriveRoots gives them; the running system's when not given.
  explicit TDriveComboBox(QWidget* parent = nullptr);
  TDriveComboBox(const std::vector<std::string>& roots, QWidget* parent);

  const std::vector<std::string>& Roots() const { return roots_; }
  // The root shown; choosing another opens it in the folder list.
  std::string Drive() const;

  TDirectoryListBox* DirList() const { return dirList_; }
  void SetDirList(TDirectoryListBox* dirList);

 private:
  void ShowDriveOf(const std::string& folder);

  std::vector<std::string> roots_;
  QPointer<TDirectoryListBox> dirList_;
};

// The entries of a filter text; choosing one gives the bound file list its
// mask.
class TFilterComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TFilterComboBox(QWidget* parent = nullptr);

  // "description|masks" pairs; the first entry is chosen.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter);
  // The chosen entry's masks; "*" when there is none.
  std::string Mask() const;

  TFileListBox* FileList() const { return fileList_; }
  void SetFileList(TFileListBox* fileList);

 private:
  void ApplyMask();

  std::string filter_;
  std::vector<TFilterEntry> entries_;
  QPointer<TFileListBox> fileList_;
};
