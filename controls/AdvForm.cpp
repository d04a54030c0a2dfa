// The shared behaviour of the program's windows and its two thin Qt bases.
#include "controls/AdvForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "controls/xGraph.h"

namespace {

// The value name that SavePlacement writes and RestorePlacement reads under the window's settings
// key.
const char kPlacementValue[] = "Placement";

// Closes the settings key a window opened, also when an exception passes.
struct TKeyCloser {
  // Made only after OpenAppKey has returned true, so a key that failed to open is never closed.
  ~TKeyCloser() { AppRegistry->CloseKey(); }
};

// Right and Bottom lie one past the last pixel: x 10 and width 100 give Left 10 and Right 110,
// while QRect::right() would say 109.
TPlacementRect RectOf(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// The primary screen comes first and every other screen follows once; available geometry leaves
// out the desktop's panels. With no screen the list is empty.
std::vector<TPlacementRect> ScreenRects() {
  std::vector<TPlacementRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen())
    screens.push_back(RectOf(primary->availableGeometry()));
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(RectOf(screen->availableGeometry()));
  return screens;
}

// Wayland lets no client choose where its windows go.
bool DisplayCanPlaceWindows() {
  // The prefix also covers platform names such as "wayland-egl".
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Qt::WindowStates QtStateOf(TWindowState state) {
  switch (state) {
    case TWindowState::wsMinimized: return Qt::WindowMinimized;
    case TWindowState::wsMaximized: return Qt::WindowMaximized;
    case TWindowState::wsNormal: break;
  }
  return Qt::WindowNoState;
}

}  // namespace

// Sees every key press of the program while the window wants Enter as Tab,
// before the control with the focus does.
class TAdvFormCore::ReturnAsTabFilter : public QObject {
 public:
  explicit ReturnAsTabFilter(QWidget& form) : form_(form) {}

 protected:
  // Installed on the application, it sees the key presses of every object. It lets through
  // anything that is not Enter or Return, any Alt or Ctrl combination, non-widgets and widgets of
  // other windows. Returning true swallows the key, so the focused control never gets it. Shift
  // moves backwards.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || !widget ||
        widget->window() != &form_)
      return false;
    MoveFocus(!(key->modifiers() & Qt::ShiftModifier));
    return true;
  }

 private:
  // To the next (previous) control of the window that takes the focus by Tab.
  void MoveFocus(bool forward) {
    // Walks the focus chain, which wraps around, and stops once it is back at the start, so the
    // loop ends even when no control qualifies. Hidden, disabled and click-only controls, and
    // controls of other windows, are passed over.
    QWidget* current = QApplication::focusWidget();
    if (!current) return;
    QWidget* next = current;
    do {
      next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
      if (next->window() == &form_ && next->isVisible() && next->isEnabled() &&
          (next->focusPolicy() & Qt::TabFocus)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
      }
    } while (next != current);
  }

  QWidget& form_;
};

// Qt's base is built before this one, so the window title is already readable. The connection's
// context is the window, so it ends with the window. A window still visible at quit saves its
// placement through WindowClosing, whose flags allow one save per showing.
TAdvFormCore::TAdvFormCore(QWidget& form) : form_(form), caption_(form.windowTitle()) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, &form_, [this] {
      if (form_.isVisible()) WindowClosing();
    });
  }
}

TAdvFormCore::~TAdvFormCore() = default;

// setWindowTitle also raises WindowTitleChange, which FormEvent stores in caption_; the early
// return skips a title that has not changed.
void TAdvFormCore::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  form_.setWindowTitle(caption);
  if (!UseSystemCaption()) PaintCaption(GetFormActive());
}

bool TAdvFormCore::UseSystemCaption() const {
  return UseSystemCaptionFor(ThemeActive, captionStyle_.FillStyle(), captionStyle_.Frame3D(), BorderStyle());
}

bool TAdvFormCore::GetFormActive() const {
  return formStyle_ != TFormStyle::fsMDIChild && form_.isActiveWindow();
}

// Frameless is tested first, so a frameless tool window is bsNone. A window whose minimum and
// maximum sizes differ is sizeable; a fixed window is bsDialog when it is a QDialog, otherwise
// bsSingle.
TFormBorderStyle TAdvFormCore::BorderStyle() const {
  const Qt::WindowFlags flags = form_.windowFlags();
  const bool sizeable = IsSizeable();
  if (flags & Qt::FramelessWindowHint) return TFormBorderStyle::bsNone;
  if ((flags & Qt::WindowType_Mask) == Qt::Tool)
    return sizeable ? TFormBorderStyle::bsSizeToolWin : TFormBorderStyle::bsToolWindow;
  if (sizeable) return TFormBorderStyle::bsSizeable;
  return qobject_cast<const QDialog*>(&form_) ? TFormBorderStyle::bsDialog : TFormBorderStyle::bsSingle;
}

void TAdvFormCore::RefreshFrame() { form_.update(); }

void TAdvFormCore::PaintClientBevel() {
  // Style 0 means no bevel. This runs after the window's own paint handling.
  const int style = ClientBevelStyle(captionStyle_.Frame3D(), form_.isModal(), BorderStyle());
  if (style == 0) return;
  QPainter canvas(&form_);
  DrawBevel(canvas, form_.rect(), style);
}

// Both are needed: without setAcceptDrops Qt sends no drag events, and DragAccepted checks the
// flag.
void TAdvFormCore::SetAcceptFiles(bool value) {
  acceptFiles_ = value;
  form_.setAcceptDrops(value);
}

// The filter is installed once and removed by destroying it. With no application instance the
// value is recorded but no filter is installed.
void TAdvFormCore::SetReturnAsTab(bool value) {
  returnAsTab_ = value;
  if (!value) {
    returnAsTabFilter_.reset();
  } else if (!returnAsTabFilter_ && QCoreApplication::instance()) {
    returnAsTabFilter_ = std::make_unique<ReturnAsTabFilter>(form_);
    QCoreApplication::instance()->installEventFilter(returnAsTabFilter_.get());
  }
}

void TAdvFormCore::SetFormStyle(TFormStyle value) {
  const bool wasOnTop = formStyle_ == TFormStyle::fsStayOnTop;
  formStyle_ = value;
  const bool onTop = value == TFormStyle::fsStayOnTop;
  // Only a change into or out of fsStayOnTop touches Qt. The other styles are only stored; they
  // matter to GetFormActive and CurrentPlacement.
  if (onTop == wasOnTop) return;
  // Changing the flag hides a shown window; it comes back where it was,
  // without taking the focus.
  const bool visible = form_.isVisible();
  form_.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (!visible) return;
  const bool quiet = form_.testAttribute(Qt::WA_ShowWithoutActivating);
  form_.setAttribute(Qt::WA_ShowWithoutActivating);
  form_.show();
  // The attribute goes back to its earlier value, so later shows activate as before.
  form_.setAttribute(Qt::WA_ShowWithoutActivating, quiet);
}

std::string TAdvFormCore::GetPlacementKey() const { return GetComponentPath(this); }

std::string TAdvFormCore::ClassName() const { return form_.metaObject()->className(); }

std::string TAdvFormCore::Name() const { return form_.objectName().toStdString(); }

const TComponent* TAdvFormCore::Owner() const {
  const QWidget* parent = form_.parentWidget();
  // Null when there is no parent, or when the parent's window is not a TComponent.
  return parent ? dynamic_cast<const TComponent*>(parent->window()) : nullptr;
}

TWindowPlacement TAdvFormCore::CurrentPlacement() const {
  TWindowPlacement placement;
  const bool minimized = form_.isMinimized();
  const bool maximized = form_.isMaximized();
  // Flag bit 1 is set only for a minimized fsMDIChild. For a minimized or maximized window the
  // saved rectangle is its normal geometry, when valid, so restoring brings back the size it
  // returns to.
  placement.ShowCmd = ShowCmdOfState(minimized   ? TWindowState::wsMinimized
                                     : maximized ? TWindowState::wsMaximized
                                                 : TWindowState::wsNormal);
  if (formStyle_ == TFormStyle::fsMDIChild && minimized) placement.Flags |= 1;
  const QRect normal = (minimized || maximized) && form_.normalGeometry().isValid()
                           ? form_.normalGeometry()
                           : form_.geometry();
  placement.Normal = RectOf(normal);
  return placement;
}

void TAdvFormCore::ApplyPlacement(const TWindowPlacement& placement) {
  const std::optional<TPlacementRect> rect =
      AdjustNormalRect(placement.Normal, RectOf(form_.geometry()), placementOptions_, IsSizeable());
  if (!rect) return;
  const TPlacementRect onScreen = MoveOntoScreens(*rect, ScreenRects());
  if (DisplayCanPlaceWindows()) {
    form_.setGeometry(onScreen.Left, onScreen.Top, onScreen.Width(), onScreen.Height());
  } else {
    form_.resize(onScreen.Width(), onScreen.Height());
  }
  form_.setWindowState(QtStateOf(StateOfShowCmd(placement.ShowCmd)));
  form_.update();
}

void TAdvFormCore::SavePlacement() {
  // A PlacementOptions of 0 stores nothing, and neither does a failed open.
  if (placementOptions_ == 0 || !AppRegistry) return;
  // A failure to write is raised, and ends in the application's message box.
  if (!AppRegistry->OpenAppKey(GetPlacementKey(), true)) return;
  TKeyCloser closer;
  AppRegistry->WriteString(kPlacementValue, FormatPlacement(CurrentPlacement()));
}

void TAdvFormCore::RestorePlacement() {
  // Whatever goes wrong leaves the window as it was designed.
  if (!AppRegistry) return;
  try {
    std::optional<TWindowPlacement> placement;
    if (!AppRegistry->OpenAppKey(GetPlacementKey(), false)) return;
    {
      TKeyCloser closer;
      // The inner scope closes the key before ApplyPlacement and before FirstShow calls
      // OnRestorePlacement. A missing or unreadable value parses to nothing and leaves the window
      // alone.
      placement = ParsePlacement(AppRegistry->ReadStringDef(kPlacementValue, ""));
    }
    if (placement) ApplyPlacement(*placement);
  } catch (const std::exception&) {
  }
}

bool TAdvFormCore::IsSizeable() const { return form_.minimumSize() != form_.maximumSize(); }

void TAdvFormCore::FirstShow() {
  // Set before restoring, so the restore runs once per window even if it fails. WindowClosing also
  // needs it, so a window never shown saves nothing.
  placementRestored_ = true;
  RestorePlacement();
  if (OnRestorePlacement) OnRestorePlacement(form_, GetPlacementKey());
}

void TAdvFormCore::WindowClosing() {
  // placementUnsaved_ is set by each non-spontaneous Show and cleared here. A close event, done
  // and aboutToQuit therefore save at most once per showing.
  if (!placementRestored_ || !placementUnsaved_) return;
  placementUnsaved_ = false;
  SavePlacement();
  if (OnSavePlacement) OnSavePlacement(form_, GetPlacementKey());
}

bool TAdvFormCore::DragAccepted(QEvent* event) const {
  if (!acceptFiles_) return false;
  // The cast holds because this is called only for DragEnter, DragMove and Drop, whose events
  // derive from QDropEvent. One local file is enough to accept.
  const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

void TAdvFormCore::Drop(QDropEvent* event) {
  // The list is refilled on each drop with local paths only, converted by QFile::encodeName.
  droppedFiles_.clear();
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) droppedFiles_.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  event->acceptProposedAction();
  if (!droppedFiles_.empty() && OnDropFiles) OnDropFiles(form_, droppedFiles_, event->position().toPoint());
}

bool TAdvFormCore::FormEvent(QEvent* event, const std::function<bool(QEvent*)>& inherited) {
  switch (event->type()) {
    case QEvent::Show:
      // Show handlers of the window see the restored placement.
      if (!event->spontaneous()) {
        // Spontaneous shows, which the window system sends, such as a return from minimized,
        // neither restore nor open a new saving.
        placementUnsaved_ = true;
        if (!placementRestored_) FirstShow();
      }
      break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
      if (!DragAccepted(event)) break;
      static_cast<QDropEvent*>(event)->acceptProposedAction();
      // Accepted drag and drop events return without Qt's handling.
      return true;
    case QEvent::Drop:
      if (!DragAccepted(event)) break;
      Drop(static_cast<QDropEvent*>(event));
      return true;
    case QEvent::WindowTitleChange:
      // This keeps caption_ in step when the title is set directly.
      caption_ = form_.windowTitle();
      break;
    default:
      break;
  }
  const bool handled = inherited(event);
  // The bevel goes over what the window painted, under its controls.
  if (event->type() == QEvent::Paint) PaintClientBevel();
  // Checked after the inherited handling, so a close that a handler ignored saves nothing.
  if (event->type() == QEvent::Close && event->isAccepted()) WindowClosing();
  return handled;
}

// The window is passed as its QWidget base; QMainWindow is built first, so the reference is to a
// built widget.
TAdvForm::TAdvForm(QWidget* parent) : QMainWindow(parent), TAdvFormCore(*static_cast<QWidget*>(this)) {}

bool TAdvForm::event(QEvent* event) {
  return FormEvent(event, [this](QEvent* e) { return QMainWindow::event(e); });
}

void SetDialogFrame(QWidget& window) {
  // Explicit hints: without them a desktop may frame a dialog of no owner
  // as a main window.
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
}

TAdvDialog::TAdvDialog(QWidget* parent) : QDialog(parent), TAdvFormCore(*static_cast<QWidget*>(this)) {
  SetDialogFrame(*this);
}

void TAdvDialog::done(int result) {
  // done hides the dialog without a close event, so the placement is saved here, before the dialog
  // hides.
  WindowClosing();
  QDialog::done(result);
}

bool TAdvDialog::event(QEvent* event) {
  // A dialog made without an owner window belongs to the window it is
  // opened from, so that the desktop frames it as that window's dialog.
  if (event->type() == QEvent::Show && parentWidget() == nullptr && windowHandle() &&
      !windowHandle()->transientParent()) {
    QWidget* owner = QApplication::activeWindow();
    if (owner && owner != this) windowHandle()->setTransientParent(owner->windowHandle());
  }
  return FormEvent(event, [this](QEvent* e) { return QDialog::event(e); });
}
