// The setup dialog's pages and its run.
#include "app/SetupDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "app/MemoLines.h"
#include "controls/FontFallback.h"

// The table is the only source of CharsetBox's items. The constructor adds them in this order,
// with each Code as the item's data. SelectCharset and SelectedCharset find items by that data, so
// if two entries shared a code, findData would only ever reach the first.
const std::array<TCharsetName, 19> kCharsetNames = {{
    {"ANSI", 0},      {"DEFAULT", 1},       {"SYMBOL", 2},   {"MAC", 77},      {"SHIFTJIS", 128},
    {"HANGEUL", 129}, {"JOHAB", 130},       {"GB2312", 134}, {"CHINESEBIG5", 136},
    {"GREEK", 161},   {"TURKISH", 162},     {"VIETNAMESE", 163}, {"HEBREW", 177},
    {"ARABIC", 178},  {"BALTIC", 186},      {"RUSSIAN", 204}, {"THAI", 222},
    {"EASTEUROPE", 238}, {"OEM", 255},
}};

namespace {

// Makes a memo owned by Parent and named for the tests. It has no line wrapping and a vertical
// scroll bar that is always shown; FontPage later changes the sample memo to show its scroll bar
// only as needed.
QPlainTextEdit* Memo(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

}  // namespace

// Every component is created in the initializer list, before the body runs, because FontPage,
// called from the body, lays out FontBox, SizeBox, CharsetBox and SampleMemo and needs them to
// exist.
TSetupForm::TSetupForm(QWidget* parent)
    : TAdvDialog(parent),
      Pages(new TPageControl(this)),
      DefinesMemo(Memo("Memo1", this)),
      ExtensionsMemo(Memo("Memo2", this)),
      FontBox(new TFontComboBox(this)),
      SizeBox(new QSpinBox(this)),
      CharsetBox(new QComboBox(this)),
      SampleMemo(Memo("Memo3", this)),
      OkButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("SetupForm"));
  SetPlacementOptions(0);
  SetCaption(QStringLiteral("Setup"));
  setFixedSize(293, 297);

  Pages->setObjectName(QStringLiteral("PageControl1"));
  Pages->addTab(DefinesMemo, QStringLiteral("Compiler definitions"));
  Pages->addTab(ExtensionsMemo, QStringLiteral("Extensions"));
  Pages->addTab(FontPage(), QStringLiteral("Font"));

  OkButton->setObjectName(QStringLiteral("BitBtn1"));
  OkButton->setDefault(true);
  CancelButton->setObjectName(QStringLiteral("BitBtn2"));
  // OK accepts and Cancel rejects; ExecuteSetupDlg reads the components back only after an accept.
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(buttons);

  // What the dialog's creation handler does: the character sets, DEFAULT
  // selected.
  for (const TCharsetName& charset : kCharsetNames)
    CharsetBox->addItem(QLatin1String(charset.Name), charset.Code);
  // SelectCharset looks up by item data, not by position, so code 1 selects the "DEFAULT" item.
  // ExecuteSetupDlg later replaces this choice with the stored code.
  SelectCharset(1);

  // These three connections are made only after the charset items are filled and selected, so
  // filling and selecting do not call FontComboBox1Change. After that, a change of face, size or
  // character set redraws the sample.
  FontBox->OnChange = [this](TCustomSearchComboBox&) { FontComboBox1Change(); };
  connect(SizeBox, &QSpinBox::valueChanged, this, [this] { FontComboBox1Change(); });
  connect(CharsetBox, &QComboBox::currentIndexChanged, this, [this] { FontComboBox1Change(); });
}

QWidget* TSetupForm::FontPage() {
  auto* page = new QWidget(this);
  FontBox->setObjectName(QStringLiteral("FontComboBox1"));
  FontBox->SetPitch(TFontPitch::fpFixed);
  SizeBox->setObjectName(QStringLiteral("UpDown1"));
  // QSpinBox clamps any value set outside this range, so a stored size of 24 shows as 20 and is
  // written back as 20 on OK.
  SizeBox->setRange(7, 20);
  SizeBox->setValue(10);
  SizeBox->setWrapping(false);
  CharsetBox->setObjectName(QStringLiteral("CSetCombo"));
  CharsetBox->setEditable(false);
  SampleMemo->setPlainText(QStringLiteral("This is the sample text"));
  SampleMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Editor Font"), page), 0, 0, 1, 2);
  grid->addWidget(FontBox, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Size"), page), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("Charset"), page), 2, 1);
  grid->addWidget(SizeBox, 3, 0);
  grid->addWidget(CharsetBox, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Sample Text"), page), 4, 0, 1, 2);
  grid->addWidget(SampleMemo, 5, 0, 1, 2);
  grid->setRowStretch(5, 1);
  return page;
}

void TSetupForm::FontComboBox1Change() {
  // The font is built from the face name alone. The TypeWriter hint asks the font matcher for a
  // fixed-width face when the name cannot be matched.
  QFont font(FontBox->FontName());
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(SizeBox->value());
  SampleMemo->setFont(font);
}

std::optional<int> TSetupForm::SelectedCharset() const {
  // The index is -1 when SelectCharset was given a code that is not in the table.
  if (CharsetBox->currentIndex() < 0) return std::nullopt;
  return CharsetBox->currentData().toInt();
}

// findData returns -1 for a code not in kCharsetNames, for example 3, and setCurrentIndex(-1)
// leaves the box with no selection.
void TSetupForm::SelectCharset(int code) { CharsetBox->setCurrentIndex(CharsetBox->findData(code)); }

bool ExecuteSetupDlg(TStringList& defines, TStringList& extensions, QString& fontName,
                     int& fontSize, int& charset) {
  // The unique_ptr destroys the dialog on every return, including the cancelled one.
  const auto dialog = std::make_unique<TSetupForm>();
  SetMemoLines(*dialog->DefinesMemo, defines);
  SetMemoLines(*dialog->ExtensionsMemo, extensions);
  // A font this machine lacks shows as the fixed-width font it is replaced
  // by; the stored name stays until the user picks another face.
  const QString shown = InstalledFontFamily(fontName);
  dialog->FontBox->SetFontName(shown);
  dialog->SizeBox->setValue(fontSize);
  dialog->SelectCharset(charset);
  if (dialog->exec() != QDialog::Accepted) return false;
  defines = MemoLines(*dialog->DefinesMemo);
  extensions = MemoLines(*dialog->ExtensionsMemo);
  const QString chosen = dialog->FontBox->FontName();
  // The chosen face is compared with the face shown, not with fontName. If the stored face is
  // missing and the user leaves the replacement selected, chosen equals shown and fontName keeps
  // the missing face. An empty choice also keeps it.
  if (!chosen.isEmpty() && chosen.compare(shown, Qt::CaseInsensitive) != 0) fontName = chosen;
  fontSize = dialog->SizeBox->value();
  // When nothing is selected, the passed code is kept, so a stored code that is not in the table
  // survives an OK unchanged.
  charset = dialog->SelectedCharset().value_or(charset);
  return true;
}
