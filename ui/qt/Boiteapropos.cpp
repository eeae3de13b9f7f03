#include "ui/qt/Boiteapropos.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QUrl>
#include <functional>

#include "assets/Pictures.h"
#include "ui/qt/WizardFont.h"
#include "wizard/AboutLinks.h"
#include "wizard/Layout.h"

namespace {

QLabel* MakeContactLine(QWidget* parent, const wizard::layout::about::Line& line,
                        const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->move(line.left, line.top);
  label->adjustSize();  // sized to its text
  return label;
}

// A contact line that is a link: underlined, 13 pixels high, in the palette's colour for links
// (which follows the desktop's theme, a high-contrast one included), with a hand cursor. A click
// opens it; Tab reaches it after Ok, Return, Enter and Space open it, and it shows the style's
// focus rectangle while it has the keyboard.
class LinkLine : public QLabel {
 public:
  LinkLine(QWidget* parent, const wizard::layout::about::Line& line, const char* text,
           std::function<void()> open)
      : QLabel(QString::fromUtf8(text), parent), open_(std::move(open)) {
    setTextFormat(Qt::PlainText);
    QFont font = WizardFont(wizard::layout::about::kLinkFontPixels);
    font.setUnderline(true);
    setFont(font);
    setForegroundRole(QPalette::Link);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    move(line.left, line.top);
    adjustSize();
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
    open_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
      return QLabel::keyPressEvent(event);
    if (!event->isAutoRepeat()) open_();
  }
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }

 private:
  std::function<void()> open_;
};

}  // namespace

TFormAPropos::TFormAPropos(QWidget* owner) : QDialog(owner) {
  setFont(WizardFont());
  namespace about = wizard::layout::about;
  setFixedSize(about::kClientWidth, about::kClientHeight);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  ButtonOk = new QPushButton(this);
  ButtonOk->setGeometry(about::ButtonOk.left, about::ButtonOk.top, about::ButtonOk.width,
                        about::ButtonOk.height);
  ButtonOk->setDefault(true);
  connect(ButtonOk, &QPushButton::clicked, this, &TFormAPropos::ButtonOkClick);

  // The banner is centred and scaled proportionally into its 441 x 41 frame.
  Image1 = new QLabel(this);
  Image1->setGeometry(about::Image1.left, about::Image1.top, about::Image1.width,
                      about::Image1.height);
  Image1->setAlignment(Qt::AlignCenter);
  const QImage banner = AboutBannerPicture();
  Image1->setPixmap(QPixmap::fromImage(
      banner.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  Image1->setAccessibleName(QString::fromUtf8(txt::NameBanner.fr));  // the maker's name

  LabelAdresse = MakeContactLine(this, about::LabelAdresse, maker::AddressLine.fr);
  LabelCodeVille = MakeContactLine(this, about::LabelCodeVille, maker::TownLine.fr);
  LabelPays = MakeContactLine(this, about::LabelPays, maker::Country.fr);
  LabelTelephone = MakeContactLine(this, about::LabelTelephone, maker::TelephoneLine.fr);
  LabelTelecopie = MakeContactLine(this, about::LabelTelecopie, maker::FaxLine.fr);
  LabelNomSite =
      new LinkLine(this, about::LabelNomSite, maker::WebLine.fr, [this] { LabelNomSiteClick(); });
  LabelMel = new LinkLine(this, about::LabelMel, maker::MailLine.fr, [this] { LabelMelClick(); });

  Language = 0;
  setWindowTitle(QString::fromUtf8(txt::AboutCaption.fr));
  ButtonOk->setText(QString::fromUtf8(txt::AboutOk.fr));
  // Centred on the desktop, like the wizard.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormAPropos::SetLanguage(LanguageIndex n) {
  if (n == Language) return;
  Language = n;
  setWindowTitle(QString::fromUtf8(txt::AboutCaption.Get(n)));
  ButtonOk->setText(QString::fromUtf8(txt::AboutOk.Get(n)));
}

void TFormAPropos::ButtonOkClick() {
  accept();
}

void TFormAPropos::LabelNomSiteClick() {
  BrowseInternet(QString::fromStdString(wizard::WebLinkTarget()));
}

void TFormAPropos::LabelMelClick() {
  BrowseInternet(QString::fromStdString(wizard::MailLinkTarget()));
}

// The system's default handler opens the address (the mail link without the blank it has always
// carried after "mailto:", AboutLinks.h); a failure is not reported and the dialog stays open.
void TFormAPropos::BrowseInternet(const QString& url) {
  QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}
