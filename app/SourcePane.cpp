// A source pane's parts put together: its header with the buttons and file-name
// edit, its editor, its status bar and the editor's popup menu.
#include "app/SourcePane.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/MainGlyphs.h"

// Each caller passes its own gutter width. The editor starts read only, with Pascal highlighting
// and the tab stops and font shown here.
TSourceEditor* TSourcePane::NewEditor(const char* name, QWidget* parent, int gutterWidth) {
  auto* pane = new TSourceEditor(parent);
  pane->setObjectName(QLatin1String(name));
  pane->SetHighLighter(THighLighter::hlPascal);
  pane->SetGutterWidth(gutterWidth);
  pane->SetReadOnly(true);
  pane->SetTabStops(QStringLiteral("3 5"));
  pane->SetEditorFont(QStringLiteral("Courier New"), 10, 1);
  return pane;
}

// The pane is one column with no spacing: the header row, the editor and the status bar. Only the
// editor gets a stretch factor, so it takes all the height the other two leave.
TSourcePane::TSourcePane(const TSourcePaneNames& names, const QString& caption, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QLatin1String(names.Panel));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(0);
  Header = new QWidget(this);
  Header->setObjectName(QLatin1String(names.Header));
  auto* row = new QHBoxLayout(Header);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  Label = new QLabel(caption, Header);
  Label->setObjectName(QLatin1String(names.Label));
  Label->setMinimumWidth(52);
  row->addWidget(Label);
  EnableEdit = ToolButton(Header, names.EnableEdit, QStringLiteral("Enable Edit"), TToolGlyph::EnableEdit);
  // Checkable, so the button keeps an on or off state instead of acting as a plain click.
  EnableEdit->setCheckable(true);
  Reload = ToolButton(Header, names.Reload, QStringLiteral("Reload"), TToolGlyph::Reload);
  Save = ToolButton(Header, names.Save, QStringLiteral("Save changes"), TToolGlyph::Save);
  row->addSpacing(4);
  FileEdit = new TFilenameEditDlg(Header);
  FileEdit->setObjectName(QLatin1String(names.FileEdit));
  // A stretch of 1 gives the file-name edit all the header width left after the label, the three
  // buttons and the 4-pixel gap.
  row->addWidget(FileEdit, 1);
  column->addWidget(Header);

  Editor = NewEditor(names.Editor, this, kPaneGutterWidth);
  Editor->setAccessibleName(caption);
  // With a custom policy the editor shows no default menu on a right click; it emits
  // customContextMenuRequested instead, which lets the pane's Popup be shown by whatever connects
  // to it.
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  column->addWidget(Editor, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QLatin1String(names.StatusBar));
  StatusBar->setSizeGripEnabled(false);
  // The position panel fits the widest position of a big unit; the
  // "Modified" panel keeps its design width.
  auto* position = new QLabel(StatusBar);
  const int widest = position->fontMetrics().horizontalAdvance(QStringLiteral("999999 : 9999"));
  // The sample text has the same "line : column" shape that PaneStatus produces. If it measures 80
  // pixels, the panel is 88 pixels wide; a font in which it measures 40 still gets the 60-pixel
  // minimum.
  position->setFixedWidth(std::max(60, widest + 8));
  StatusBar->addWidget(position);
  auto* modified = new QLabel(StatusBar);
  modified->setFixedWidth(50);
  StatusBar->addWidget(modified);
  AccessPanel = new QLabel(StatusBar);
  AccessPanel->setMinimumWidth(modified->width());
  StatusBar->addWidget(AccessPanel);
  column->addWidget(StatusBar);
}
