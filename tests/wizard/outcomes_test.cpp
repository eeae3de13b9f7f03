// The outcome dialogs: the exact text in each language, the kind and buttons, and where each
// answer leads.
#include <gtest/gtest.h>

#include <memory>

#include "support/WizardEnv.h"
#include "ui/memory/MemoryWizard.h"
#include "wizard/WizardMessages.h"

namespace {

using ui::memory::MemoryWizard;
using wizard::DialogAnswer;
using wizard::DialogButtons;
using wizard::DialogKind;
using wizard::DialogRequest;

// Every expected text below is built from this name, in French and in English alike, so the name
// appears once here.
const std::string N = "Télécommande ORB42TLX";
// The question that ends each French refusal text; the transmission and connection failure texts
// end differently and do not use it.
const std::string kAnother =
    "\n\nVoulez vous faire la mise à jour sur un autre appareil de ce type?";

// One outcome as the wizard receives it: the message and wParam a phase posts, the version already
// read on the device, and the dialog that must follow.
struct Outcome {
  const char* behaviour;
  int message;
  // For WM_DEVICE_REFUSED a Refused code, for WM_LINK_FAILED a failure code (100002 here), and 0
  // for WM_CONNECT_FAILED.
  std::intptr_t wParam;
  // Only the version refusals use these: all three carry RefusedVersion, yet 1.5 must give the
  // already-installed text while 1.6 and 2.0 give the more-recent one, so these fields alone tell
  // them apart.
  std::uint32_t major, minor;  // the version read on the device
  DialogKind kind;
  DialogButtons buttons;
  // Compared whole, with every spelling, space and \r as they stand, so a change to a wizard text
  // must be matched here.
  std::string french, english;
};

// Eight outcomes; only the connection failure offers OK alone, and the No/Dismissed test below
// skips it for that reason.
const Outcome kOutcomes[] = {
    {"transmission failure", WM_LINK_FAILED, 100002, 0, 0, DialogKind::Error, DialogButtons::YesNo,
     "Un Problème de transmission s'est produit.\n\nPour essayer une nouvelle fois, vous devez "
     "d'abord : \n   Déconnecter puis reconnecter la pile et faire une nouvelle tentative.\n\n"
     "Voulez vous essayer de nouveau?",
     "Transmission failure is happenned.\n\nFor trying again, first you must power off then "
     "power on the deviceWould you try again?"},
    {"connection failure", WM_CONNECT_FAILED, 0, 0, 0, DialogKind::Error, DialogButtons::Ok,
     "Echec à la connexion :\n   - Soit votre " + N +
         " n'a pas été connecté à l'ordinateur.\n"
         "  - Soit votre " +
         N +
         " n'a pas été mis en marche. \n  - Soit la port série sélectionné "
         "ne correspond pas au port connecté.\n\n  Dans ce dernier cas, sélectionner un autre port "
         "série dans la liste.\n",
     "Connect failled :\n\r  - Check the connection of the cordon.\n  - Check, if " + N +
         " povered on.\n  - Check if the  selected serial port is corresponding to the connected "
         "serial port.\n  In that last case, select another serial port in the list.\n"},
    {"wrong identity", WM_DEVICE_REFUSED, RefusedIdentity, 0, 0, DialogKind::Error,
     DialogButtons::YesNo, "L'appareil n'est pas un(e) " + N + "." + kAnother,
     "The device is  not a " + N + " for this update.\n\nDo you want updating another " + N + "?"},
    {"invalid serial number", WM_DEVICE_REFUSED, RefusedSerialNumber, 0, 0, DialogKind::Error,
     DialogButtons::YesNo,
     "Le numéro de série de votre " + N +
         " n'est pas valide.\n\nContacteez notre service "
         "technique (tél. : 01 99 00 12 40." +
         kAnother,
     "Invalid serial number.\n\n\r Contact our technical support on support@talvire.example."
     "\n\n\rDo you want updating another " +
         N + "?"},
    {"already at version 1.5", WM_DEVICE_REFUSED, RefusedVersion, 1, 5, DialogKind::Information,
     DialogButtons::YesNo, "Votre " + N + " a déjà cette mise à jour." + kAnother,
     "Update already installed\n\rDo you want updating another " + N + "?"},
    {"more recent version 1.6", WM_DEVICE_REFUSED, RefusedVersion, 1, 6, DialogKind::Information,
     DialogButtons::YesNo, "Votre " + N + " a une mise à jour plus récente." + kAnother,
     "Your " + N + " has a more recently installed.Do you want updating another " + N + "?"},
    {"more recent version 2.0", WM_DEVICE_REFUSED, RefusedVersion, 2, 0, DialogKind::Information,
     DialogButtons::YesNo, "Votre " + N + " a une mise à jour plus récente." + kAnother,
     "Your " + N + " has a more recently installed.Do you want updating another " + N + "?"},
    {"wrong device type", WM_DEVICE_REFUSED, RefusedDeviceType, 0, 0, DialogKind::Error,
     DialogButtons::YesNo,
     "La mise à jour n'est pas pour cette version de votre " + N + "." + kAnother,
     "This version of is not for this device.Do you want updating another " + N + "?"},
};

class UpdateOutcomes : public ::testing::Test {
 protected:
  // The wizard as a phase on step 8 leaves it: timer off, message posted.
  std::unique_ptr<MemoryWizard> WizardAfterPhase(const Outcome& o, LanguageIndex language) {
    auto ui = std::make_unique<MemoryWizard>();
    TFormMj& form = ui->Form();
    // The language is chosen before the steps are walked, and the first test checks it is still
    // the same after the dialog.
    form.SetLanguage(language);
    while (form.WizardStep < 8) form.NextStep();
    // Off as a finished phase leaves it, so the delivered message alone decides where the wizard
    // goes, and a Yes must leave it off.
    form.TimerGestionSerie->SetEnabled(false);
    // Set straight on the form instead of read from a device, since the version refusal text
    // depends on it.
    form.VersionMajor = o.major;
    form.VersionMinor = o.minor;
    // Only queued: nothing is handled until DeliverMessages, so the answer has to be given before
    // that call.
    ui->PostMessage(o.message, o.wParam);
    return ui;
  }

  testsupport::WizardEnv env_;
};

TEST_F(UpdateOutcomes, EachOutcomeShowsItsTextInEitherLanguageWithEnglishTitleAndButtons) {
  for (const Outcome& o : kOutcomes) {
    for (LanguageIndex language : {0, 1}) {
      SCOPED_TRACE(std::string(o.behaviour) + (language ? " (English)" : " (French)"));
      auto ui = WizardAfterPhase(o, language);
      // The dialog is shown and answered while the message is handled, hence the answer first; the
      // OK-only box gets the same Yes and must still end on step 4.
      ui->Answer(DialogAnswer::Yes);
      ui->DeliverMessages();
      ASSERT_EQ(ui->Dialogs().size(), 1u);  // exactly one dialog
      const DialogRequest& d = ui->Dialogs()[0];
      EXPECT_EQ(d.text, language ? o.english : o.french);
      EXPECT_EQ(d.kind, o.kind);
      EXPECT_EQ(d.buttons, o.buttons);
      EXPECT_TRUE(d.caption.empty());  // the kind's own English title
      EXPECT_STREQ(wizard::DialogTitle(d), o.kind == DialogKind::Error ? "Error" : "Information");
      // Yes (or OK) leads back to step 4 with the timer off.
      TFormMj& form = ui->Form();
      // Back to step 4 from step 8, whichever outcome and language.
      EXPECT_EQ(form.WizardStep, 4);
      EXPECT_EQ(ui->EditBox(wizard::layout::EditEtape).Text(),
                language ? "Step n° 4 of 10" : "Etape n° 4 sur 10");
      EXPECT_FALSE(form.TimerGestionSerie->Enabled());
      EXPECT_FALSE(ui->Closed());
      EXPECT_EQ(form.Language, language);
    }
  }
}

TEST_F(UpdateOutcomes, AnythingButYesEndsTheProgram) {
  for (const Outcome& o : kOutcomes) {
    // Only Yes/No boxes; the OK-only box has no No to give.
    if (o.buttons != DialogButtons::YesNo) continue;
    // Closing the box without choosing counts the same as No.
    for (DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Dismissed}) {
      SCOPED_TRACE(o.behaviour);
      auto ui = WizardAfterPhase(o, 0);
      ui->Answer(answer);
      ui->DeliverMessages();
      EXPECT_TRUE(ui->Closed());
    }
  }
}

TEST_F(UpdateOutcomes, StepDoneMovesOnAndAnUnknownRefusalOnlyClosesTheLink) {
  MemoryWizard ui;
  TFormMj& form = ui.Form();
  while (form.WizardStep < 7) form.NextStep();
  ui.PostMessage(WM_STEP_DONE, 0);
  ui.DeliverMessages();
  EXPECT_EQ(form.WizardStep, 8);
  // A refusal code the wizard does not know: no dialog is shown and the step stays at 8.
  ui.PostMessage(WM_DEVICE_REFUSED, 9);
  ui.DeliverMessages();
  EXPECT_EQ(form.WizardStep, 8);
  EXPECT_TRUE(ui.Dialogs().empty());
  // HandleMessage reports false for a message that is none of WM_STEP_DONE, WM_LINK_FAILED,
  // WM_CONNECT_FAILED and WM_DEVICE_REFUSED.
  EXPECT_FALSE(form.HandleMessage(WM_USER + 2, 0)) << "not one of the four";
}

}  // namespace
