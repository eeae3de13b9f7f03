// The computer stays awake while a device is worked on: a logind "sleep" inhibitor lock, asked of
// a stand-in logind on a bus of the test's own, held from the wizard's first call to the end of
// the update and given back however the update ends; nothing at all, and no word, where there
// is no system bus or no logind on it. Asking never waits for logind: the click on Connect
// returns at once, and the window stays alive, however long logind takes to answer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/StayAwake.h"
#include "support/FakeLogind.h"
#include "support/SimWizard.h"
#include "wizard/Layout.h"

namespace {

using testsupport::FakeLogind;
using Clock = std::chrono::steady_clock;

// Long enough for a thread to start and ask on a busy machine, well below the 800 ms a slow
// logind takes here.
constexpr auto kAtOnce = std::chrono::milliseconds(300);

#define SKIP_WITHOUT_BUS(logind) \
  if (!(logind).Problem().empty()) GTEST_SKIP() << (logind).Problem()

TEST(StayAwake, LocksSleepWhileItLivesAndGivesItBack) {
  FakeLogind logind;
  SKIP_WITHOUT_BUS(logind);
  {
    const platform::StayAwake awake("orb42-update", "updating");
    EXPECT_TRUE(logind.WaitUntil([&] { return !awake.Asking(); }, 2000));
    EXPECT_TRUE(awake.Held());
    const auto locks = logind.Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].what, "sleep");
    EXPECT_EQ(locks[0].who, "orb42-update");
    EXPECT_EQ(locks[0].why, "updating");
    EXPECT_EQ(locks[0].mode, "block");
    EXPECT_FALSE(locks[0].released);
  }
  // The bus daemon lets go of its copy of the lock a moment after it passed it on.
  EXPECT_TRUE(logind.WaitUntil([&] { return logind.Locks()[0].released; }, 2000));
}

// No system bus at all (CI, a container), a bus that does not listen, or a bus without logind:
// nothing is held, nothing is written, and the wizard's Connect is not held up.
TEST(StayAwake, SilentAndHarmlessWithoutABusOrLogind) {
  FakeLogind busAlone(false);
  SKIP_WITHOUT_BUS(busAlone);
  const std::string noLogind = busAlone.Address();
  for (const std::string& address : {std::string("unix:path=/nonexistent/system_bus_socket"),
                                     std::string("garbage"), noLogind}) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
      const auto start = Clock::now();
      const platform::StayAwake awake("orb42-update", "updating");
      EXPECT_LT(Clock::now() - start, kAtOnce) << address;
      // The bus's own refusal may take a moment on a busy machine; nobody waits for it.
      EXPECT_TRUE(busAlone.WaitUntil([&] { return !awake.Asking(); }, 2000)) << address;
      EXPECT_FALSE(awake.Held()) << address;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << address;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << address;
  }
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// A logind slow to answer holds up neither the one who asks nor the one who gives up: the lock
// comes with the answer and stays until the object goes; an object gone before the answer
// leaves no lock behind once the answer comes.
TEST(StayAwake, NeverWaitsForASlowLogind) {
  FakeLogind logind;
  SKIP_WITHOUT_BUS(logind);
  logind.AnswerAfter(800);
  {
    const auto start = Clock::now();
    const platform::StayAwake awake("orb42-update", "updating");
    EXPECT_LT(Clock::now() - start, kAtOnce);
    EXPECT_TRUE(awake.Asking());
    EXPECT_FALSE(awake.Held());
    ASSERT_TRUE(logind.WaitUntil([&] { return awake.Held(); }, 3000));
    EXPECT_EQ(logind.Held(), 1);
  }
  EXPECT_TRUE(logind.WaitUntil([&] { return logind.Held() == 0; }, 2000));
  {
    auto withdrawn = std::make_unique<platform::StayAwake>("orb42-update", "updating");
    ASSERT_TRUE(logind.WaitUntil([&] { return logind.Asked() == 2; }, 2000));
    const auto start = Clock::now();
    withdrawn.reset();
    EXPECT_LT(Clock::now() - start, kAtOnce) << "given up before logind answered";
  }
  // logind still answers the request it was given, with a lock nobody takes.
  EXPECT_TRUE(logind.WaitUntil([&] { return logind.Locks().size() == 2; }, 3000));
  EXPECT_TRUE(logind.WaitUntil([&] { return logind.Held() == 0; }, 2000));
}

// The wizard: from Connect (the first call) through the checks and the programming, one lock;
// given back by step 10's finish, once the device is released. The click on Connect returns at
// once, whether logind answers at once or takes most of a call to answer (a call, with its
// purge, takes more than a second), and the lock is there by the end of the first call.
TEST(WizardStaysAwake, FromTheFirstCallToTheEndOfTheUpdate) {
  for (const int answerMs : {0, 800}) {
    SCOPED_TRACE("logind answers after " + std::to_string(answerMs) + " ms");
    FakeLogind logind;
    SKIP_WITHOUT_BUS(logind);
    logind.AnswerAfter(answerMs);
    sim::Options device;
    device.switchOnDelayMs = 1500;  // switched on during the first call: the second is answered
    testsupport::SimWizard w(device);
    TFormMj& f = w.Form();
    while (f.WizardStep < 6) {
      EXPECT_EQ(logind.Held(), 0) << "step " << f.WizardStep;
      f.NextStep();
    }
    const auto click = Clock::now();
    ASSERT_TRUE(w.Ui().Press(wizard::layout::ButtonSuivant));  // Connect
    EXPECT_LT(Clock::now() - click, kAtOnce);
    ASSERT_EQ(f.WizardStep, 7);
    w.Tick();  // the first call
    ASSERT_EQ(f.WizardStep, 7);
    std::vector<int> stepsHeld;
    ASSERT_TRUE(w.TickUntil([&] {
      if (logind.Held() == 1 && (stepsHeld.empty() || stepsHeld.back() != f.WizardStep))
        stepsHeld.push_back(f.WizardStep);
      return f.WizardStep == 10 && !f.TimerGestionSerie->Enabled();
    }));
    EXPECT_EQ(stepsHeld, (std::vector<int>{7, 8, 9, 10}));
    const auto locks = logind.Locks();
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_EQ(locks[0].who, "orb42-update");
    EXPECT_EQ(locks[0].why, "Mise à jour V1.5 de votre Télécommande ORB42TLX");
    EXPECT_TRUE(logind.WaitUntil([&] { return logind.Locks()[0].released; }, 2000));
    EXPECT_FALSE(f.Link.IsOpen());
    // Yes: the next device is called under a lock of its own.
    w.Ui().Press(wizard::layout::ButtonPrecedant);
    ASSERT_EQ(f.WizardStep, 4);
    w.GoToStep7();
    EXPECT_TRUE(logind.WaitUntil([&] { return logind.Held() == 1; }, 3000));
    EXPECT_EQ(logind.Locks().size(), 2u);
  }
}

// However the update ends before its end, the lock goes with it: Cancel on step 7, a device
// refused by its checks (the outcome's box), a cable unplugged while programming.
TEST(WizardStaysAwake, GivenBackWhenTheUpdateEndsEarly) {
  FakeLogind logind;
  SKIP_WITHOUT_BUS(logind);
  sim::Options refused;
  refused.device.serialNumber = 299999999;
  sim::Options broken;
  broken.faults = {{sim::FaultKind::HangUp, sim::FaultTarget::ProgramWord, 3}};
  broken.hangUpDownMs = 200;
  struct Case {
    const char* name;
    sim::Options device;
    bool cancel;
  } cases[] = {
      {"Cancel on step 7", {}, true},
      {"serial number refused", refused, false},
      {"cable unplugged while programming", broken, false},
  };
  for (const Case& c : cases) {
    testsupport::SimWizard w(c.device);
    TFormMj& f = w.Form();
    w.Ui().SetDefaultAnswer(wizard::DialogAnswer::Yes);  // try again: the wizard stays
    w.GoToStep7();
    EXPECT_TRUE(logind.WaitUntil([&] { return logind.Held() == 1; }, 2000)) << c.name;
    if (c.cancel) {
      w.Ui().Press(wizard::layout::ButtonPrecedant);
      EXPECT_EQ(f.WizardStep, 6) << c.name;
    } else {
      w.TickUntil([&] { return !w.Ui().Dialogs().empty(); });
      ASSERT_EQ(w.Ui().Dialogs().size(), 1u) << c.name;
      EXPECT_EQ(f.WizardStep, 4) << c.name;
    }
    EXPECT_TRUE(logind.WaitUntil([&] { return logind.Held() == 0; }, 2000)) << c.name;
  }
}

}  // namespace
