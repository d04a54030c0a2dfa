// The about box and its picture, which is drawn: a band in the program's
// two colours with its name.
#include "app/AboutDlg.h"

#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "support/ExTools.h"
#include "support/Startup.h"

// Builds the about box, a fixed-size dialog. A drawn picture fills the whole dialog. Transparent
// labels over it show two entries of the version block and the home-page address, and an OK button
// accepts the dialog. The home-page label becomes a link through an event filter: a left-button
// release on it calls Label2Click, which opens the same HomePageAddress the label shows.
// ShowAboutBox creates the dialog, runs it modally and frees it when exec returns.
const char* const HomePageAddress = "https://quarnel.example.org/brevant";

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 256;

// The picture has the dialog's size, so it covers the whole dialog. It draws a vertical gradient,
// then six rows of red and blue bars, then the title and subtitle to the right of the bars. Bar
// widths vary by row: for i = 4 the red bar is 90 - 1*18 = 72 pixels wide and the blue bar is 96 -
// 0*30 = 96.
QPixmap AboutPicture() {
  QPixmap picture(kWidth, kHeight);
  QPainter p(&picture);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(0xF4, 0xF6, 0xFB));
  sky.setColorAt(1, QColor(0xD8, 0xDE, 0xEE));
  p.fillRect(picture.rect(), sky);
  // The old version in red, the new one in blue, as in the panes.
  for (int i = 0; i < 6; ++i) {
    p.fillRect(QRect(24, 30 + i * 14, 90 - (i % 3) * 18, 6), QColor(0xD0, 0x30, 0x30, 170));
    p.fillRect(QRect(64, 37 + i * 14, 96 - (i % 2) * 30, 6), QColor(0x30, 0x50, 0xD0, 170));
  }
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(44);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0x20, 0x30, 0x60));
  p.drawText(QRect(180, 24, 305, 60), Qt::AlignCenter, QStringLiteral("Brevant"));
  QFont subtitle(QStringLiteral("DejaVu Sans"));
  subtitle.setPixelSize(14);
  p.setFont(subtitle);
  p.drawText(QRect(180, 84, 305, 24), Qt::AlignCenter,
             QStringLiteral("Declaration-level diff for Object Pascal"));
  return picture;
}

// The translucent background lets the picture show through behind the label's text.
QLabel* TransparentLabel(const char* name, QWidget* parent, QRect geometry) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(geometry);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : TAdvDialog(parent),
      Image1(new QLabel(this)),
      Label1(TransparentLabel("Label1", this, QRect(180, 124, 305, 18))),
      Label2(TransparentLabel("Label2", this, QRect(180, 144, 305, 18))),
      VerLabel(TransparentLabel("VerLabel", this, QRect(438, 10, 64, 16))),
      BitBtn1(new QPushButton(QStringLiteral("OK"), this)) {
  setObjectName(QStringLiteral("AboutForm"));
  SetPlacementOptions(0);
  SetCaption(QStringLiteral("About Brevant"));
  setFixedSize(kWidth, kHeight);

  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, kWidth, kHeight);
  Image1->setPixmap(AboutPicture());
  // Lowering keeps the picture beneath the labels and the button, so it never hides them.
  Image1->lower();

  QFont bold = font();
  bold.setBold(true);
  Label1->setFont(bold);
  QFont link = bold;
  link.setUnderline(true);
  Label2->setFont(link);
  QPalette blue = Label2->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label2->setPalette(blue);
  Label2->setCursor(Qt::PointingHandCursor);
  Label2->setText(QString::fromLatin1(HomePageAddress));
  // The filter turns a left-button release over this label into Label2Click; see eventFilter.
  Label2->installEventFilter(this);

  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->move(2, 229);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // What the form's creation handler does: the values of the version block.
  Label1->setText(QString::fromStdString(VersionInfo[4]));
  VerLabel->setText(QString::fromStdString(VersionInfo[2]));
}

void TAboutForm::Label2Click() { OpenURL(HomePageAddress); }

// Only a left-button release on Label2 is consumed. Every other event, including the press before
// it, goes on to TAdvDialog's filter.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label2Click();
    return true;
  }
  return TAdvDialog::eventFilter(watched, event);
}

void ShowAboutBox() {
  // The unique pointer deletes the dialog when exec returns, so each call builds a new box and
  // paints its picture again.
  const auto form = std::make_unique<TAboutForm>();
  form->exec();
}
