// orb42-flash keeps the computer awake while it calls and programs a device: one logind "sleep"
// lock a port, asked of a stand-in logind on a bus of the test's own (the system bus orb42-flash
// finds through DBUS_SYSTEM_BUS_ADDRESS), given back when that device is done.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "sim/LoaderBank.h"
#include "support/FakeLogind.h"
#include "support/FlashProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FakeLogind;
using testsupport::FlashProcess;

class FlashStaysAwake : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!logind_.Problem().empty()) GTEST_SKIP() << logind_.Problem();
    setenv("LANG", "C.UTF-8", 1);
    char pattern[] = "/tmp/orb42-awake-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    sim::Options options;
    options.switchOnDelayMs = 1200;  // each new remote is switched on a moment after the call
    bank_ = std::make_unique<sim::LoaderBank>(sim::OptionsForPorts(options, 2));
    std::string error;
    ASSERT_TRUE(bank_->Start(dir_ + "/sim", &error)) << error;
    setenv("ORB42_SYSFS_TTY", bank_->SysfsDir().c_str(), 1);
    setenv("ORB42_DEV_DIR", bank_->DevDir().c_str(), 1);
  }
  void TearDown() override {
    bank_.reset();
    unsetenv("ORB42_SYSFS_TTY");
    unsetenv("ORB42_DEV_DIR");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  FakeLogind logind_;
  std::string dir_;
  std::unique_ptr<sim::LoaderBank> bank_;
};

// Two ports: a lock for each while its device is called and programmed. With --loop, the lock of
// a device that is done is given back, and the next device is called under a lock of its own.
TEST_F(FlashStaysAwake, EachPortHoldsALockWhileItsDeviceIsWorkedOn) {
  FlashProcess flash({"update", "--all", "--loop", "--json"});
  ASSERT_TRUE(logind_.WaitUntil([&] { return logind_.Held() == 2; })) << flash.Err();
  std::vector<std::string> whys;
  for (const auto& lock : logind_.Locks()) {
    EXPECT_EQ(lock.what, "sleep");
    EXPECT_EQ(lock.who, "orb42-flash");
    EXPECT_EQ(lock.mode, "block");
    whys.push_back(lock.why);
  }
  std::sort(whys.begin(), whys.end());
  EXPECT_EQ(whys, (std::vector<std::string>{"COM33 (ttyUSB0)", "COM34 (ttyUSB1)"}));

  ASSERT_TRUE(flash.WaitFor("\"next_device\":2")) << flash.Out();
  ASSERT_TRUE(logind_.WaitUntil([&] { return logind_.Locks().size() >= 3; })) << flash.Out();
  const auto locks = logind_.Locks();
  EXPECT_TRUE(locks[0].released || locks[1].released);  // a device done gave its lock back
  flash.Signal(SIGINT);
  EXPECT_EQ(flash.Finish(), 0) << flash.Out() << flash.Err();
  EXPECT_TRUE(logind_.WaitUntil([&] { return logind_.Held() == 0; }, 2000));
}

// orb42-flash says nothing of the lock where there is no logind to ask.
TEST_F(FlashStaysAwake, WithoutLogindTheRunIsTheSame) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
  const auto result = testsupport::RunFlash({"update", "COM33", "--quiet"});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(logind_.Locks().empty());
}

}  // namespace
