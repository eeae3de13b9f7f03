// The computer stays awake while a device is worked on, on Windows: SetThreadExecutionState with
// ES_CONTINUOUS | ES_SYSTEM_REQUIRED from the wizard's first call to the end of the update, given
// back (ES_CONTINUOUS alone) however it ends, and imported by both programs. Read back as Windows
// tells it: SetThreadExecutionState(0) answers the state in force without changing a continuous
// one (per thread on Windows; for the whole process under Wine, which is the same here, one
// thread).
#include "ui/win32/Win32.h"
// After Win32.h.
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdlib>
#include <string>

#include "WindowHarness.h"
#include "platform/StayAwake.h"
#include "ui/win32/Utf.h"
#include "ui/win32/WizardWindow.h"

namespace {

bool KeptAwake() {
  constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;
  return (SetThreadExecutionState(0) & kAwake) == kAwake;
}

TEST(StayAwakeOnWine, HeldWhileTheLastHolderOfTheThreadLives) {
  ASSERT_FALSE(KeptAwake());
  {
    const platform::StayAwake outer("orb42-flash", "COM33");
    EXPECT_TRUE(outer.Held());
    EXPECT_TRUE(KeptAwake());
    {
      const platform::StayAwake inner("orb42-flash", "COM34");
      EXPECT_TRUE(KeptAwake());
    }
    EXPECT_TRUE(KeptAwake()) << "the first holder still holds";
  }
  EXPECT_FALSE(KeptAwake());
  EXPECT_EQ(SetThreadExecutionState(0) & ES_CONTINUOUS, static_cast<EXECUTION_STATE>(ES_CONTINUOUS))
      << "given back with ES_CONTINUOUS alone";
}

class WizardStaysAwakeOnWine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void SetUp() override {
    if (!wintest::HaveDisplay()) GTEST_SKIP() << "no X server for Wine's windows (Xvfb missing)";
    wintest::WriteSerialPorts({{"\\Device\\Silabser0", "COM33"}});
  }
  void TearDown() override { wintest::RestoreSerialPorts(); }
};

// From Connect to the end of the update: the end is step 10's finish after a success, Cancel on
// step 7, or an outcome box (the device is not called again until the user's next Connect).
TEST_F(WizardStaysAwakeOnWine, FromTheFirstCallToTheEndOfTheUpdate) {
  enum class End { Finish, Cancel, FailureBox };
  const struct {
    const char* name;
    End end;
  } cases[] = {{"the update done", End::Finish},
               {"Cancel on step 7", End::Cancel},
               {"a transmission failure on step 9", End::FailureBox}};
  for (const auto& c : cases) {
    wintest::DialogScript dialogs;  // Yes: the wizard goes back to step 4
    ui::win32::WizardWindow window;
    TFormMj& form = window.Form();
    while (form.WizardStep < 6) form.NextStep();
    EXPECT_FALSE(KeptAwake()) << c.name;
    form.ButtonSuivantClick();                  // Connect
    form.TimerGestionSerie->SetEnabled(false);  // no device here: the steps are walked by hand
    EXPECT_TRUE(KeptAwake()) << c.name << ": step 7";
    if (c.end == End::Cancel) {
      form.ButtonPrecedantClick();
      EXPECT_EQ(form.WizardStep, 6) << c.name;
      EXPECT_FALSE(KeptAwake()) << c.name;
      continue;
    }
    for (int step : {8, 9}) {
      form.NextStep();
      form.TimerGestionSerie->SetEnabled(false);
      EXPECT_TRUE(KeptAwake()) << c.name << ": step " << step;
    }
    if (c.end == End::FailureBox) {
      window.PostMessage(WM_LINK_FAILED, 100002);
      wintest::PumpUntil(
          window.Handle(), [&] { return !dialogs.Shown().empty(); }, 2000);
      EXPECT_EQ(form.WizardStep, 4) << c.name;
    } else {
      form.NextStep();
      EXPECT_TRUE(KeptAwake()) << c.name << ": step 10, before its finish";
      form.TimerGestionSerieTimer();  // step 10's finish: released, port closed
    }
    EXPECT_FALSE(KeptAwake()) << c.name;
  }
}

// Both programs call it (Wine does not sleep, so the import is what is left to see of the
// programs themselves).
TEST(ProgramFiles, ImportSetThreadExecutionState) {
  const char* build = std::getenv("ORB42_WINDOWS_BUILD");
  ASSERT_NE(build, nullptr) << "ORB42_WINDOWS_BUILD names the build (tests/windows/CMakeLists.txt)";
  for (const char* program : {"/ui/win32/orb42-update.exe", "/cli/orb42-flash.exe"}) {
    const std::string exe = build + std::string(program);
    HANDLE file = CreateFileW(ui::win32::Widen(exe).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << exe;
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr));
    CloseHandle(file);
    EXPECT_NE(bytes.find(std::string("SetThreadExecutionState") + '\0'), std::string::npos) << exe;
  }
}

}  // namespace
