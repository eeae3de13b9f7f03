// The computer stays awake while a device is worked on: a logind "sleep" inhibitor lock, asked of
// a stand-in logind on a bus of the test's own, held from the wizard's first call to the end of
// the update and given back however the update ends; nothing at all, and no word, where there
// is no system bus or no logind on it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/StayAwake.h"
#include "support/FakeLogind.h"
#include "support/SimWizard.h"
#include "wizard/Layout.h"

namespace {

using testsupport::FakeLogind;

#define SKIP_WITHOUT_BUS(logind) \
  if (!(logind).Problem().empty()) GTEST_SKIP() << (logind).Problem()

TEST(StayAwake, LocksSleepWhileItLivesAndGivesItBack) {
  FakeLogind logind;
  SKIP_WITHOUT_BUS(logind);
  {
    const platform::StayAwake awake("orb42-update", "updating");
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
    const auto start = std::chrono::steady_clock::now();
    {
      const platform::StayAwake awake("orb42-update", "updating");
      EXPECT_FALSE(awake.Held()) << address;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << address;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << address;
    EXPECT_LT(took, std::chrono::milliseconds(500)) << address;
  }
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// The wizard: from Connect (the first call) through the checks and the programming, one lock;
// given back by step 10's finish, once the device is released.
TEST(WizardStaysAwake, FromTheFirstCallToTheEndOfTheUpdate) {
  FakeLogind logind;
  SKIP_WITHOUT_BUS(logind);
  testsupport::SimWizard w;
  TFormMj& f = w.Form();
  while (f.WizardStep < 7) {
    EXPECT_EQ(logind.Held(), 0) << "step " << f.WizardStep;
    f.NextStep();
  }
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
  EXPECT_EQ(logind.Held(), 1);
  EXPECT_EQ(logind.Locks().size(), 2u);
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
    EXPECT_EQ(logind.Held(), 1) << c.name;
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
