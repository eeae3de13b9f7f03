#include "bench/LinkUpdate.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "update/FirmwareRecord.h"
#include "update/Session.h"

namespace {

using Clock = std::chrono::steady_clock;
using update::SessionEvent;

// The verdict's link code, or LinkBadAnswer for a failure without one: a refused device, or an
// image that ended without its end record, is a failed run here, and failedAt says which.
LinkError CodeOf(const update::Verdict& v) {
  return v.kind == update::Verdict::Kind::LinkFailed && v.error != LinkOk ? v.error : LinkBadAnswer;
}

const char* CheckName(update::Check check) {
  switch (check) {
    case update::Check::Identity:
      return "identity";
    case update::Check::DeviceType:
      return "device type";
    case update::Check::SerialNumber:
      return "serial number";
    case update::Check::Version:
      return "version";
    case update::Check::Programming:
      return "programming mode";
  }
  return "?";
}

// Where a verdict was given: the call, a check, a record (1-based, as a person counts them), or
// the end of a table without its end record.
std::string PlaceOf(const SessionEvent& event) {
  if (event.check) return CheckName(*event.check);
  if (event.record) return "record " + std::to_string(*event.record + 1);
  if (event.stage == update::Stage::Programming) return "image without an end record";
  return update::StageName(event.stage);
}

}  // namespace

// The wizard's session (the call speed, no read-back) run piece after piece, without its timer:
// the same bytes, in the same order, as the wizard's ticks send.
LinkUpdateResult RunLinkUpdate(CP03& link, std::int32_t connectSeconds) {
  LinkUpdateResult result;
  const Clock::time_point start = Clock::now();
  const Clock::time_point callUntil = start + std::chrono::seconds(connectSeconds);
  // The image, to tell the program words written from the EEPROM bytes.
  RecordTable table{};
  FillRecordTable(table);
  update::Session session(link);
  while (session.Next() != update::Stage::Done) {
    const std::uint32_t writtenBefore = session.Written();
    const SessionEvent event = session.Advance();
    if (event.record) {
      const bool eeprom = DecodeRecord(table[*event.record]).Class() == AddressClass::Eeprom;
      (eeprom ? result.eepromBytes : result.programWords) += session.Written() - writtenBefore;
    }
    // A port that cannot be opened ends the run at once; a silent device is called again until
    // the time is up.
    if (event.kind == SessionEvent::Kind::Unanswered &&
        (event.portFailed || Clock::now() >= callUntil)) {
      result.error = event.error;
      result.failedAt = "connect";
      session.GiveUp();  // released and closed as after any other end
    } else if (event.kind == SessionEvent::Kind::Verdict && !event.verdict.Passed()) {
      result.error = CodeOf(event.verdict);
      result.failedAt = PlaceOf(event);
    }
  }
  if (result.error == LinkOk && link.IsOpen()) {
    result.error = link.LastError();
    result.failedAt = "close";
  }
  result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return result;
}

std::string DescribeLinkUpdate(const LinkUpdateResult& result) {
  char text[256];
  std::snprintf(text, sizeof text,
                "update: %.1f ms, %u program words, %u EEPROM bytes, result %d%s%s",
                result.milliseconds, static_cast<unsigned>(result.programWords),
                static_cast<unsigned>(result.eepromBytes), static_cast<int>(result.error),
                result.failedAt.empty() ? "" : " at ", result.failedAt.c_str());
  return text;
}
