// The setup dialog's pages and its run.
#include "app/SetupDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

#include "app/MemoLines.h"
#include "controls/FontFallback.h"

const std::array<TCharsetName, 19> kCharsetNames = {{
    {"ANSI", 0},      {"DEFAULT", 1},       {"SYMBOL", 2},   {"MAC", 77},      {"SHIFTJIS", 128},
    {"HANGEUL", 129}, {"JOHAB", 130},       {"GB2312", 134}, {"CHINESEBIG5", 136},
    {"GREEK", 161},   {"TURKISH", 162},     {"VIETNAMESE", 163}, {"HEBREW", 177},
    {"ARABIC", 178},  {"BALTIC", 186},      {"RUSSIAN", 204}, {"THAI", 222},
    {"EASTEUROPE", 238}, {"OEM", 255},
}};

namespace {

QPlainTextEdit* Memo(const char* name, QWidget* parent) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QLatin1String(name));
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return memo;
}

}  // namespace

TSetupForm::TSetupForm(QWidget* parent)
    : TAdvDialog(parent),
      PageControl1(new TPageControl(this)),
      Memo1(Memo("Memo1", this)),
      Memo2(Memo("Memo2", this)),
      FontComboBox1(new TFontComboBox(this)),
      UpDown1(new QSpinBox(this)),
      CSetCombo(new QComboBox(this)),
      Memo3(Memo("Memo3", this)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("SetupForm"));
  SetPlacementOptions(0);
  SetCaption(QStringLiteral("Setup"));
  setFixedSize(293, 297);

  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(Memo1, QStringLiteral("Compiler definitions"));
  PageControl1->addTab(Memo2, QStringLiteral("Extensions"));
  PageControl1->addTab(FontPage(), QStringLiteral("Font"));

  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);

  // What the dialog's creation handler does: the character sets, DEFAULT
  // selected.
  for (const TCharsetName& charset : kCharsetNames)
    CSetCombo->addItem(QLatin1String(charset.Name), charset.Code);
  SelectCharset(1);

  FontComboBox1->OnChange = [this](TCustomSearchComboBox&) { FontComboBox1Change(); };
  connect(UpDown1, &QSpinBox::valueChanged, this, [this] { FontComboBox1Change(); });
  connect(CSetCombo, &QComboBox::currentIndexChanged, this, [this] { FontComboBox1Change(); });
}

QWidget* TSetupForm::FontPage() {
  auto* page = new QWidget(this);
  FontComboBox1->setObjectName(QStringLiteral("FontComboBox1"));
  FontComboBox1->SetPitch(TFontPitch::fpFixed);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  UpDown1->setRange(7, 20);
  UpDown1->setValue(10);
  UpDown1->setWrapping(false);
  CSetCombo->setObjectName(QStringLiteral("CSetCombo"));
  CSetCombo->setEditable(false);
  Memo3->setPlainText(QStringLiteral("This is the sample text"));
  Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel(QStringLiteral("Editor Font"), page), 0, 0, 1, 2);
  grid->addWidget(FontComboBox1, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Size"), page), 2, 0);
  grid->addWidget(new QLabel(QStringLiteral("Charset"), page), 2, 1);
  grid->addWidget(UpDown1, 3, 0);
  grid->addWidget(CSetCombo, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Sample Text"), page), 4, 0, 1, 2);
  grid->addWidget(Memo3, 5, 0, 1, 2);
  grid->setRowStretch(5, 1);
  return page;
}

void TSetupForm::FontComboBox1Change() {
  QFont font(FontComboBox1->FontName());
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSize(UpDown1->value());
  Memo3->setFont(font);
}

std::optional<int> TSetupForm::SelectedCharset() const {
  if (CSetCombo->currentIndex() < 0) return std::nullopt;
  return CSetCombo->currentData().toInt();
}

void TSetupForm::SelectCharset(int code) { CSetCombo->setCurrentIndex(CSetCombo->findData(code)); }

bool ExecuteSetupDlg(TStringList& defines, TStringList& extensions, QString& fontName,
                     int& fontSize, int& charset) {
  const auto dialog = std::make_unique<TSetupForm>();
  SetMemoLines(*dialog->Memo1, defines);
  SetMemoLines(*dialog->Memo2, extensions);
  // A font this machine lacks shows as the fixed-width font it is replaced
  // by; the stored name stays until the user picks another face.
  const QString shown = InstalledFontFamily(fontName);
  dialog->FontComboBox1->SetFontName(shown);
  dialog->UpDown1->setValue(fontSize);
  dialog->SelectCharset(charset);
  if (dialog->exec() != QDialog::Accepted) return false;
  defines = MemoLines(*dialog->Memo1);
  extensions = MemoLines(*dialog->Memo2);
  const QString chosen = dialog->FontComboBox1->FontName();
  if (!chosen.isEmpty() && chosen.compare(shown, Qt::CaseInsensitive) != 0) fontName = chosen;
  fontSize = dialog->UpDown1->value();
  charset = dialog->SelectedCharset().value_or(charset);
  return true;
}
