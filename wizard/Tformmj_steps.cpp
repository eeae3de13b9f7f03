// The ten step set-ups and the moves between them. Each set-up touches only what it lists; every
// other property keeps the value it had, so a step can look different by the path that reached it.
#include "link/LoaderFacts.h"
#include "wizard/Layout.h"
#include "wizard/TextFormat.h"
#include "wizard/Tformmj.h"

namespace {

// The total shown by the step indicator; it has to agree with the ten cases of RunStepSetUp, so a
// step added there must be counted here too.
constexpr int kStepCount = 10;

using wizard::Alignment;
using wizard::FontStyle;

}  // namespace

// Every ShowStep set-up calls this first. The indicator therefore always follows WizardStep: on
// step 3 it is formatted with 3 and 10 in the current language.
void TFormMj::SetStepIndicator() {
  EditEtape->SetText(
      wizard::FormatText(txt::StepIndicator.Get(Language), {WizardStep, kStepCount}));
}

// The title is built fresh on each call, from the current language's pattern, the new version's
// major and minor numbers as ints, and CP03::DeviceName().
std::string TFormMj::WindowTitle() const {
  return wizard::FormatText(txt::WindowTitle.Get(Language),
                            {static_cast<int>(loader::kNewVersionMajor),
                             static_cast<int>(loader::kNewVersionMinor), CP03::DeviceName()});
}

void TFormMj::SetWindowTitleAndLine1() {
  const std::string title = WindowTitle();
  window->SetTitle(title);
  LabelLigne1->SetText(title);
}

void TFormMj::SetRemarkProgress() {
  const int max = ProgressBarProgrammation->Maximum();
  // A zero maximum gives 0 instead of a division by zero. Otherwise position 30 of a maximum of
  // 120 gives 25.0.
  const double share = max > 0 ? 100.0 * ProgressBarProgrammation->Position() / max : 0.0;
  LabelBarreProgression->SetText(wizard::FormatText(txt::Progress.Get(Language), {share}));
}

// The list is shown at the end and not hidden first: hidden and shown again, it would lose the
// keyboard each time the arrow keys choose a language in it, since choosing one sets up step 1
// again.
void TFormMj::ShowStep1() {
  SetStepIndicator();
  // There is no step 0: Previous from here would leave WizardStep at 0, for which RunStepSetUp
  // does nothing.
  ButtonPrecedant->SetEnabled(false);
  ImageConnectAppareilaPC->SetVisible(false);
  LabelTitreEtape->SetText(Format(txt::Step1Title));
  SetWindowTitleAndLine1();
  LabelLigne1->SetAlignment(Alignment::Centre);
  LabelLigne1->SetFontStyle(FontStyle::Bold);
  LabelLigne1->SetVisible(true);
  LabelLigne2->SetText(Text(txt::Step1Line2));
  LabelLigne2->SetAlignment(Alignment::Centre);
  LabelLigne2->SetVisible(true);
  const std::string prompt = Text(txt::Step1Line3);
  LabelLigne3->SetText(prompt);
  LabelLigne3->SetVisible(true);
  ListBoxSelectLangPort->SetAccessibleName(prompt);  // the list answers the prompt
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  // On steps 1 and 2 the progress label carries a remark in italic 10-point type, centred. Step 3
  // puts it back to plain 8-point type, left-aligned, and step 9 shows it again as the percentage.
  LabelBarreProgression->SetText(Text(txt::Remark));
  LabelBarreProgression->SetFontStyle(FontStyle::Italic);
  LabelBarreProgression->SetPointSize(10);
  LabelBarreProgression->SetAlignment(Alignment::Centre);
  LabelBarreProgression->SetVisible(true);
  ButtonQuitter->SetText(Text(txt::CaptionQuit));
  ButtonPrecedant->SetText(Text(txt::CaptionPrevious));
  ButtonSuivant->SetText(Text(txt::CaptionNext));
  ButtonAPropos->SetText(Text(txt::CaptionAbout));
  // The language list stands right of the prompt of line 3.
  const wizard::Rect line3 = LabelLigne3->Geometry();
  // The list is set right after the prompt's drawn width, 10 pixels further on, 2 pixels higher
  // and eight line heights tall. With left 20 and a prompt 150 wide, it starts at 180. Its width
  // is kept.
  ListBoxSelectLangPort->SetGeometry({line3.left + LabelLigne3->TextWidth(prompt) + 10,
                                      line3.top - 2, ListBoxSelectLangPort->Geometry().width,
                                      8 * line3.height});
  ListBoxSelectLangPort->Clear();
  // The list is left unsorted so that each row matches its language index. Row 0 is
  // LanguageNames[0], which lets SetSelectedIndex(Language) pick the current language.
  ListBoxSelectLangPort->SetSorted(false);
  ListBoxSelectLangPort->AddItem(txt::LanguageNames[0]);
  ListBoxSelectLangPort->AddItem(txt::LanguageNames[1]);
  ListBoxSelectLangPort->SetSelectedIndex(Language);
  ListBoxSelectLangPort->SetVisible(true);
}

// Previous becomes usable here, and its caption is set again because step 7 turns it into Cancel.
void TFormMj::ShowStep2() {
  SetStepIndicator();
  ButtonPrecedant->SetEnabled(true);
  ListBoxSelectLangPort->SetVisible(false);
  ImageConnectAppareilaPC->SetVisible(false);
  ButtonQuitter->SetText(Text(txt::CaptionQuit));
  ButtonPrecedant->SetText(Text(txt::CaptionPrevious));
  ButtonSuivant->SetText(Text(txt::CaptionNext));
  LabelTitreEtape->SetText(Format(txt::Step2Title));
  ButtonAPropos->SetText(Text(txt::CaptionAbout));
  SetWindowTitleAndLine1();
  LabelLigne1->SetAlignment(Alignment::Centre);
  LabelLigne1->SetFontStyle(FontStyle::Bold);
  LabelLigne2->SetText(Text(txt::Step2Line2));
  LabelLigne3->SetText(Format(txt::Step2Line3));
  LabelLigne4->SetText(Text(txt::Step2Line4));
  LabelBarreProgression->SetText(Text(txt::Remark));
  LabelBarreProgression->SetFontStyle(FontStyle::Italic);
  LabelBarreProgression->SetPointSize(10);
  LabelBarreProgression->SetAlignment(Alignment::Centre);
  LabelLigne1->SetVisible(true);
  LabelLigne2->SetVisible(true);
  LabelLigne3->SetVisible(true);
  LabelLigne4->SetVisible(true);
  LabelBarreProgression->SetVisible(true);
  LabelLigne5->SetVisible(false);
  ListBoxSelectLangPort->SetVisible(false);
}

void TFormMj::ShowStep3() {
  SetStepIndicator();
  LabelTitreEtape->SetText(Format(txt::Step3Title));
  LabelLigne1->SetAlignment(Alignment::Left);
  LabelLigne1->SetFontStyle(FontStyle::Plain);
  LabelBarreProgression->SetFontStyle(FontStyle::Plain);
  LabelBarreProgression->SetPointSize(8);
  LabelBarreProgression->SetAlignment(Alignment::Left);
  LabelBarreProgression->SetVisible(false);
  LabelLigne1->SetText(Format(txt::Step3Line1));
  LabelLigne1->SetVisible(true);
  LabelLigne2->SetVisible(false);
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  // Only the left half shows: the device with the cable plugged in.
  ImageConnectAppareilaPC->SetWidth(ConnectImageWidth / 2);
  ImageConnectAppareilaPC->SetAccessibleName(Text(txt::NameCablePlugged));
  ButtonPrecedant->SetEnabled(true);
  ImageConnectAppareilaPC->SetVisible(true);
  ListBoxSelectLangPort->SetVisible(false);
}

// This set-up is also reached from step 10's Yes through PreviousStep. That is why it shows
// Previous and Next again, sets back the captions that steps 6, 7 and 10 changed, turns Quit back
// on after step 8 and restores the image's full width after step 3.
void TFormMj::ShowStep4() {
  SetStepIndicator();
  LabelTitreEtape->SetText(Format(txt::Step4Title));
  ImageConnectAppareilaPC->SetWidth(ConnectImageWidth);
  ImageConnectAppareilaPC->SetAccessibleName(Text(txt::NameCableToComputer));
  LabelLigne1->SetText(Text(txt::Step4Line1));
  LabelLigne1->SetVisible(true);
  LabelLigne2->SetVisible(false);
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  LabelBarreProgression->SetVisible(false);
  ImageConnectAppareilaPC->SetVisible(true);
  ButtonPrecedant->SetVisible(true);
  ButtonPrecedant->SetText(Text(txt::CaptionPrevious));
  ButtonSuivant->SetVisible(true);
  ButtonSuivant->SetEnabled(true);
  ButtonSuivant->SetText(Text(txt::CaptionNext));
  ButtonQuitter->SetEnabled(true);
  ButtonQuitter->SetText(Text(txt::CaptionQuit));
  ListBoxSelectLangPort->SetVisible(false);
  KeepAwake(false);  // no device is worked on here, after a failure or for the next device
}

void TFormMj::ShowStep5() {
  SetStepIndicator();
  LabelTitreEtape->SetText(Text(txt::Step5Title));
  ImageConnectAppareilaPC->SetVisible(false);
  LabelLigne1->SetVisible(false);
  LabelLigne2->SetFontStyle(FontStyle::Plain);
  LabelLigne2->SetText(Text(txt::Step5Line2));
  LabelLigne2->SetVisible(true);
  ListBoxSelectLangPort->SetAccessibleName(Text(txt::Step5Line2));  // the list answers the prompt
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  ProgressBarProgrammation->SetVisible(false);
  LabelBarreProgression->SetVisible(false);
  ButtonSuivant->SetText(Text(txt::CaptionNext));
  ButtonPrecedant->SetText(Text(txt::CaptionPrevious));
  ButtonQuitter->SetText(Text(txt::CaptionQuit));
  ListBoxSelectLangPort->SetVisible(true);
  ListBoxSelectLangPort->Clear();
  // The port list is sorted, unlike step 1's language list, so row numbers here say nothing about
  // positions in PortList.
  ListBoxSelectLangPort->SetSorted(true);
  RefreshPortList();
  if (PortList->Count() > 0)
    LoadPortListIntoListBox();
  else
    PortList->Add(Text(txt::NoSerialPort));
  // The port list stands centred under line 2.
  const wizard::Rect line2 = LabelLigne2->Geometry();
  const int listWidth = ListBoxSelectLangPort->Geometry().width;
  ListBoxSelectLangPort->SetGeometry({(wizard::layout::kOuterWidth - listWidth) / 2,
                                      line2.top + 2 * line2.height, listWidth, 8 * line2.height});
  // The list's own exact-match search, which ignores letter case.
  int row = -1;
  // The loop stops at the first match. An empty PreferredPort, or no match at all, leaves row at
  // -1 and nothing selected.
  for (int i = 0; i < ListBoxSelectLangPort->Count() && row < 0 && !PreferredPort.empty(); ++i)
    if (SameEntry(ListBoxSelectLangPort->ItemText(i), PreferredPort)) row = i;
  ListBoxSelectLangPort->SetSelectedIndex(row);
  // While step 5 shows, each 1000 ms tick runs TickStep5, which refreshes the port list.
  TimerGestionSerie->SetInterval(1000);
  TimerGestionSerie->SetEnabled(true);
}

void TFormMj::ShowStep6() {
  SetStepIndicator();
  LabelTitreEtape->SetText(Text(txt::Step6Title));
  // Next reads as Connect here; the timer's handler has no work for step 6, so nothing moves until
  // the user acts.
  ButtonSuivant->SetText(Text(txt::CaptionConnect));
  ButtonPrecedant->SetText(Text(txt::CaptionPrevious));
  ButtonQuitter->SetText(Text(txt::CaptionQuit));
  ButtonSuivant->SetVisible(true);
  ButtonSuivant->SetEnabled(true);
  ListBoxSelectLangPort->SetVisible(false);
  LabelLigne1->SetText(Format(txt::Step6Line1));
  LabelLigne1->SetVisible(true);
  LabelLigne2->SetAlignment(Alignment::Left);
  LabelLigne2->SetText(Format(txt::Step6Line2));
  LabelLigne2->SetVisible(true);
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetText(Format(txt::Step6Line4));
  LabelLigne4->SetVisible(true);
  LabelLigne5->SetVisible(false);
  LabelBarreProgression->SetVisible(false);
  ProgressBarProgrammation->SetVisible(false);
  ButtonQuitter->SetEnabled(true);
  KeepAwake(false);  // Cancel on step 7: nothing is called any more
}

void TFormMj::ShowStep7() {
  SetStepIndicator();
  LabelLigne2->SetVisible(false);
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  LabelTitreEtape->SetText(Text(txt::Step7Title));
  LabelLigne1->SetFontStyle(FontStyle::Bold);
  LabelLigne1->SetText(Format(txt::Step7Line1));
  ButtonPrecedant->SetText(Text(txt::CaptionCancel));
  // The bar counts the connection attempts.
  ProgressBarProgrammation->SetPosition(0);
  ProgressBarProgrammation->SetMinimum(0);
  ProgressBarProgrammation->SetMaximum(20);
  ProgressBarProgrammation->SetSmooth(false);
  ProgressBarProgrammation->SetVisible(false);
  // The session restarts before the timer is turned on, so the first tick already works from the
  // beginning.
  UpdateSession.Restart();  // from the first record again, after a call
  ButtonSuivant->SetEnabled(false);
  const int row = ListBoxSelectLangPort->SelectedIndex();
  // The port comes from the selected row's text, or from an empty string when no row is selected.
  // It is given to Link before the first attempt.
  PortIndex = PortIndexFromEntry(row >= 0 ? ListBoxSelectLangPort->ItemText(row) : std::string());
  Link.SetPortIndex(PortIndex);
  KeepAwake(true);  // from the first call to the end of the update
  TimerGestionSerie->SetInterval(2250);
  TimerGestionSerie->SetEnabled(true);
  ListBoxSelectLangPort->SetVisible(false);
}

void TFormMj::ShowStep8() {
  SetStepIndicator();
  LabelLigne1->SetFontStyle(FontStyle::Plain);
  LabelTitreEtape->SetText(Text(txt::Step8Title));
  ProgressBarProgrammation->SetVisible(false);
  // Previous is hidden and Quit turned off while the checks run; steps 9 and 10 keep Quit off
  // until step 10 turns it on again.
  ButtonPrecedant->SetVisible(false);
  LabelBarreProgression->SetVisible(false);
  LabelLigne1->SetVisible(false);
  LabelLigne5->SetVisible(false);
  // BeginChecks comes before the timer is turned on, so the first 200 ms tick already finds a
  // check waiting.
  UpdateSession.BeginChecks();
  ButtonQuitter->SetEnabled(false);
  TimerGestionSerie->SetInterval(200);
  TimerGestionSerie->SetEnabled(true);
  ListBoxSelectLangPort->SetVisible(false);
}

void TFormMj::ShowStep9() {
  SetStepIndicator();
  // The bar's maximum still holds the record count that TickCheck set during step 8. Only its
  // position and its smooth style are reset here, so SetRemarkProgress shows 0 percent.
  ProgressBarProgrammation->SetPosition(0);
  ProgressBarProgrammation->SetSmooth(true);
  LabelTitreEtape->SetText(Format(txt::Step9Title));
  SetRemarkProgress();
  LabelLigne5->SetText(Format(txt::Step9Line5));
  LabelLigne5->SetVisible(true);
  ProgressBarProgrammation->SetVisible(true);
  LabelBarreProgression->SetVisible(true);
  // The records phase begins before the 100 ms timer starts, so each tick sends one record.
  UpdateSession.BeginRecords();
  TimerGestionSerie->SetInterval(100);
  TimerGestionSerie->SetEnabled(true);
  ListBoxSelectLangPort->SetVisible(false);
}

// Previous becomes Yes and Quit becomes No. The timer keeps running from step 9, and its next tick
// runs TickFinish, which stops it.
void TFormMj::ShowStep10() {
  SetStepIndicator();
  LabelTitreEtape->SetText(Text(txt::Step10Title));
  ButtonSuivant->SetVisible(false);
  ButtonQuitter->SetText(Text(txt::CaptionNo));
  ButtonPrecedant->SetText(Text(txt::CaptionYes));
  ButtonPrecedant->SetVisible(true);
  LabelBarreProgression->SetText(Text(txt::Step10Remark));
  ProgressBarProgrammation->SetVisible(false);
  ButtonQuitter->SetEnabled(true);
  LabelLigne1->SetVisible(false);
  LabelLigne2->SetVisible(false);
  LabelLigne3->SetVisible(false);
  LabelLigne4->SetVisible(false);
  LabelLigne5->SetVisible(false);
  ListBoxSelectLangPort->SetVisible(false);
}

// Steps outside 1 to 10 set nothing up, and the controls keep whatever the last set-up left on
// them.
void TFormMj::RunStepSetUp(int step) {
  switch (step) {
    case 1:
      ShowStep1();
      break;
    case 2:
      ShowStep2();
      break;
    case 3:
      ShowStep3();
      break;
    case 4:
      ShowStep4();
      break;
    case 5:
      ShowStep5();
      break;
    case 6:
      ShowStep6();
      break;
    case 7:
      ShowStep7();
      break;
    case 8:
      ShowStep8();
      break;
    case 9:
      ShowStep9();
      break;
    case 10:
      ShowStep10();
      break;
    default:
      break;  // no other step exists
  }
}

void TFormMj::NextStep() {
  // Only step 6 is guarded. Every other step is set up as soon as the counter reaches it.
  WizardStep = WizardStep + 1;
  if (WizardStep == 6 && !PortSelected()) {
    WizardStep = 5;  // without a chosen port the wizard stays on step 5, without a word
    return;
  }
  RunStepSetUp(WizardStep);
}

void TFormMj::PreviousStep() {
  // Cancel on step 7 leads back to step 6, and Yes on step 10 leads to 9, which is turned aside
  // below.
  WizardStep = WizardStep - 1;
  if (WizardStep == 5) {
    // Off first, so that step 5's set-up restarts the 1000 ms period.
    TimerGestionSerie->SetEnabled(false);
  } else if (WizardStep == 9) {
    // Yes on step 10: back to step 4 for another device.
    WizardStep = 4;
    Link.Disconnect();
  }
  RunStepSetUp(WizardStep);
}

void TFormMj::SetLanguage(LanguageIndex n) {
  // Only 0 and 1 are accepted, and the current language is ignored, so choosing it again does
  // nothing.
  if (n == Language || n < 0 || n > 1) return;
  Language = n;
  NameControls();
  // The current step is set up again so that its texts follow the new language. On steps 5, 7, 8
  // and 9 this also repeats their other work: reloading the ports, restarting the session or its
  // phase, and setting the timer.
  RunStepSetUp(WizardStep);
}

void TFormMj::NameControls() {
  EditEtape->SetAccessibleName(Text(txt::NameStepIndicator));
  ProgressBarProgrammation->SetAccessibleName(Text(txt::NameProgress));
  Image1->SetAccessibleName(Text(txt::NameBanner));
  // The image gets its full-cable name here; step 3's set-up then replaces it with the
  // plugged-cable name.
  ImageConnectAppareilaPC->SetAccessibleName(Text(txt::NameCableToComputer));
}
