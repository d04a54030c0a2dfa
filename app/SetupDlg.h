// The setup dialog: the conditional symbols of every parse, the filter lines
// of the file dialogs and the font of the source panes. The main window's
// Setup command runs it and stores what it returns.
#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <optional>

#include "controls/AdvForm.h"
#include "controls/ExtEdit.h"
#include "controls/PageControl.h"
#include "support/Classes2.h"

struct TCharsetName {
  const char* Name;
  int Code;  // the font character-set number stored in the settings
};

// The items of CSetCombo, in their order.
extern const std::array<TCharsetName, 19> kCharsetNames;

class TSetupForm : public TAdvDialog {
  Q_OBJECT

 public:
  explicit TSetupForm(QWidget* parent = nullptr);

  // The sample text takes the chosen font name and size. (Linux fonts have
  // no character set, so the chosen one does not change the sample.)
  void FontComboBox1Change();

  // The selected item's code, or nothing.
  std::optional<int> SelectedCharset() const;
  void SelectCharset(int code);

 private:
  // Fills the components from the values and reads them back.
  friend bool ExecuteSetupDlg(TStringList& defines, TStringList& extensions, QString& fontName, int& fontSize,
                              int& charset);

  // --- Components ---
  // Each carries its component name as its object name (in brackets),
  // which the tests know.

  TPageControl* Pages;             // [PageControl1] tabs on several rows when they do not fit
  QPlainTextEdit* DefinesMemo;     // [Memo1] one compiler definition per line
  QPlainTextEdit* ExtensionsMemo;  // [Memo2] one filter line per line
  TFontComboBox* FontBox;          // [FontComboBox1] fixed-pitch faces only
  QSpinBox* SizeBox;               // [UpDown1] the edit with its up-down buttons
  QComboBox* CharsetBox;           // [CSetCombo]
  QPlainTextEdit* SampleMemo;      // [Memo3] "This is the sample text"
  QPushButton* OkButton;           // [BitBtn1]
  QPushButton* CancelButton;       // [BitBtn2]

  QWidget* FontPage();
};

// Shows the dialog with copies of the values; a font name that is not
// installed shows as the system's fixed-width font. On OK the lists take
// the memos' lines (empty ones included), the font name the chosen face
// (kept when the user picked no other face than the one shown), the size
// the chosen one and the character set the selected item's code (kept when
// none is selected), and the result is true; otherwise nothing changes.
bool ExecuteSetupDlg(TStringList& defines, TStringList& extensions, QString& fontName,
                     int& fontSize, int& charset);
