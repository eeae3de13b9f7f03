#pragma once
// One update of one device, a piece at a time: a call, one check, the switch to a faster line,
// programming mode, one record, the finish; each piece in one Stage, which its event names. The
// wizard's timer runs one piece a tick on its own schedule; the bench updater runs them back to
// back (UpdateRun) as fast as the line allows. Everything an update does to a device goes
// through here: the calls, the checks, the records, the version and the finish (DeviceWork.h
// holds the pieces, for this class alone), so the order of the checks, what each one reads and
// what ends the update live here and nowhere else. A caller learns what happened from the
// events and the results below, never from where the session stands; what a person sees of it
// is the caller's business.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "link/Com_p03.h"
#include "link/LoaderFacts.h"
#include "update/DeviceFacts.h"
#include "update/DeviceUpdate.h"
#include "update/FirmwareRecord.h"
#include "update/Stage.h"

namespace update {

struct SessionOptions {
  bool program = true;  // false: the checks only, then the finish
  // The line speed for the programming, a speed of the loader's table; at the call speed the
  // loader is not switched at all (the wizard).
  std::int32_t speed = loader::kCallSpeed;
  const FirmwareRecord* image = nullptr;  // the slots of the image; nullptr: the embedded one
  StopRequested stop;                     // asked between two words of a record
  // Everything the link does while the session has it (orb42-flash --verbose); empty: nothing.
  LinkTraceHook trace;
  // Read back what can be read: before the version is written, every EEPROM cell the image
  // wrote (a difference fails the update, and the version stays the old one); after it, the
  // version (written once more if it reads back otherwise). The loader cannot read program
  // memory: program words are not read back. (Whatever this says, a failure while the version
  // is being written is always followed by a read-back of the version: see VersionAfter.)
  bool verify = false;
};

// The wizard's five device checks of step 8, in the order they run: what an event names when a
// check passed or refused, and the numbers the session counts them by. The type and the serial
// number run in one piece; the last check, unlock and programming mode, is the first piece of the
// Programming stage.
enum class Check : std::uint32_t {
  Identity = 0,
  DeviceType = 1,
  SerialNumber = 2,
  Version = 3,
  Programming = 4,  // unlock and programming mode
};

// What one piece did. A front end reads what it shows from here (and from the session's results
// below), never from where the session stands.
struct SessionEvent {
  enum class Kind {
    Unanswered,  // a call went unanswered; error: the call's code, or the open's (portFailed)
    Answered,    // the loader answered a call: the checks come next
    Checked,     // a check passed; check: which one (the device's facts hold what it read)
    Switched,    // the line speed for the programming is settled (Speed(), SpeedRefused())
    Ready,       // the last check passed (check: Programming): unlocked and in programming
                 // mode, the records come next (RecordCount() of them)
    Programmed,  // record: the record now in place
    Verdict,     // the device work is over: only the finish is left; verdict says how it ended
    Finished,    // programming left, the loader released, the port closed
  };
  Kind kind = Kind::Unanswered;
  Stage stage = Stage::Calling;  // the stage the piece worked in
  // The check the piece ran: Checked, Ready, and a verdict that a check gave.
  std::optional<Check> check;
  // The record of the image the piece wrote, counted from 0: Programmed, and a verdict given on a
  // record (the end record's is the version's). None for a table that ended without its end
  // record.
  std::optional<std::size_t> record;
  Verdict verdict;           // Verdict: Passed is an update done (checks only: every check passed)
  LinkError error = LinkOk;  // Unanswered
  bool portFailed = false;   // Unanswered: the port could not be opened
};

class Session {
 public:
  explicit Session(CP03& link, SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts over with a call, for a new device or another try; the records start again from the
  // first one and the facts are forgotten.
  void Restart();
  // The checks start over from the identity (the loader has answered).
  void BeginChecks();
  // The records go on from where they stand (programming mode is on).
  void BeginRecords();
  // The stage of the piece the next Advance runs; Done when there is none.
  Stage Next() const { return next_; }
  // The next piece is one of the wizard's five checks of step 8.
  bool CheckAhead() const;
  // Runs the next piece and tells what it did and in which stage. After the verdict the next
  // piece is the finish; after the finish there is nothing more to do (Done) until Restart.
  SessionEvent Advance();
  // Gives the update up where it stands: the next piece is the finish.
  void GiveUp() { next_ = Stage::Finishing; }
  // Another image, for tests and a bench's --firmware: refills the record table from its slots
  // (which must outlive the session; nullptr: the embedded image). Before the records start.
  void SetImage(const FirmwareRecord* image);

  const DeviceFacts& Facts() const { return facts_; }
  std::size_t RecordCount() const { return recordCount_; }
  std::int32_t Speed() const { return speed_; }
  bool SpeedRefused() const { return speedRefused_; }
  std::uint32_t Written() const { return written_; }  // program words and EEPROM cells
  // What the version cells hold now, as far as the session knows. Once every word of the image
  // has been acknowledged, a failure while the version is written (a time-out, a wrong answer, a
  // line that broke off) does not end the update on its own: the version is read back (on a
  // line brought back in step, or after calling the device again), and a device that reads the
  // new version is updated; otherwise the verdict is the failure's, with what was read.
  const VersionCells& VersionAfter() const { return versionAfter_; }
  std::size_t RecordsDone() const { return recordsDone_; }  // records programmed
  // The link's repairs since the last Restart: words sent again, calls on a port given up.
  std::uint32_t Repairs() const { return link_.Repairs() - repairsAtStart_; }

 private:
  SessionEvent Call();
  SessionEvent CheckDevice();
  SessionEvent Switch();
  SessionEvent Prepare();
  SessionEvent Record();
  SessionEvent Finish();
  SessionEvent Over(const Verdict& verdict, std::optional<update::Check> check = {},
                    std::optional<std::size_t> record = {});
  Verdict VerifyCells();
  Verdict WriteVersion();
  Verdict VerifyVersion();
  Verdict ReadBackVersion(const Verdict& failure);
  bool BackInStep(LinkError failure);

  // The records of the image, the next one to program, and the next device check: where the
  // session stands, which no caller reads (the events say what each piece did).
  ::RecordTable RecordTable{};
  std::int32_t RecordIndex = 0;
  update::Check CheckStage = update::Check::Identity;

  CP03& link_;
  SessionOptions options_;
  Stage next_ = Stage::Calling;
  bool programmingMode_ = false;  // unlocked and in programming mode: the records may go
  DeviceFacts facts_;
  std::size_t recordCount_ = 0;
  std::int32_t speed_ = loader::kCallSpeed;
  bool speedRefused_ = false;
  std::uint32_t written_ = 0;
  std::size_t recordsDone_ = 0;
  std::uint32_t repairsAtStart_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cellsWritten_;  // cell, value
  VersionCells versionAfter_;
};

}  // namespace update
