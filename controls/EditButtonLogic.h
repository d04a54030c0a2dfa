// What the edit with a button and the file-name edit work out without a
// widget: where the button lies, the input mask of an edit mask, which file
// names are usable, what a typed name presets in the file dialog, and the
// dialog's filter in Qt's form. Tested without a display.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

// ButtonWidth when it is positive, else the default width.
int EffectiveButtonWidth(int buttonWidth, int defaultWidth);
// The right text margin that keeps typed text clear of the button.
int ButtonRightMargin(bool buttonVisible, int buttonWidth);
// Whether client x lies over the button: the one hit rule of mouse down,
// mouse move and click (painting starts one pixel further left).
bool OverButton(int x, int clientWidth, int buttonWidth);

// Qt's input mask for an edit mask of the class library ("!99.99.9999;1; "):
// the mask characters become Qt's, literals are escaped where Qt would read
// them as mask characters, and the third field gives the blank character.
// Leading-blank trimming ("!") and the save-literals field have no Qt
// counterpart and are dropped.
QString QtInputMask(const QString& editMask);

// A name is usable when it is not empty and holds no NUL byte, which no path
// can contain; every other byte is allowed in Linux file names.
bool IsUsableFileName(const std::string& name);

// What the browse sequence presets from the edit's text before the dialog
// runs. Nothing is preset for an unusable text (the dialog keeps its
// previous folder and name); otherwise the folder part becomes the initial
// folder when it exists, and the name stays unless its file part is empty
// or unusable, when it becomes empty.
struct TDialogPreset {
  bool Preset = false;
  std::string Name;
  std::optional<std::string> InitialDir;
};
TDialogPreset PresetDialog(const std::string& text,
                           const std::function<bool(const std::string&)>& directoryExists);

// The dialog's name filters from a filter text of "description|masks" pairs
// ("Delphi files (*.pas;*.dpr)|*.pas;*.dpr|All files (*.*)|*.*"). Qt reads
// the masks from the parenthesised, blank-separated list that ends each
// filter, so that list is rewritten from the masks; "*.*" becomes "*" (every
// file, as "*.*" meant). A description without masks is dropped.
QStringList NameFilters(const QString& filter);
