// The simulator with several bridges at once: one pair of trees with a node per port, each port
// its own device and its own faults, from the library and from the program's options.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/CommandLine.h"
#include "sim/LoaderBank.h"
#include "support/sim_host.h"

namespace {

namespace fs = std::filesystem;

// Builds a bank of three ports in a fresh temporary directory, checks each port's driver link, dev
// link, fault and serial number, then checks that the bank removed its trees once it was
// destroyed.
TEST(SimBank, EachPortIsANodeWithItsOwnDeviceAndTheTreesGoAway) {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array that
  // ends in those six characters.
  char pattern[] = "/tmp/orb42-simbank-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    // OptionsForPorts gives each port its own serial number; the values read below (312000001,
    // 312001001, 312002001) step by 1000 with the port index.
    std::vector<sim::Options> ports = sim::OptionsForPorts({}, 3);
    // Only port 2 gets this fault, so its first call goes unanswered and the next one is answered
    // as on the other ports.
    ports[2].faults = {{sim::FaultKind::Silence, sim::FaultTarget::Call, 1}};
    sim::LoaderBank bank(ports);
    std::string error;
    ASSERT_TRUE(bank.Start(dir, &error)) << error;
    for (unsigned i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const std::string node = "ttyUSB" + std::to_string(i);
      EXPECT_EQ(fs::read_symlink(bank.SysfsDir() + "/" + node + "/device/driver").filename(),
                "cp210x");
      // Each dev link leads to that port's own pseudo-terminal slave, so no two ports share a
      // device.
      EXPECT_EQ(fs::read_symlink(bank.DevDir() + "/" + node), bank.Port(i).SlavePath());
      simtest::RawHost host(bank.DevDir() + "/" + node);
      ASSERT_TRUE(host.ok());
      if (i == 2) {
        EXPECT_FALSE(host.Ask({0x80}, 300)) << "port 2's own fault";
      }
      ASSERT_EQ(host.Ask({0x80}), 0x81);
      host.Send(simtest::EepromRead(120));
      // ReadPairAcked returns cell 120, the serial number's lowest byte, as two hex digits: for
      // port 1, 312001001 is 0x1298C1E9, which gives "E9".
      const std::string low = host.ReadPairAcked();
      // 312000001 is 0x1298BE01, 312001001 0x1298C1E9, 312002001 0x1298C5D1
      EXPECT_EQ(low, (std::vector<std::string>{"01", "E9", "D1"}[i]));
    }
  }
  // The bank was destroyed at the end of the inner block, so an empty directory shows that it took
  // away every tree it built.
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

TEST(SimBank, CommandLineGivesEachPortItsOptions) {
  sim::CommandLine cl = sim::DefaultCommandLine();
  ASSERT_TRUE(sim::ParseCommandLine(
      {"--serial", "1=299999999", "--ports", "3", "--fault", "silence:call:1", "--fault",
       "2=refuse:speed:1", "--version", "2=1.5", "--identity", "0=P02"},
      cl, nullptr));
  const std::vector<sim::Options> ports = sim::OptionsOfPorts(cl);
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0].device.identity, "P02");
  // A prefixed option such as "1=299999999" touches only that port; ports 0 and 2 keep their
  // per-port serial numbers.
  EXPECT_EQ(ports[0].device.serialNumber, 312000001u);
  EXPECT_EQ(ports[1].device.serialNumber, 299999999u);
  EXPECT_EQ(ports[2].device.serialNumber, 312002001u);
  EXPECT_EQ(ports[2].device.versionMinor, 5);
  EXPECT_EQ(ports[1].device.versionMinor, 4);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ(ports[i].node, i);
    EXPECT_TRUE(ports[i].pacing);
    // The unprefixed fault reaches every port and stays first in each list, ahead of any fault
    // given to a single port.
    ASSERT_GE(ports[i].faults.size(), 1u);
    EXPECT_EQ(ports[i].faults[0].target, sim::FaultTarget::Call);  // for every port
  }
  ASSERT_EQ(ports[2].faults.size(), 2u);
  EXPECT_EQ(ports[2].faults[1].target, sim::FaultTarget::SetSpeed);

  // Each bad line must fail with a message: zero ports, 33 ports, a port index with only one port,
  // an index past the last port, and a fault without its ordinal.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--ports", "0"},
           {"--ports", "33"},
           {"--serial", "1=5"},  // one port only
           {"--ports", "2", "--fault", "2=silence:call:1"},
           {"--ports", "2", "--fault", "1=silence:call"},
       }) {
    sim::CommandLine out;
    std::string error;
    EXPECT_FALSE(sim::ParseCommandLine(bad, out, &error)) << bad[0] << " " << bad[1];
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
