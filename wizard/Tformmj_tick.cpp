// The update sequence: each tick of the wizard's timer does one small piece of work chosen by the
// step on show, and every phase ends with one message posted to the window. The device work
// itself is the update session's (update/Session.h), one piece a tick; what the user sees of it,
// and which message ends a phase, is decided here.
#include <algorithm>

#include "update/Session.h"
#include "wizard/TextFormat.h"
#include "wizard/Tformmj.h"
#include "wizard/WizardMessages.h"

namespace {

RefusalReason ReasonOf(update::Refusal refusal) {
  switch (refusal) {
    case update::Refusal::Identity:
      return RefusedIdentity;
    case update::Refusal::SerialNumber:
      return RefusedSerialNumber;
    case update::Refusal::Version:
      return RefusedVersion;
    case update::Refusal::DeviceType:
      return RefusedDeviceType;
  }
  return RefusedIdentity;
}

}  // namespace

void TFormMj::TimerGestionSerieTimer() {
  switch (WizardStep) {
    case 1:
    case 2:
    case 3:
    case 4:
      RefreshPortList();
      break;
    case 5:
      TickStep5();
      break;
    case 7:
      TickConnect();
      break;
    case 8:
      TickCheck();
      break;
    case 9:
      TickRecord();
      break;
    case 10:
      TickFinish();
      break;
    default:
      break;  // step 6 waits for the user
  }
}

// A refresh that changes nothing leaves the box and its selection alone; one that replaces the
// list reloads the box and selects again the entry that was selected, or nothing when it is gone.
void TFormMj::TickStep5() {
  const int selected = ListBoxSelectLangPort->SelectedIndex();
  const std::string remembered = selected >= 0 ? ListBoxSelectLangPort->ItemText(selected) : "";
  if (!RefreshPortList()) return;
  LoadPortListIntoListBox();
  ListBoxSelectLangPort->SetSelectedIndex(-1);
  const int index = PortList->IndexOf(remembered);
  if (index < 0) return;
  const std::string& wanted = PortList->At(index);
  for (int row = 0; row < ListBoxSelectLangPort->Count(); ++row) {
    if (ListBoxSelectLangPort->ItemText(row) == wanted) {
      ListBoxSelectLangPort->SetSelectedIndex(row);
      return;
    }
  }
}

void TFormMj::TickConnect() {
  if (UpdateSession.Advance().kind == update::SessionEvent::Kind::Answered) {
    TimerGestionSerie->SetEnabled(false);
    window->PostMessage(WM_STEP_DONE, 0);
    return;
  }
  const int attempts = ProgressBarProgrammation->Position() + 1;
  if (attempts >= ProgressBarProgrammation->Maximum()) {
    TimerGestionSerie->SetEnabled(false);
    window->PostMessage(WM_CONNECT_FAILED, 0);
    Link.Close();
    KeepAwake(false);
  }
  ProgressBarProgrammation->SetPosition(attempts);
  const double remaining = 30.0 - 1.5 * ProgressBarProgrammation->Position();
  LabelBarreProgression->SetText(
      wizard::FormatText(txt::Countdown.Get(Language), {CP03::DeviceName(), remaining}));
}

// One check a tick, as the session orders them; each passed check shows its line, and a check
// that does not pass posts exactly one message and stops the timer. What the tick shows comes from
// the piece's event: the check it ran, and whether it passed.
void TFormMj::TickCheck() {
  using update::Check;
  using update::SessionEvent;
  if (!UpdateSession.CheckAhead()) return;
  const SessionEvent event = UpdateSession.Advance();
  if (!event.check) return;
  const update::DeviceFacts& facts = UpdateSession.Facts();
  const bool over = event.kind == SessionEvent::Kind::Verdict;
  auto fail = [this, &event] {
    if (event.verdict.kind == update::Verdict::Kind::Refused)
      window->PostMessage(WM_DEVICE_REFUSED, ReasonOf(event.verdict.refusal));
    else
      window->PostMessage(WM_LINK_FAILED, event.verdict.error);
    TimerGestionSerie->SetEnabled(false);
  };
  switch (*event.check) {
    case Check::Identity:
      if (over) return fail();
      LabelLigne1->SetText(Text(txt::CheckDeviceModel));
      LabelLigne1->SetVisible(true);
      return;
    case Check::DeviceType:
    case Check::SerialNumber:
      // One piece: the type, then the serial number.
      if (facts.type) DeviceType = *facts.type;
      if (over && *event.check == Check::DeviceType) return fail();
      // The type passed: the bar is the records' from here on.
      ProgressBarProgrammation->SetPosition(0);
      ProgressBarProgrammation->SetSmooth(true);
      ProgressBarProgrammation->SetMaximum(static_cast<int>(UpdateSession.RecordCount()));
      if (!facts.serialNumber) return fail();  // the line broke while reading it
      SerialNumber = *facts.serialNumber;
      // The number is shown, also when it is refused.
      LabelLigne2->SetText(wizard::FormatText(txt::CheckSerialNumber.Get(Language),
                                              {static_cast<unsigned long>(SerialNumber)}));
      LabelLigne2->SetVisible(true);
      if (over) fail();
      return;
    case Check::Version:
      if (facts.versionMajor && facts.versionMinor) {
        VersionMajor = *facts.versionMajor;
        VersionMinor = *facts.versionMinor;
      }
      if (over) return fail();
      LabelLigne3->SetText(Text(txt::CheckVersion));
      LabelLigne3->SetVisible(true);
      return;
    case Check::Programming:
      // Unlock and programming mode: its line shows whether or not it passed.
      LabelLigne4->SetText(Text(txt::CheckPreparing));
      LabelLigne4->SetVisible(true);
      if (over) return fail();
      TimerGestionSerie->SetEnabled(false);
      window->PostMessage(WM_STEP_DONE, 0);
      return;
  }
}

// One record a tick. The text counts the records sent before this one and the bar stands one
// record ahead of it, stopping at its maximum; both move for every record the piece worked on,
// also the one that failed, and the end record (whose piece writes the version).
void TFormMj::TickRecord() {
  using update::SessionEvent;
  const SessionEvent event = UpdateSession.Advance();
  if (event.record) {
    const int i = static_cast<int>(*event.record);
    const int count = static_cast<int>(UpdateSession.RecordCount());
    LabelBarreProgression->SetText(
        wizard::FormatText(txt::Progress.Get(Language), {static_cast<double>(i) / count * 100.0}));
    ProgressBarProgrammation->SetPosition(std::min(i + 1, count));
    ProgressBarProgrammation->SetPosition(
        std::min(ProgressBarProgrammation->Position() + 1, count));
  }
  if (event.kind != SessionEvent::Kind::Verdict) return;
  if (!event.verdict.Passed()) {
    // A failed record, or a table that ended without its end record: nothing more to send, and
    // no success to report.
    TimerGestionSerie->SetEnabled(false);
    window->PostMessage(WM_LINK_FAILED, event.verdict.error);
    return;
  }
  // After the end record the timer keeps running: its message moves the wizard to step 10
  // before the next tick, which is step 10's finish.
  window->PostMessage(WM_STEP_DONE, 0);
}

// The device released and the port closed: the update is over, and the computer may sleep again.
void TFormMj::TickFinish() {
  UpdateSession.GiveUp();
  UpdateSession.Advance();
  TimerGestionSerie->SetEnabled(false);
  KeepAwake(false);
}
