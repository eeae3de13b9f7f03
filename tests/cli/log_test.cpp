// The log against what ends a bench day badly: a write that fails at any byte of any line (an
// I/O error, a full disk, the program stopped there as a crash stops it), orb42-flash killed at
// random moments of a long run, and a second run sharing the log that meets a full disk.
// Whatever happened, the log holds one header and whole lines of its width, each saying what its
// device holds, and the next run appends to it cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/LogFile.h"
#include "cli/Messages.h"
#include "link/Com_p03.h"
#include "platform/AppendFile.h"
#include "support/FlashFixture.h"
#include "update/FirmwareImage.h"
#include "update/UpdateRun.h"

namespace {

using namespace testsupport;
using Devices = std::map<std::uint32_t, sim::FinishedDevice>;

std::string VersionOf(const sim::FinishedDevice& device) {
  return std::to_string(device.eeprom[126]) + "." + std::to_string(device.eeprom[127]);
}

std::uint32_t SerialOf(const sim::FinishedDevice& device) {
  const auto& e = device.eeprom;
  return e[120] | e[121] << 8 | e[122] << 16 | static_cast<std::uint32_t>(e[123]) << 24;
}

// Every device the bank's ports have had, by serial number.
Devices AllDevices(const sim::LoaderBank& bank, std::size_t ports) {
  Devices devices;
  for (std::size_t p = 0; p < ports; ++p) {
    for (const auto& device : bank.Port(p).FinishedDevices()) devices[SerialOf(device)] = device;
    const auto current = bank.Port(p).CurrentDevice();
    devices[SerialOf(current)] = current;
  }
  return devices;
}

struct LogLines {
  std::vector<std::string> ports;  // of the whole lines, in order
  std::string unfinished;          // what follows the last line end
  std::size_t updated = 0;
};

// The log held against the devices: the mark and the header first and nowhere else, then whole
// lines of the header's width, each naming a device that holds what the line says: an updated
// device the image and 1.5, a device found up to date 1.5, and where `now` (the devices did not
// change since the lines were written) the version the line gives. What follows the last line
// end is handed back, for the caller to judge. The first thing wrong, or "".
std::string CheckLog(const std::string& text, const Devices& devices, bool now, LogLines* out) {
  *out = {};
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
    lines.push_back(text.substr(begin, end - begin));
  out->unfinished = text.substr(begin);
  if (lines.empty()) return "";
  if (lines[0] != kByteOrderMark + kCsvHeader) return "the first line is not the header";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find(kCsvHeader) != std::string::npos) return "a second header";
    const std::vector<std::string> f = CsvFields(line);
    if (f.size() != 13) return "a line not of the header's width: " + line;
    out->ports.push_back(f[1]);
    if (f[2].empty()) continue;  // the device never gave its serial number
    if (f[2].find_first_not_of("0123456789") != std::string::npos) return "no serial: " + line;
    const auto device = devices.find(static_cast<std::uint32_t>(std::stoul(f[2])));
    if (device == devices.end()) return "a line names no device there is: " + line;
    const std::string holds = VersionOf(device->second);
    const bool image =
        WordsDiffering(EmbeddedImageWords(), device->second.program) == 0 && holds == "1.5";
    if (f[5] == "updated" && !image) return "reported updated, holds " + holds + ": " + line;
    if (f[5] == "up-to-date" && holds != "1.5") return "reported up to date, holds " + holds;
    if (now && !f[4].empty() && f[4] != holds) return "reported " + f[4] + ", holds " + holds;
    out->updated += f[5] == "updated";
  }
  return "";
}

// --- A fault at every byte of every line, through the log's own calls to the system

enum class Fault { IoError, FullDisk, Stop };

// The log's calls with one fault in them. Lines are counted by the lock each takes (the header
// first): in line `line` the writes let `at` bytes through and then fail; with every byte
// through, the flush fails. A stop fails that call and ends every later one of the program, as a
// crash would: only the system's own close of the file (which lets its lock go) still happens.
struct Plan {
  Plan(Fault f, unsigned l, std::size_t a) : fault(f), line(l), at(a) {}
  Fault fault;
  unsigned line;
  std::size_t at;
  unsigned begun = 0;       // lines begun
  std::size_t written = 0;  // bytes of the line under way that went in
  std::string text;         // the line the fault is in, as it was handed to the write
  bool held = false, stopped = false;
  bool onDisk = true;           // all that was written since was flushed
  unsigned outsideTheLock = 0;  // writes, flushes and cuts made without the lock
};
Plan* plan = nullptr;

const platform::AppendFileSystem& Real() {
  return platform::RealAppendFileSystem();
}

using Handle = platform::AppendFileSystem::Handle;

bool InTheLine() {
  return plan->begun == plan->line + 1;
}
int Fire() {
  if (plan->fault == Fault::Stop) plan->stopped = true;
  return plan->fault == Fault::FullDisk ? ENOSPC : EIO;
}
int PlannedWrite(Handle file, const char* data, std::size_t size, std::size_t* moved) {
  if (plan->stopped) return EIO;
  plan->outsideTheLock += !plan->held;
  if (InTheLine()) {
    if (plan->written == 0 && plan->text.empty()) plan->text.assign(data, size);
    if (plan->written >= plan->at) return Fire();
    size = std::min(size, plan->at - plan->written);
  }
  const int error = Real().write(file, data, size, moved);
  if (error == 0) plan->written += *moved;
  plan->onDisk = false;
  return error;
}
int PlannedFlush(Handle file) {
  if (plan->stopped) return EIO;
  plan->outsideTheLock += !plan->held;
  if (InTheLine() && plan->written >= plan->at) return Fire();
  const int error = Real().flush(file);
  plan->onDisk = error == 0;
  return error;
}
int PlannedCut(Handle file, std::int64_t size) {
  if (plan->stopped) return EIO;
  plan->outsideTheLock += !plan->held;
  return Real().cut(file, size);
}
int PlannedLock(Handle file, bool hold) {
  if (plan->stopped) return 0;
  if (hold) {
    ++plan->begun;
    plan->written = 0;
  }
  plan->held = hold;
  return Real().lock(file, hold);
}
int PlannedSize(Handle file, std::int64_t* size) {
  return plan->stopped ? EIO : Real().size(file, size);
}
int PlannedRead(Handle file, std::int64_t offset, char* buffer, std::size_t size,
                std::size_t* got) {
  return plan->stopped ? EIO : Real().readAt(file, offset, buffer, size, got);
}
const platform::AppendFileSystem kPlanned{PlannedSize, PlannedRead, PlannedWrite, PlannedFlush,
                                          PlannedCut,  PlannedLock, Real().close};

const char* Name(Fault fault) {
  return fault == Fault::IoError ? "I/O error" : fault == Fault::FullDisk ? "full disk" : "stop";
}

using Report = std::pair<flash::Port, flash::DeviceReport>;

// The reports of one run, made in this process as orb42-flash's workers make them: one update a
// port, all at once.
std::vector<Report> UpdateEachPort(const flash::Job& job) {
  std::vector<Report> reports(job.ports.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < job.ports.size(); ++i) {
    threads.emplace_back([&, i] {
      CP03 link;
      link.SetPortIndex(job.ports[i].index);
      struct : update::RunObserver {
      } quiet;
      update::RunOptions options = job.run;
      options.waitSeconds = 5;
      reports[i] = {job.ports[i],
                    flash::Explain(update::RunUpdate(link, options, quiet), job, job.ports[i])};
    });
  }
  for (std::thread& t : threads) t.join();
  return reports;
}

// A folder in memory where there is one, removed with its files however the test ends: the
// thousands of runs below each flush their lines.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& fallback) {
    char pattern[] = "/dev/shm/orb42-log-test-XXXXXX";
    made_ = mkdtemp(pattern) != nullptr;
    path = made_ ? std::string(pattern) : fallback;
  }
  ~ScratchFolder() {
    if (made_) fs::remove_all(path);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string path;

 private:
  bool made_ = false;
};

// Three devices with three different records (updated; refused, its serial number outside the
// range; a transmission failure that leaves 1.4). Their log is written again and again, each
// time with one fault: at every byte of the header and of every line, an I/O error, a full disk,
// or the program stopped there. After each: one header, whole lines of its width that say what
// their devices hold, and nothing else but, after a stop, the beginning of the line it stopped
// in; every line reported done was on the disk first, every write, flush and undo was made under
// the lock, and a line that could not be written is reported with the line itself (the run ends
// with status 8). Then the next run appends cleanly: a line of its own, and a stopped run's half
// line gone.
TEST_F(FlashTest, LogHoldsWholeLinesWhereverAWriteFailsOrTheProgramStops) {
  std::vector<sim::Options> ports = Ports(3);
  ports[1].device.serialNumber = 299999999;
  for (unsigned word = 10; word < 14; ++word)
    ports[2].faults.push_back({sim::FaultKind::WrongByte, sim::FaultTarget::ProgramWord, word});
  Start(ports);
  flash::Job job;
  job.command = flash::Command::Update;
  job.firmwareSha256 = FirmwareImageSha256;
  for (long com = 33; com < 36; ++com) job.ports.push_back(*flash::PortFromComNumber(com));
  const std::vector<Report> reports = UpdateEachPort(job);
  const Devices devices = AllDevices(*bank, 3);
  const ScratchFolder scratch(dir);
  job.log = scratch.path + "/bench.csv";

  // Where each line ends, from a log written with nothing in the way: its lines keep their
  // lengths (the time is always as long).
  std::vector<std::size_t> lengths;
  {
    flash::LogFile log;
    std::string error;
    ASSERT_TRUE(log.Open(job, &error)) << error;
    for (const Report& r : reports) ASSERT_TRUE(log.Append(r.first, r.second, &error)) << error;
  }
  LogLines clean;
  ASSERT_EQ(CheckLog(ReadText(job.log), devices, true, &clean), "");
  ASSERT_EQ(clean.updated, 1u);
  for (const std::string& line : CsvLines(ReadText(job.log))) lengths.push_back(line.size() + 1);
  ASSERT_EQ(lengths.size(), reports.size() + 1);

  std::size_t cases = 0;
  for (const Fault fault : {Fault::IoError, Fault::FullDisk, Fault::Stop}) {
    for (unsigned line = 0; line < lengths.size(); ++line) {
      for (std::size_t at = 0; at <= lengths[line]; ++at, ++cases) {
        const std::string what = std::string(Name(fault)) + " at byte " + std::to_string(at) +
                                 " of line " + std::to_string(line) + " (0: the header)";
        fs::remove(job.log);
        Plan planned{fault, line, at};
        plan = &planned;
        {
          platform::SetAppendFileSystemForTesting(&kPlanned);
          flash::LogFile log;
          std::string error;
          const bool opened = log.Open(job, &error);
          platform::SetAppendFileSystemForTesting(nullptr);
          ASSERT_EQ(opened, line != 0) << what << ": " << error;
          for (std::size_t i = 0; opened && i < reports.size() && !planned.stopped; ++i) {
            const bool written = log.Append(reports[i].first, reports[i].second, &error);
            ASSERT_EQ(written, i + 1 != line) << what << ": " << error;
            if (written) {
              ASSERT_TRUE(planned.onDisk) << what << ": reported before it was on the disk";
            } else {
              ASSERT_TRUE(Has(error, planned.text.substr(0, planned.text.size() - 1)))
                  << what << ": the lost line is not told: " << error;
            }
          }
          if (fault != Fault::Stop && line != 0) {
            ASSERT_EQ(log.LinesLost(), 1u) << what;
          }
        }
        ASSERT_EQ(planned.outsideTheLock, 0u) << what;

        // Whole lines: none when the header failed (the run did not start); every line but the
        // failed one; after a stop, the lines before it and whatever of it had gone in.
        std::vector<std::string> expected;
        const bool wholeBeforeStop = fault == Fault::Stop && at == lengths[line];
        for (unsigned i = 1; line != 0 && i < lengths.size(); ++i) {
          if (i == line ? wholeBeforeStop : fault != Fault::Stop || i < line)
            expected.push_back(reports[i - 1].first.Label());
        }
        const std::string text = ReadText(job.log);
        LogLines now;
        ASSERT_EQ(CheckLog(text, devices, true, &now), "") << what << ":\n" << text;
        ASSERT_EQ(now.ports, expected) << what << ":\n" << text;
        const bool half = fault == Fault::Stop && at < lengths[line];
        ASSERT_EQ(now.unfinished, half ? planned.text.substr(0, at) : "") << what << ":\n" << text;

        {
          flash::LogFile next;
          std::string error;
          ASSERT_TRUE(next.Open(job, &error)) << what << ": " << error;
          ASSERT_TRUE(next.Append(reports[0].first, reports[0].second, &error)) << what;
        }
        expected.push_back(reports[0].first.Label());
        const std::string after = ReadText(job.log);
        ASSERT_EQ(CheckLog(after, devices, true, &now), "") << what << ", then:\n" << after;
        ASSERT_EQ(now.ports, expected) << what << ", then:\n" << after;
        ASSERT_EQ(now.unfinished, "") << what << ", then:\n" << after;
      }
    }
  }
  plan = nullptr;
  EXPECT_GT(cases, 3 * 4 * 100u);
}

// --- Real processes

// orb42-flash killed (SIGKILL) again and again in a long --loop run on two ports, and started
// anew on the same log each time, after the remotes were switched off and on as a technician
// would. Every other kill comes at a random moment of the run, every other one as soon as the
// log grows: the two ports' devices are done within a millisecond of each other, so the second
// line may be under way then. Every line is whole, and every device that a line names as
// updated holds the image and 1.5. (Run as root, as here: a killed run leaves its exclusive
// claim on the simulator's terminal, which only root's next open passes.)
TEST_F(FlashTest, LogStaysWholeWhenTheProgramIsKilledAtRandomMoments) {
  sim::Options options = Fast();
  options.switchOnDelayMs = 300;  // each new remote is switched on a moment after the call
  Start(Ports(2, options));
  const std::string log = dir + "/bench.csv";
  std::random_device seed;
  std::mt19937 random(seed());
  std::string kills;
  LogLines lines;
  const auto size = [&] { return fs::exists(log) ? fs::file_size(log) : 0; };
  for (int round = 0; round < 10; ++round) {
    const auto before = size();
    const auto start = std::chrono::steady_clock::now();
    FlashProcess flash({"update", "--all", "--loop", "--quiet", "--log", log});
    if (round % 2 == 0) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 9000)(random)));
    } else {
      while (size() == before &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
    }
    flash.Signal(SIGKILL);
    kills += " " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
    ASSERT_EQ(flash.Finish(), 128 + SIGKILL) << flash.Err();
    for (std::size_t p = 0; p < 2; ++p) bank->Port(p).PowerCycle();
    // A kill in the middle of a write may leave the beginning of a line: the next run cuts it.
    ASSERT_EQ(CheckLog(ReadText(log), AllDevices(*bank, 2), false, &lines), "")
        << "killed after" << kills << " ms:\n"
        << ReadText(log);
  }
  // A run to its end: the devices still at 1.4 are updated, those at 1.5 found up to date.
  const auto last = RunFlash({"update", "--all", "--wait", "5", "--log", log});
  EXPECT_TRUE(last.status == 0 || last.status == 3) << last.out << last.err;
  const std::string text = ReadText(log);
  ASSERT_EQ(CheckLog(text, AllDevices(*bank, 2), false, &lines), "") << "killed after" << kills;
  EXPECT_EQ(lines.unfinished, "") << text;
  EXPECT_GE(lines.ports.size(), 7u) << "killed after" << kills << " ms:\n" << text;
  EXPECT_GE(lines.updated, 2u) << "killed after" << kills << " ms:\n" << text;
}

// Two runs share one new log, one per half of the bench, and one of them meets a full disk (a
// file size limit of its own just past the header) with each line; its writes to the log are
// slowed, so that the other run's line comes while its own is under way. The header is written
// once, the other run's line is whole in the log, the failing run's line is not, and it ends
// with status 8 and its line on stderr.
TEST_F(FlashTest, TwoRunsShareALogAndOnesFullDiskCutsNothingOfTheOthers) {
  std::vector<sim::Options> ports = Ports(2);
  ports[1].switchOnDelayMs = 200;  // the other run's device is done a moment later
  Start(ports);
  static std::size_t limit;
  limit = kByteOrderMark.size() + kCsvHeader.size() + 1 + 40;
  const std::string log = dir + "/bench.csv";
  const std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
  // The preloaded library comes before the sanitizers' own, where they are built in.
  setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
  setenv("LD_PRELOAD", ORB42_SLOW_WRITE_SHIM, 1);
  setenv("ORB42_SLOW_WRITE_MS", "700", 1);
  FlashProcess full({"update", "COM33", "--json", "--log", log}, FlashProcess::Output::Pipes, [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
  });
  unsetenv("LD_PRELOAD");
  unsetenv("ORB42_SLOW_WRITE_MS");
  asan.empty() ? unsetenv("ASAN_OPTIONS") : setenv("ASAN_OPTIONS", asan.c_str(), 1);
  FlashProcess other({"update", "COM34", "--json", "--log", log});

  EXPECT_EQ(other.Finish(), 0) << other.Out() << other.Err();
  EXPECT_EQ(full.Finish(), 8) << full.Out() << full.Err();
  EXPECT_TRUE(Has(full.Err(), "the line of COM33 (ttyUSB0) 312000001 is lost: ")) << full.Err();
  EXPECT_TRUE(HoldsImageAndVersion15(0));
  EXPECT_TRUE(HoldsImageAndVersion15(1));
  const std::string text = ReadText(log);
  LogLines lines;
  ASSERT_EQ(CheckLog(text, AllDevices(*bank, 2), true, &lines), "") << text;
  EXPECT_EQ(lines.ports, std::vector<std::string>{"COM34 (ttyUSB1)"}) << text;
  EXPECT_EQ(lines.unfinished, "") << text;
}

}  // namespace
