// The link against the loader simulator over a real pseudo-terminal: the main paths end to end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "link/Com_p03.h"
#include "sim/LoaderSim.h"

namespace {

// Each test gets its own simulator, temporary directory and link. SetUp starts the simulator,
// builds its trees under a fresh directory, points ORB42_DEV_DIR at the simulator's device
// directory and only then makes the link. TearDown undoes these steps in the reverse order.
class SimLink : public ::testing::Test {
 protected:
  // The options reach the simulator before SetUp starts it. TEST_F builds the fixture with no
  // arguments, so every test here runs with the default options.
  explicit SimLink(sim::Options options = {}) : loader(std::move(options)) {}
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, and it holds
    // the created path afterwards.
    char pattern[] = "/tmp/orb42-simlink-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::string error;
    ASSERT_TRUE(loader.Start(&error)) << error;
    ASSERT_TRUE(loader.BuildTrees(dir, &error)) << error;
    // The variable is set before the link exists, and the overwrite flag replaces any value an
    // earlier test left behind.
    setenv("ORB42_DEV_DIR", loader.DevDir().c_str(), 1);
    link = std::make_unique<CP03>();
    link->SetPortIndex(32);
  }
  void TearDown() override {
    // The link is released first, so it closes its port while the simulator is still running. The
    // directory is removed last, after both have let go of it.
    link.reset();
    loader.Stop();
    unsetenv("ORB42_DEV_DIR");
    std::filesystem::remove_all(dir);
  }

  sim::LoaderSim loader;
  std::string dir;
  std::unique_ptr<CP03> link;
};

}  // namespace

// This is the whole happy path: identity and version checks, then unlock and programming, then
// release. Afterwards the simulator's own memory must hold exactly what was written.
TEST_F(SimLink, ChecksProgramsAndReleasesTheSimulatedDevice) {
  ASSERT_EQ(link->Connect(1), LinkOk);
  char identity[4] = {};
  EXPECT_EQ(link->ReadIdentity(identity), LinkOk);
  EXPECT_STREQ(identity, "P03");
  std::uint32_t type = 0, serial = 0, major = 0, minor = 0;
  EXPECT_EQ(link->ReadDeviceType(type), LinkOk);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(link->ReadSerialNumber(serial), LinkOk);
  EXPECT_EQ(serial, 312000001u);
  EXPECT_EQ(link->ReadVersion(major, minor), LinkOk);
  EXPECT_EQ(major, 1u);
  EXPECT_EQ(minor, 4u);
  EXPECT_EQ(link->Unlock(), LinkOk);
  EXPECT_EQ(link->EnterProgramming(), LinkOk);
  EXPECT_EQ(link->WriteProgramWord(0x200, 0x2A5F), LinkOk);
  EXPECT_EQ(link->WriteProgramWord(7103, 0x3FFF), LinkOk);
  EXPECT_EQ(link->WriteVersion(1, 5), LinkOk);
  EXPECT_EQ(link->LeaveProgramming(), LinkOk);
  EXPECT_EQ(link->Disconnect(), LinkOk);
  EXPECT_EQ(link->Connected(), 0);
  EXPECT_EQ(link->State(), LoaderIdle);
  EXPECT_EQ(link->Close(), LinkOk);
  EXPECT_FALSE(link->IsOpen());

  // There are 8192 program words, so address 7103 is well inside the range. WriteVersion(1, 5)
  // lands in EEPROM bytes 126 and 127.
  const auto program = loader.ProgramMemory();
  ASSERT_EQ(program.size(), 8192u);
  EXPECT_EQ(program[0x200], 0x2A5F);
  EXPECT_EQ(program[7103], 0x3FFF);
  const auto eeprom = loader.Eeprom();
  EXPECT_EQ(eeprom[126], 1);
  EXPECT_EQ(eeprom[127], 5);
  EXPECT_EQ(loader.LineSpeed(), 9600u);
}

TEST_F(SimLink, RefusedCallClosesThePortAndTheNextConnectSucceeds) {
  // The simulator refuses the first call, so Connect reports a timeout and leaves the port closed
  // rather than half open.
  loader.AddFault({sim::FaultKind::Refuse, sim::FaultTarget::Call, 1});
  EXPECT_EQ(link->Connect(1), LinkTimeout);
  EXPECT_FALSE(link->IsOpen());
  const auto sent = loader.HostBytes();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x04), 2);  // Disconnect, then Close's own
  EXPECT_EQ(link->Connect(1), LinkOk);
  EXPECT_EQ(link->Close(), LinkOk);
}

TEST_F(SimLink, UnplugIsAnErrorAndTheReplugCanBeCalledAgain) {
  ASSERT_EQ(link->Connect(1), LinkOk);
  loader.AddFault({sim::FaultKind::HangUp, sim::FaultTarget::Command, 2});  // the unlock
  // The simulator hangs up on the second command, the unlock. This surfaces as EIO, and Close then
  // reports an error yet still leaves the port closed.
  EXPECT_EQ(link->Unlock(), EIO);
  EXPECT_NE(link->Close(), LinkOk);
  EXPECT_FALSE(link->IsOpen());
  std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the cable stays out 300 ms
  EXPECT_EQ(link->Connect(1), LinkOk);
  EXPECT_EQ(link->Unlock(), LinkOk);
  EXPECT_EQ(link->Close(), LinkOk);
}

// The cable pulled while the host waits between two calls: the next call fails to go out, the
// port is given up, and a later call opens the replugged bridge afresh.
TEST_F(SimLink, CableUnpluggedBetweenTwoCallsIsOpenedAfreshLater) {
  // A silent first call also times out, but unlike a refused call it keeps the port open. The
  // unplug below therefore finds a live descriptor.
  loader.AddFault({sim::FaultKind::Silence, sim::FaultTarget::Call, 1});
  EXPECT_EQ(link->Connect(1), LinkTimeout);
  ASSERT_TRUE(link->IsOpen());
  // The cable stays out for 2000 ms. The short sleep lets the unplug take effect before the next
  // Connect.
  loader.Unplug(2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(link->Connect(1), EIO);
  EXPECT_FALSE(link->IsOpen()) << "the dead descriptor is not kept";
  // This waits out the 2000 ms unplug, so the bridge is back for the fresh open.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(link->Connect(1), LinkOk);
  EXPECT_EQ(link->Close(), LinkOk);
}

TEST_F(SimLink, WrongAnswerToAProgramWordIsRepeated) {
  // A wrong byte is returned for the first program word. WriteProgramWord still succeeds and the
  // memory holds the word, so the link sent it again.
  loader.AddFault({sim::FaultKind::WrongByte, sim::FaultTarget::ProgramWord, 1});
  ASSERT_EQ(link->Connect(1), LinkOk);
  ASSERT_EQ(link->Unlock(), LinkOk);
  ASSERT_EQ(link->EnterProgramming(), LinkOk);
  EXPECT_EQ(link->WriteProgramWord(0x300, 0x1234), LinkOk);
  EXPECT_EQ(loader.ProgramMemory()[0x300], 0x1234);
  EXPECT_EQ(link->Close(), LinkOk);
}
