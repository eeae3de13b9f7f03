/*
 * Starts the Qt version of the program. RunProgram builds the application object, then RunWizard
 * builds the wizard window and the about dialog, applies the stored language and runs the event
 * loop. An exception thrown from an event handler is caught in notify and shown in an error box,
 * and so is one thrown while building the window; RunWizard returns 0 in every case.
 */
#include "ui/qt/Startup.h"

#include "link/LoaderFacts.h"
#include "ui/qt/Boiteapropos.h"
#include "ui/qt/MessageDialog.h"
#include "ui/qt/WizardWindow.h"
#include "wizard/ProgramError.h"

namespace ui::qt {

namespace {
const char* const kApplicationTitle = "orb42-update";
}

Orb42Application::Orb42Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(kApplicationTitle));
  setApplicationVersion(QStringLiteral(ORB42_VERSION));
  setOrganizationName(QStringLiteral("TALVIRE"));
  // The product version is the firmware this program installs.
  setProperty(
      "productVersion",
      QStringLiteral("%1.%2.0.0").arg(loader::kNewVersionMajor).arg(loader::kNewVersionMinor));
}

bool Orb42Application::notify(QObject* receiver, QEvent* event) {
  try {
    // Returning false after a caught exception makes the event count as unhandled, and the event
    // loop keeps running.
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowErrorBox(ErrorBoxText(std::current_exception()));
    return false;
  }
}

void ShowErrorBox(const std::string& text) {
  ShowMessageDialog(
      nullptr, {kApplicationTitle, text, wizard::DialogKind::Error, wizard::DialogButtons::Ok});
}

int RunWizard() {
  try {
    WizardWindow window;
    TFormAPropos about;
    window.SetAboutDialog(&about);
    TFormMj& form = window.Form();
    // The language is applied before show, so the window first appears already in that language.
    const std::int32_t language = form.ReadLanguageSetting();
    form.SetLanguage(language);
    window.show();
    QApplication::exec();
  } catch (...) {
    ShowErrorBox(ErrorBoxText(std::current_exception()));
  }
  return 0;
}

int RunProgram(int argc, char** argv) {
  Orb42Application app(argc, argv);
  // The application object must exist before any widget is made, and it stays alive until the
  // event loop in RunWizard has returned.
  return RunWizard();
}

}  // namespace ui::qt
