// The wizard window as laid out, its About dialog, and how it may be closed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "support/FocusTransitions.h"
#include "support/QtHarness.h"
#include "support/WizardEnv.h"
#include "ui/qt/Boiteapropos.h"
#include "ui/qt/WizardWindow.h"
#include "wizard/WizardMessages.h"

namespace {

class WizardWindowTest : public ::testing::Test {
 protected:
  WizardWindowTest() { testsupport::QtApp(); }
  testsupport::WizardEnv env_;
  testsupport::DialogRecorder dialogs_;
};

TEST_F(WizardWindowTest, ComponentsStandWhereTheyAreLaidOut) {
  ui::qt::WizardWindow window;
  auto& q = window;
  struct Case {
    const char* name;
    QWidget* widget;
    QRect geometry;
  } cases[] = {
      {"Image1", q.Picture(wizard::layout::Image1), {0, 0, 553, 57}},
      {"LabelTitreEtape", q.Label(wizard::layout::LabelTitreEtape), {0, 64, 561, 20}},
      {"LabelLigne1", q.Label(wizard::layout::LabelLigne1), {0, 112, 553, 13}},
      {"LabelLigne2", q.Label(wizard::layout::LabelLigne2), {0, 144, 553, 13}},
      {"ImageConnectAppareilaPC",
       q.Picture(wizard::layout::ImageConnectAppareilaPC),
       {24, 136, 362, 193}},
      {"LabelLigne3", q.Label(wizard::layout::LabelLigne3), {0, 176, 561, 13}},
      {"LabelLigne4", q.Label(wizard::layout::LabelLigne4), {0, 208, 553, 13}},
      {"LabelLigne5", q.Label(wizard::layout::LabelLigne5), {0, 240, 553, 13}},
      {"LabelBarreProgression", q.Label(wizard::layout::LabelBarreProgression), {0, 288, 553, 17}},
      {"ProgressBarProgrammation",
       q.ProgressBar(wizard::layout::ProgressBarProgrammation),
       {8, 312, 545, 33}},
      {"ButtonAPropos", q.Button(wizard::layout::ButtonAPropos), {162, 356, 75, 25}},
      {"ButtonQuitter", q.Button(wizard::layout::ButtonQuitter), {274, 356, 75, 25}},
      // Laid out at x 394, where it overlapped Next by three pixels.
      {"ButtonPrecedant", q.Button(wizard::layout::ButtonPrecedant), {386, 356, 75, 25}},
      {"ButtonSuivant", q.Button(wizard::layout::ButtonSuivant), {466, 356, 75, 25}},
      {"EditEtape", q.EditBox(wizard::layout::EditEtape), {-1, 358, 140, 21}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
  EXPECT_EQ(window.size(), QSize(558, 403));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());  // the user cannot resize it
  EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowSystemMenuHint);

  EXPECT_EQ(window.font().pixelSize(), 11);
  EXPECT_TRUE(q.Label(wizard::layout::LabelTitreEtape)->font().bold());
  EXPECT_EQ(q.Label(wizard::layout::LabelTitreEtape)->font().pixelSize(), 16);
  EXPECT_TRUE(q.EditBox(wizard::layout::EditEtape)->isReadOnly());
  EXPECT_TRUE(q.EditBox(wizard::layout::EditEtape)->font().bold());
  EXPECT_EQ(q.EditBox(wizard::layout::EditEtape)->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(q.Button(wizard::layout::ButtonQuitter)->toolTip().toStdString(),
            "permet de quitter la mise à jours");
  EXPECT_FALSE(q.ProgressBar(wizard::layout::ProgressBarProgrammation)->isVisibleTo(&window));
  EXPECT_EQ(q.ProgressBar(wizard::layout::ProgressBarProgrammation)->maximum(), 100);
  EXPECT_FALSE(q.Picture(wizard::layout::ImageConnectAppareilaPC)->hasScaledContents());
  EXPECT_EQ(q.Picture(wizard::layout::ImageConnectAppareilaPC)->pixmap().size(), QSize(362, 193));

  // Tab order: Quit, Previous, Next, (the step indicator is skipped), bar, About, list.
  std::vector<QWidget*> tabOrder;
  QWidget* w = q.Button(wizard::layout::ButtonQuitter);
  do {
    if (w->focusPolicy() & Qt::TabFocus) tabOrder.push_back(w);
    w = w->nextInFocusChain();
  } while (w != q.Button(wizard::layout::ButtonQuitter));
  EXPECT_EQ(tabOrder,
            (std::vector<QWidget*>{q.Button(wizard::layout::ButtonQuitter),
                                   q.Button(wizard::layout::ButtonPrecedant),
                                   q.Button(wizard::layout::ButtonSuivant),
                                   q.ProgressBar(wizard::layout::ProgressBarProgrammation),
                                   q.Button(wizard::layout::ButtonAPropos),
                                   q.ListBox(wizard::layout::ListBoxSelectLangPort)}));
}

TEST_F(WizardWindowTest, FieldsStartAsTheConstructorSetsThem) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  auto& q = window;
  EXPECT_EQ(form.WizardStep, 1);
  EXPECT_EQ(form.Language, 0);
  EXPECT_EQ(form.ConnectImageWidth, 362);
  EXPECT_EQ(form.PortIndex, 0);
  EXPECT_EQ(form.UpdateSession.Next(), update::Stage::Calling);
  EXPECT_EQ(form.UpdateSession.RecordsDone(), 0u);
  EXPECT_EQ(form.PortList->Count(), 2);  // the constructor's refresh
  EXPECT_EQ(form.PreferredPort, "COM33 (ttyUSB0) : TALVIRE");
  EXPECT_TRUE(form.TimerGestionSerie->Enabled());
  EXPECT_EQ(form.TimerGestionSerie->Interval(), 1000);
  EXPECT_STREQ(form.Link.PortName(), "\\\\.\\COM2");
  EXPECT_EQ(q.ListBox(wizard::layout::ListBoxSelectLangPort)->selectionMode(),
            QAbstractItemView::SingleSelection);
}

TEST_F(WizardWindowTest, WindowManagerCloseIsQuitExceptWhileTheDeviceIsWorkedOn) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  window.show();
  while (form.WizardStep < 8) form.NextStep();
  form.TimerGestionSerie->SetEnabled(false);
  EXPECT_FALSE(window.close());  // Alt+F4 on step 8: refused
  EXPECT_TRUE(window.isVisible());
  form.NextStep();
  form.TimerGestionSerie->SetEnabled(false);
  EXPECT_FALSE(window.close());  // and on step 9
  form.NextStep();
  EXPECT_TRUE(window.close());  // step 10: Quit is enabled again
}

// The user cannot leave the port list without a selection, whatever they click: Next on step 5
// would otherwise do nothing at all.
TEST_F(WizardWindowTest, UserCannotEmptyTheSelectionOfTheList) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  auto& q = window;
  window.show();
  while (form.WizardStep < 5) form.NextStep();
  QListWidget* list = q.ListBox(wizard::layout::ListBoxSelectLangPort);
  ASSERT_EQ(list->count(), 2);
  QWidget* viewport = list->viewport();
  const QPoint first = list->visualItemRect(list->item(0)).center();
  const QPoint empty(first.x(), list->visualItemRect(list->item(1)).bottom() + 20);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, first);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems()[0]->text().toStdString(), "COM1 (ttyS0)");
  EXPECT_EQ(form.PortIndex, 0);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, empty);
  EXPECT_EQ(list->selectedItems().size(), 1) << "a click in the empty part";
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, first);
  EXPECT_EQ(list->selectedItems().size(), 1) << "Ctrl+click on the selected entry";
  QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(list->selectedItems().size(), 1) << "Ctrl+Space on the selected entry";
  form.ButtonSuivantClick();
  EXPECT_EQ(form.WizardStep, 6);
}

// Return presses the focused button, as on the desktop the wizard was made for; Space still does.
TEST_F(WizardWindowTest, ReturnPressesTheFocusedButton) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  auto& q = window;
  window.show();
  QTest::keyClick(q.Button(wizard::layout::ButtonSuivant), Qt::Key_Return);
  EXPECT_EQ(form.WizardStep, 2);
  QTest::keyClick(q.Button(wizard::layout::ButtonSuivant), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(form.WizardStep, 3);
  QTest::keyClick(q.Button(wizard::layout::ButtonPrecedant), Qt::Key_Return);
  EXPECT_EQ(form.WizardStep, 2);
  QTest::keyClick(q.Button(wizard::layout::ButtonSuivant), Qt::Key_Space);
  EXPECT_EQ(form.WizardStep, 3);
  EXPECT_FALSE(q.Button(wizard::layout::ButtonSuivant)->autoDefault()) << "drawn as before";
  EXPECT_FALSE(q.Button(wizard::layout::ButtonSuivant)->isDefault());
}

// The keyboard never dies: whatever has it when the wizard moves on (the language chosen with the
// arrows, Connect, steps 8 to 10, Yes, an outcome box closed), some visible, enabled widget of
// the window has it afterwards. Qt itself hands the keyboard on, as Tab would, from a widget that
// is disabled or hidden while it has it.
TEST_F(WizardWindowTest, TheKeyboardFocusNeverDies) {
  namespace layout = wizard::layout;
  using focustest::Act;
  using Row = focustest::Transition;
  const std::vector<Row>& rows = focustest::Transitions();
  for (const Row& r : rows) {
    ui::qt::WizardWindow window;
    TFormMj& form = window.Form();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << r.name;
    while (form.WizardStep < r.fromStep) form.NextStep();
    form.TimerGestionSerie->SetEnabled(false);  // no device here
    QWidget* focused = window.findChild<QWidget*>(QString::fromUtf8(r.focused->name));
    ASSERT_NE(focused, nullptr) << r.name;
    ASSERT_TRUE(focused->isVisible() && focused->isEnabled()) << r.name;
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), focused) << r.name;
    for (Act act : r.acts) {
      const int step = form.WizardStep;
      std::optional<ui::qt::DialogHandler> realBoxes;  // the recorder's, while a real box is up
      switch (act) {
        case Act::Down:
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
          break;
        case Act::Up:
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
          break;
        case Act::Return:
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
          break;
        case Act::AltC:
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
          break;
        case Act::AltS:
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
          break;
        case Act::StepDone:
          window.PostMessage(WM_STEP_DONE, 0);
          break;
        case Act::LinkFailedBoxYes:
        case Act::ConnectFailedBoxOk:
          // The real box: closing it gives the window back its keys.
          realBoxes = ui::qt::SetDialogHandler({});
          QTimer::singleShot(200, [act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            for (QAbstractButton* button : box->buttons())
              if (button->text() == (act == Act::ConnectFailedBoxOk ? "OK" : "&Yes"))
                button->click();
          });
          window.PostMessage(act == Act::ConnectFailedBoxOk ? WM_CONNECT_FAILED : WM_LINK_FAILED,
                             act == Act::ConnectFailedBoxOk ? 0 : 100002);
          break;
      }
      const bool arrow = act == Act::Down || act == Act::Up;
      testsupport::RunLoopUntil(
          [&] {
            return arrow ? form.Language == (act == Act::Down ? 1 : 0) : form.WizardStep != step;
          },
          5000);
      form.TimerGestionSerie->SetEnabled(false);
      QTest::qWait(50);  // the box's end settles
      if (realBoxes) {
        ui::qt::SetDialogHandler(std::move(*realBoxes));
        // The desktop's window manager gives the window back the activation when its box goes;
        // the offscreen platform has none.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << r.name;
      }
    }
    EXPECT_EQ(form.WizardStep, r.stepAfter) << r.name;
    EXPECT_EQ(form.Language, r.languageAfter) << r.name;
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus != nullptr && focus->window() == &window && focus->isVisible() &&
                focus->isEnabled())
        << r.name << ": the keyboard is with "
        << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    if (r.focusAfter != nullptr && focus != nullptr) {
      EXPECT_EQ(focus->objectName().toStdString(), r.focusAfter->name) << r.name;
    }
  }
}

// Tab goes through every widget that can take the keyboard on each step, in the window's order,
// and comes round to the first again.
TEST_F(WizardWindowTest, TabVisitsEveryVisibleControlOfEveryStep) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (int step = 1; step <= 10; ++step) {
    while (form.WizardStep < step) form.NextStep();
    form.TimerGestionSerie->SetEnabled(false);
    std::vector<QWidget*> expected;
    for (const wizard::layout::Component* c : wizard::layout::kTabOrder) {
      QWidget* w = window.findChild<QWidget*>(QString::fromUtf8(c->name));
      if (w != nullptr && w->isVisible() && w->isEnabled()) expected.push_back(w);
    }
    ASSERT_FALSE(expected.empty()) << "step " << step;
    expected.front()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited{QApplication::focusWidget()};
    for (std::size_t press = 0; press < expected.size(); ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.push_back(QApplication::focusWidget());
    }
    expected.push_back(expected.front());
    EXPECT_EQ(visited, expected) << "step " << step;
    EXPECT_EQ(form.WizardStep, step);
  }
}

// Every control a user can see has a name a screen reader speaks, in the language in force: the
// buttons and text lines their own words, the list its step's prompt, the progress bar what it
// measures, the pictures what they show, the step indicator what it is. Read back through Qt's
// accessibility interface, which the desktop's screen reader reads (AT-SPI).
TEST_F(WizardWindowTest, EveryControlHasANameAScreenReaderSpeaks) {
  namespace layout = wizard::layout;
  const struct {
    int step;
    const layout::Component* control;
    const char* fr;
    const char* en;
  } names[] = {
      {1, &layout::ListBoxSelectLangPort, "Selectionnez la langue de votre choix parmi la liste :",
       "Select your language of choice among the list :"},
      {1, &layout::Image1, "TALVIRE", "TALVIRE"},
      {1, &layout::EditEtape, "Etape", "Step"},
      {1, &layout::ButtonSuivant, "Suivant", "Next"},
      {3, &layout::ImageConnectAppareilaPC, "Le cordon de connexion branché sur la télécommande",
       "The serial cable plugged into the remote control"},
      {4, &layout::ImageConnectAppareilaPC,
       "La télécommande reliée à l'ordinateur par le cordon de connexion",
       "The remote control connected to the computer by the serial cable"},
      {5, &layout::ListBoxSelectLangPort, "Sélectionnez le port série connecté",
       "Select serial port"},
      {9, &layout::ProgressBarProgrammation, "Avancement de la mise à jour", "Update progression"},
  };
  for (LanguageIndex language : {0, 1}) {
    ui::qt::WizardWindow window;
    TFormMj& form = window.Form();
    window.show();
    form.SetLanguage(language);
    auto nameOf = [](QWidget* w) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
      return accessible != nullptr ? accessible->text(QAccessible::Name).toStdString()
                                   : std::string("(no accessible object)");
    };
    for (int step = 1; step <= 10; ++step) {
      while (form.WizardStep < step) form.NextStep();
      form.TimerGestionSerie->SetEnabled(false);
      // The window's own controls (not the parts of a list, its viewport and scroll bars).
      for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible()) continue;
        const auto* label = qobject_cast<QLabel*>(w);
        if (label != nullptr && label->pixmap().isNull() && label->text().isEmpty())
          continue;  // a line with nothing on it
        EXPECT_NE(nameOf(w), "") << "step " << step << ", language " << language << ": "
                                 << w->objectName().toStdString();
      }
      for (const auto& n : names) {
        if (n.step != step) continue;
        QWidget* w = window.findChild<QWidget*>(QString::fromUtf8(n.control->name));
        ASSERT_NE(w, nullptr) << n.control->name;
        EXPECT_EQ(nameOf(w), language == 0 ? n.fr : n.en)
            << "step " << step << ": " << n.control->name;
      }
    }
  }
  TFormAPropos about;
  QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(about.Image1);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->text(QAccessible::Name).toStdString(), "TALVIRE");
}

TEST_F(WizardWindowTest, QuitClosesTheWindow) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  window.show();
  form.ButtonQuitterClick();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(WizardWindowTest, AboutDialogFollowsTheWizardLanguageButNotItsContactLines) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  auto& q = window;
  TFormAPropos about;
  window.SetAboutDialog(&about);
  std::vector<std::string> captions, buttons;
  auto openAndLook = [&] {
    QTimer::singleShot(0, [&] {
      captions.push_back(about.windowTitle().toStdString());
      buttons.push_back(about.ButtonOk->text().toStdString());
      EXPECT_EQ(about.LabelTelephone->text().left(6).toStdString(), "Tél : ");
      EXPECT_EQ(about.LabelTelecopie->text().left(13).toStdString(), "Télécopie  : ");
      EXPECT_EQ(about.LabelMel->text().left(6).toStdString(), "Mèl : ");
      EXPECT_EQ(about.LabelNomSite->text().left(7).toStdString(), "Site : ");
      about.ButtonOkClick();
    });
    form.ButtonAProposClick();
  };
  openAndLook();
  q.ListBox(wizard::layout::ListBoxSelectLangPort)->setCurrentRow(1);  // English
  openAndLook();
  openAndLook();
  q.ListBox(wizard::layout::ListBoxSelectLangPort)->setCurrentRow(0);
  openAndLook();
  EXPECT_EQ(captions, (std::vector<std::string>{"A propos de la mise à jour", "About update",
                                                "About update", "A propos de la mise à jour"}));
  EXPECT_EQ(buttons, std::vector<std::string>(4, "&Ok"));
  EXPECT_TRUE(about.ButtonOk->isDefault());
  EXPECT_EQ(about.size(), QSize(441, 221));
}

// Where steps 1 and 5 put the list, with the window's real font: right of the prompt on step 1,
// centred under line 2 on step 5, wide enough for the bridge's entry.
TEST_F(WizardWindowTest, ListStandsWhereTheStepsPutItAndShowsTheBridgeWhole) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  auto& q = window;
  const int prompt = QFontMetrics(q.Label(wizard::layout::LabelLigne3)->font())
                         .horizontalAdvance(q.Label(wizard::layout::LabelLigne3)->text());
  EXPECT_EQ(q.ListBox(wizard::layout::ListBoxSelectLangPort)->geometry(),
            QRect(prompt + 10, 174, 181, 104));
  while (form.WizardStep < 5) form.NextStep();
  QListWidget* list = q.ListBox(wizard::layout::ListBoxSelectLangPort);
  EXPECT_EQ(list->geometry(), QRect(192, 170, 181, 104));
  const QString bridge = QStringLiteral("COM33 (ttyUSB0) : TALVIRE");
  ASSERT_EQ(list->currentItem()->text(), bridge);
  const int text = QFontMetrics(list->font()).horizontalAdvance(bridge);
  EXPECT_LT(text + 4, list->width() - 2 * list->frameWidth());
  EXPECT_LE(list->geometry().right(), window.width());
}

// The step set-ups select entries with the list's signals blocked: only the user's own choice
// reaches the click handler.
TEST_F(WizardWindowTest, SelectingByProgramDoesNotRunTheClickHandler) {
  ui::qt::WizardWindow window;
  TFormMj& form = window.Form();
  form.PortIndex = 99;
  while (form.WizardStep < 5) form.NextStep();  // pre-selects the bridge
  EXPECT_EQ(form.PortIndex, 99);
  window.ListBox(wizard::layout::ListBoxSelectLangPort)->setCurrentRow(0);  // the user picks COM1
  EXPECT_EQ(form.PortIndex, 0);
}

// Stands in for the desktop's browser and mail program.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(WizardWindowTest, AboutLinksGoToTheDesktopsBrowserAndMailProgram) {
  UrlCatcher catcher;
  for (const char* scheme : {"https", "mailto"})
    QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  TFormAPropos about;
  auto click = [](QLabel* label) {
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
  };
  click(about.LabelNomSite);
  click(about.LabelMel);
  for (const char* scheme : {"https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  ASSERT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(catcher.urls[0].toString().toStdString(), "https://www.talvire.example/");
  // The mail program gets the address itself, not a blank (%20) in front of it.
  EXPECT_EQ(catcher.urls[1].toString(QUrl::FullyEncoded).toStdString(),
            "mailto:support@talvire.example");
}

// The links by the keyboard: Tab goes from Ok to the web line, the mail line and back to Ok; the
// link that has the keyboard shows the focus rectangle; Return and Space open it and leave the
// dialog open (Return is not Ok's there); Return on Ok closes it.
TEST_F(WizardWindowTest, AboutLinksTakeTheKeyboard) {
  UrlCatcher catcher;
  for (const char* scheme : {"https", "mailto"})
    QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  TFormAPropos about;
  about.show();
  about.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  about.ButtonOk->setFocus();
  const QImage unfocused = about.LabelNomSite->grab().toImage();
  std::vector<QWidget*> focusSeen{QApplication::focusWidget()};
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  focusSeen.push_back(QApplication::focusWidget());
  const QImage focused = about.LabelNomSite->grab().toImage();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(about.isVisible()) << "Return on a link closed the dialog";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  focusSeen.push_back(QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  focusSeen.push_back(QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(about.isVisible());
  for (const char* scheme : {"https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  EXPECT_EQ(focusSeen, (std::vector<QWidget*>{about.ButtonOk, about.LabelNomSite, about.LabelMel,
                                              about.ButtonOk}));
  ASSERT_EQ(catcher.urls.size(), 2u);
  EXPECT_EQ(catcher.urls[0].toString().toStdString(), "https://www.talvire.example/");
  EXPECT_EQ(catcher.urls[1].toString(QUrl::FullyEncoded).toStdString(),
            "mailto:support@talvire.example");
  // The focus rectangle: the line drawn otherwise along its edge while it has the keyboard.
  ASSERT_EQ(focused.size(), unfocused.size());
  int edgeChanged = 0;
  for (int y : {0, focused.height() - 1})
    for (int x = 0; x < focused.width(); ++x)
      edgeChanged += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
  EXPECT_GT(edgeChanged, focused.width() / 4) << "no focus rectangle along the edges";
}

// The links take the palette's colour for links, which follows the desktop's theme (a
// high-contrast one included); the other lines the window text's.
TEST_F(WizardWindowTest, AboutLinksTakeThePalettesLinkColour) {
  TFormAPropos about;
  auto hasColour = [](QLabel* line, const QColor& colour) {
    const QImage image = line->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(hasColour(about.LabelNomSite, about.palette().color(QPalette::Link)));
  QPalette highContrast = about.palette();
  highContrast.setColor(QPalette::Link, QColor(255, 255, 0));
  highContrast.setColor(QPalette::Window, Qt::black);
  highContrast.setColor(QPalette::WindowText, Qt::white);
  about.setPalette(highContrast);
  for (QLabel* link : {about.LabelNomSite, about.LabelMel})
    EXPECT_TRUE(hasColour(link, QColor(255, 255, 0))) << link->text().toStdString();
  EXPECT_FALSE(hasColour(about.LabelAdresse, QColor(255, 255, 0)));
  EXPECT_TRUE(hasColour(about.LabelAdresse, Qt::white));
}

}  // namespace

#include "window_test.moc"
