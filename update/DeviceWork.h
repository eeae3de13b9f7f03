#pragma once
// The pieces update::Session is made of: the five checks and their verdicts, the programming of
// one record, and the finish. Each call talks to the device through the link and says how it
// went; the order they run in, the version after the image and what ends an update are the
// session's. Only update/ includes this: everything else drives a Session (a test of the source
// tree keeps it so).
#include <cstdint>
#include <string>

#include "link/Com_p03.h"
#include "update/DeviceUpdate.h"

namespace update {

// The checks, in the order an update runs them on a connected loader. Each sends its own
// commands and no other; the out values hold what was read, also when the verdict refuses. A
// value that decides whether the device is written (type, serial number, version) is read twice,
// and two answers that differ fail with LinkAnswersDiffer; an identity other than "P03" is read
// twice too before the device is refused as another one.
// identity: the three characters the loader gave (for a report), "P03" when it passed.
Verdict CheckIdentity(CP03& link, std::string& identity);
Verdict CheckDeviceType(CP03& link, std::uint32_t& type);
Verdict CheckSerialNumber(CP03& link, std::uint32_t& serialNumber);
Verdict CheckVersion(CP03& link, std::uint32_t& major, std::uint32_t& minor);
// Unlocks the loader and puts it in programming mode.
Verdict PrepareProgramming(CP03& link);

struct RecordResult {
  Verdict verdict;
  std::uint32_t written = 0;  // program words or EEPROM cells written by this call
};

// Programs one record of the image (an entry of a RecordTable): its program words, or its
// EEPROM cells, or nothing for a record of a skipped class, an upper-address record or the end
// record (the version after it is the session's to write, with its read-back). The first write
// that fails ends the record, its remaining words unsent. With stop, a record can also end
// between two words, and the verdict says Stopped.
RecordResult ProgramRecord(CP03& link, const char* recordText, const StopRequested& stop = {});

// Leaves programming mode, releases the loader and closes the port, without looking at the
// results: by then the update is complete, or given up.
void Finish(CP03& link);

}  // namespace update
