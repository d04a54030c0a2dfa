// The base of every window of the windowed program except the progress
// window: saved placement per window class, files dropped from the desktop,
// a caption text held by the window with its caption style, the bevel of
// modal and dialog windows, and Enter acting as Tab on request.
// The behaviour lives in TAdvFormCore; TAdvForm (a main window) and
// TAdvDialog (a dialog) are thin Qt bases over it.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/CaptionStyle.h"
#include "controls/Placement.h"
#include "support/Classes2.h"

// fsMDIChild and fsMDIForm only change the placement flag that names them;
// fsStayOnTop keeps the window above the others.
enum class TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };

class TAdvFormCore : public TComponent {
 public:
  // KeyName is the window's settings key name; the key is closed when the
  // handler runs, so a handler storing values of its own opens it itself.
  using TPlacementEvent = std::function<void(QWidget& sender, const std::string& keyName)>;
  // Files are whole local paths in the order the desktop gave them; Pos is
  // where they were dropped, in the window's coordinates (childAt tells the
  // control). The list is the window's own, valid during the call.
  using TFilesDroppedEvent =
      std::function<void(QWidget& sender, const std::vector<std::string>& files, QPoint pos)>;
  using THotKeyEvent = std::function<void(QWidget& sender, int index)>;

  TAdvFormCore(const TAdvFormCore&) = delete;
  TAdvFormCore& operator=(const TAdvFormCore&) = delete;

  // The caption is also the window's title, which the desktop draws.
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // The look of an own caption. The desktop draws every caption and frame,
  // so only Frame3D has an effect: the client bevel (ClientBevelStyle).
  TCaptionStyle& CaptionStyle() { return captionStyle_; }
  const TCaptionStyle& CaptionStyle() const { return captionStyle_; }
  // True: the system (the desktop) draws the caption (UseSystemCaptionFor
  // with ThemeActive).
  virtual bool UseSystemCaption() const;
  // Whether the caption shows the active state: the window is the active
  // one. No Qt window is an MDI child of the main window, so a window whose
  // FormStyle is fsMDIChild is never active.
  virtual bool GetFormActive() const;
  // Without effect: a window cannot paint its caption bar on the desktop.
  virtual void PaintCaption(bool /*active*/) {}
  TFormBorderStyle BorderStyle() const;
  // After a change of the caption style: repaints the client area, whose
  // bevel follows Frame3D; the frame is the desktop's.
  void RefreshFrame();

  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool value);
  TPlacementOptions PlacementOptions() const { return placementOptions_; }
  void SetPlacementOptions(TPlacementOptions value) { placementOptions_ = value; }
  bool ReturnAsTab() const { return returnAsTab_; }
  void SetReturnAsTab(bool value);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value);

  // Kept for the windows' settings but without effect: the opening animation
  // would draw on the desktop, and the window menu and global hot keys belong
  // to the desktop.
  bool Explode() const { return explode_; }
  void SetExplode(bool value) { explode_ = value; }
  QMenu* SystemMenu() const { return systemMenu_; }
  void SetSystemMenu(QMenu* menu) { systemMenu_ = menu; }

  TPlacementEvent OnSavePlacement;
  TPlacementEvent OnRestorePlacement;
  TFilesDroppedEvent OnDropFiles;
  THotKeyEvent OnHotKey;

  // The window's settings key: GetComponentPath of the window, which is its
  // class name; every window class carries Q_OBJECT so that this names it.
  virtual std::string GetPlacementKey() const;
  // "Placement" under the window's key of AppRegistry; nothing is stored
  // while PlacementOptions is empty. A stored value that cannot be read
  // leaves the window as it was designed.
  virtual void SavePlacement();
  virtual void RestorePlacement();
  // Without effect: the window menu belongs to the desktop.
  virtual void UpdateSystemMenu() {}

  const std::vector<std::string>& DroppedFiles() const { return droppedFiles_; }

  // The window as a component: a form named by its class.
  std::string ClassName() const override;
  std::string Name() const override;
  const TComponent* Owner() const override;
  bool IsForm() const override { return true; }

  // The window's placement now, and taking back a saved one (the rules of
  // PlacementOptions and the border included); what SavePlacement writes and
  // RestorePlacement reads.
  TWindowPlacement CurrentPlacement() const;
  void ApplyPlacement(const TWindowPlacement& placement);

 protected:
  explicit TAdvFormCore(QWidget& form);
  ~TAdvFormCore() override;

  // The thin bases route every event of the window through here; Inherited
  // is the Qt base's handling.
  bool FormEvent(QEvent* event, const std::function<bool(QEvent*)>& inherited);
  // The window closes (or the program quits) while it is whole: saves the
  // placement once per showing.
  void WindowClosing();

 private:
  class ReturnAsTabFilter;

  void FirstShow();
  bool DragAccepted(QEvent* event) const;
  void Drop(QDropEvent* event);
  bool IsSizeable() const;
  void PaintClientBevel();

  QWidget& form_;
  QString caption_;
  TCaptionStyle captionStyle_{*this};
  TFormStyle formStyle_ = TFormStyle::fsNormal;
  bool explode_ = false;
  QPointer<QMenu> systemMenu_;
  bool acceptFiles_ = false;
  TPlacementOptions placementOptions_ = kDefaultPlacementOptions;
  bool returnAsTab_ = false;
  bool placementRestored_ = false;
  bool placementUnsaved_ = false;
  std::vector<std::string> droppedFiles_;
  std::unique_ptr<ReturnAsTabFilter> returnAsTabFilter_;
};

// Gives a window the frame of a dialog: a title with the window menu and
// the close button, and no minimise or maximise button.
void SetDialogFrame(QWidget& window);

class TAdvForm : public QMainWindow, public TAdvFormCore {
  Q_OBJECT

 public:
  explicit TAdvForm(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

class TAdvDialog : public QDialog, public TAdvFormCore {
  Q_OBJECT

 public:
  // With the frame of a dialog (SetDialogFrame). Shown without a parent,
  // it belongs to the active window, as a dialog of that window.
  explicit TAdvDialog(QWidget* parent = nullptr);
  // A dialog ends through here without a close event.
  void done(int result) override;

 protected:
  bool event(QEvent* event) override;
};
