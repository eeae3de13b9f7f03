// The device work of an update through the update session alone, without a window: the checks
// and their verdicts as the events tell them, a whole update piece after piece, and a stop between
// two words, against the loader simulator.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "sim/LoaderSim.h"
#include "support/ImageWords.h"
#include "support/SimDeviceLinkTest.h"
#include "update/Session.h"

namespace {

using update::Check;
using update::Refusal;
using update::SessionEvent;
using update::Verdict;
using Kind = SessionEvent::Kind;

// A link to the simulated device behind COM33.
using SessionOnDevice = testsupport::SimDeviceLinkTest;

// The pieces from the call to the end of the checks: up to programming mode, or the verdict.
std::vector<SessionEvent> CallAndCheck(update::Session& session) {
  std::vector<SessionEvent> events;
  while (events.size() < 10) {
    events.push_back(session.Advance());
    const Kind kind = events.back().kind;
    if (kind == Kind::Ready || kind == Kind::Verdict || kind == Kind::Unanswered) break;
  }
  return events;
}

// The pieces up to the finish; the last event is the finish's.
std::vector<SessionEvent> RunToTheEnd(update::Session& session) {
  std::vector<SessionEvent> events;
  while (session.Next() != update::Stage::Done && events.size() < 1000)
    events.push_back(session.Advance());
  return events;
}

const SessionEvent* VerdictOf(const std::vector<SessionEvent>& events) {
  for (const SessionEvent& event : events)
    if (event.kind == Kind::Verdict) return &event;
  return nullptr;
}

struct CheckCase {
  const char* behaviour;
  sim::Device device;
  std::optional<Refusal> refusal;  // none: passes every check
  Check refusedBy;
};

TEST_F(SessionOnDevice, ChecksPassOnlyTheDevicesThisUpdateIsFor) {
  auto device = [](const char* id, int type, std::uint32_t serial, int major, int minor) {
    return sim::Device{id, static_cast<std::uint8_t>(type), serial,
                       static_cast<std::uint8_t>(major), static_cast<std::uint8_t>(minor)};
  };
  const CheckCase cases[] = {
      {"the expected device", device("P03", 1, 312000001, 1, 4), {}, {}},
      {"version 0.9", device("P03", 1, 300000000, 0, 9), {}, {}},
      {"another loader", device("P02", 1, 312000001, 1, 4), Refusal::Identity, Check::Identity},
      {"type 2", device("P03", 2, 312000001, 1, 4), Refusal::DeviceType, Check::DeviceType},
      {"serial below the range", device("P03", 1, 299999999, 1, 4), Refusal::SerialNumber,
       Check::SerialNumber},
      {"serial above the range", device("P03", 1, 400000000, 1, 4), Refusal::SerialNumber,
       Check::SerialNumber},
      {"already 1.5", device("P03", 1, 399999999, 1, 5), Refusal::Version, Check::Version},
      {"newer, 2.0", device("P03", 1, 312000001, 2, 0), Refusal::Version, Check::Version},
  };
  Start();
  update::Session session(*link);
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    loader->SetDevice(c.device);
    session.Restart();
    const std::vector<SessionEvent> events = CallAndCheck(session);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().kind, Kind::Answered);
    // Each passed check is told once, in the device's order; the type and the serial number
    // pass in one piece.
    std::vector<Check> passed;
    for (const SessionEvent& event : events) {
      if (event.kind == Kind::Checked || event.kind == Kind::Ready) passed.push_back(*event.check);
    }
    const SessionEvent& last = events.back();
    if (!c.refusal) {
      EXPECT_EQ(passed, (std::vector<Check>{Check::Identity, Check::SerialNumber, Check::Version,
                                            Check::Programming}));
      EXPECT_EQ(last.kind, Kind::Ready);
      EXPECT_EQ(last.stage, update::Stage::Programming);
      EXPECT_EQ(link->State(), LoaderProgramming);
      EXPECT_EQ(session.Next(), update::Stage::Programming);
      session.GiveUp();
    } else {
      ASSERT_EQ(last.kind, Kind::Verdict);
      EXPECT_EQ(last.verdict.kind, Verdict::Kind::Refused);
      EXPECT_EQ(last.verdict.refusal, *c.refusal);
      EXPECT_EQ(last.check, c.refusedBy);
      EXPECT_EQ(last.stage, update::Stage::Checking);
      EXPECT_EQ(link->State(), LoaderIdle);
      EXPECT_EQ(session.Next(), update::Stage::Finishing);
    }
    EXPECT_EQ(session.Advance().kind, Kind::Finished);
    EXPECT_FALSE(link->IsOpen());
  }
}

TEST_F(SessionOnDevice, SilentDeviceIsALinkFailureWithTheLinksCode) {
  sim::Options options;
  options.faults = {{sim::FaultKind::Silence, sim::FaultTarget::Command, 2}};  // the identity
  Start(options);
  update::Session session(*link);
  const std::vector<SessionEvent> events = CallAndCheck(session);
  ASSERT_EQ(events.size(), 2u);
  const SessionEvent& v = events.back();
  EXPECT_EQ(v.kind, Kind::Verdict);
  EXPECT_EQ(v.check, Check::Identity);
  EXPECT_EQ(v.verdict.kind, Verdict::Kind::LinkFailed);
  EXPECT_EQ(v.verdict.error, LinkTimeout);
  EXPECT_FALSE(session.Facts().identity) << "a broken line keeps nothing of the check";
}

// Every record is told by its index, the end record by the verdict of the version written after
// it; the device holds the image and version 1.5.
TEST_F(SessionOnDevice, WholeImagePieceAfterPieceThenVersion15) {
  Start();
  update::Session session(*link);
  const std::vector<SessionEvent> events = RunToTheEnd(session);
  std::vector<std::size_t> records;
  for (const SessionEvent& event : events) {
    if (event.record) records.push_back(*event.record);
    if (event.kind == Kind::Programmed) {
      EXPECT_EQ(event.stage, update::Stage::Programming);
    }
  }
  ASSERT_EQ(records.size(), 132u);
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], i);
  const SessionEvent* verdict = VerdictOf(events);
  ASSERT_NE(verdict, nullptr);
  EXPECT_TRUE(verdict->verdict.Passed());
  EXPECT_EQ(verdict->record, 131u);
  EXPECT_EQ(events.back().kind, Kind::Finished);
  EXPECT_EQ(session.Written(), 983u);
  EXPECT_EQ(session.RecordsDone(), 132u);
  EXPECT_EQ(session.VersionAfter().kind, update::VersionCells::Kind::Written);
  EXPECT_EQ(testsupport::WordsDifferingFromImage(loader->ProgramMemory()), 0);
  EXPECT_EQ(loader->Eeprom()[126], 1);
  EXPECT_EQ(loader->Eeprom()[127], 5);
  EXPECT_FALSE(link->IsOpen());
}

// A stop between two words leaves the record where it stands and the version as it was, so the
// device is offered the update again.
TEST_F(SessionOnDevice, StopBetweenTwoWordsKeepsTheOldVersion) {
  Start();
  int asked = 0;
  update::SessionOptions options;
  options.stop = [&asked] { return ++asked == 3; };
  update::Session session(*link, options);
  const std::vector<SessionEvent> events = RunToTheEnd(session);
  const SessionEvent* verdict = VerdictOf(events);
  ASSERT_NE(verdict, nullptr);
  EXPECT_EQ(verdict->verdict.kind, Verdict::Kind::Stopped);
  EXPECT_EQ(verdict->record, 0u);
  EXPECT_EQ(session.Written(), 3u);
  EXPECT_EQ(session.RecordsDone(), 0u);
  EXPECT_EQ(loader->Eeprom()[126], 1);
  EXPECT_EQ(loader->Eeprom()[127], 4);
  EXPECT_FALSE(link->IsOpen());
}

}  // namespace
