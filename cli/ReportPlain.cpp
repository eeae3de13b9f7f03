// Plain lines, one per event of note, for a log file or a pipe: no cursor movement, no line
// redrawn, each line whole and prefixed with its port.
#include <mutex>

#include "cli/Report.h"
#include "cli/Words.h"

namespace flash {

namespace {

// Each event becomes one whole line prefixed with its device's label, written under one mutex so
// the port threads' lines never mix. Per port it keeps the last quarter printed and the device
// number used in the label.
class PlainReporter final : public Reporter {
 public:
  PlainReporter(const Job& job, std::FILE* out) : job_(job), out_(out) {
    // Starting at 0 lets the first progress line be the 25% one.
    quarters_.assign(job.ports.size(), 0);
    // Each port starts with its first device, number 1.
    sequence_.assign(job.ports.size(), 1);
  }

  void OnStage(update::RunId id, update::Stage stage) override {
    const std::size_t port = id.port;
    const unsigned sequence = id.device;
    std::lock_guard lock(mutex_);
    // Later lines of this port, such as those of OnDevice and OnProgress, are labelled with this
    // number, since those methods do not update it themselves.
    sequence_[port] = sequence;
    if (stage == update::Stage::Calling) {
      // Only the calling stage gets a line. No wait means calling until Ctrl-C, 0 means one call,
      // and 30 gives "calling the device (up to 30 s)".
      Line(port,
           !job_.waitSeconds
               ? Say({"appel de l'appareil (jusqu'à Ctrl-C)", "calling the device (until Ctrl-C)"})
           : *job_.waitSeconds == 0
               ? Say({"appel de l'appareil, une fois", "calling the device once"})
               : Say({"appel de l'appareil (jusqu'à {0} s)", "calling the device (up to {0} s)"},
                     {std::to_string(*job_.waitSeconds)}));
    }
  }

  void OnDevice(update::RunId id, const update::DeviceFacts& d) override {
    const std::size_t port = id.port;
    std::lock_guard lock(mutex_);
    // The identity is quoted in the form of the language in use, or shown as "?" when none was
    // read.
    std::string text = Say({"identité {0}", "identity {0}"},
                           {d.identity ? (French() ? "« " + Printable(*d.identity) + " »"
                                                   : "\"" + Printable(*d.identity) + "\"")
                                       : "?"});
    if (d.type)
      text += Say({", type d'appareil {0}", ", device type {0}"}, {std::to_string(*d.type)});
    if (d.serialNumber)
      text += Say({", numéro de série {0}", ", serial number {0}"}, {SerialText(d)});
    if (d.versionMajor) text += Say({", version {0}", ", version {0}"}, {VersionText(d)});
    Line(port, text);
  }

  void OnSpeed(update::RunId id, std::int32_t bitsPerSecond, bool refused) override {
    const std::size_t port = id.port;
    std::lock_guard lock(mutex_);
    // Reset here so that the next device on this port prints its quarters again.
    quarters_[port] = 0;
    const std::string bps = std::to_string(bitsPerSecond);
    Line(port, refused ? Say({"le chargeur a refusé {0} bit/s : programmation à {1} bit/s",
                              "the loader refused {0} bit/s: programming at {1} bit/s"},
                             {std::to_string(job_.speed), bps})
                       : Say({"programmation à {0} bit/s", "programming at {0} bit/s"}, {bps}));
  }

  // A line at each quarter, not at each record: a log is read by people.
  void OnProgress(update::RunId id, std::size_t done, std::size_t count) override {
    const std::size_t port = id.port;
    // A count of 0 returns before the division below.
    if (count == 0) return;
    std::lock_guard lock(mutex_);
    // E.g. 30 of 100 gives quarter 1, printed as "25%"; 49 is still quarter 1, so nothing. 100
    // gives 4, which is never printed, so each port shows at most 25, 50 and 75, rising.
    const std::size_t quarter = 4 * done / count;
    if (quarter <= quarters_[port] || quarter >= 4) return;
    quarters_[port] = quarter;
    Line(port, std::to_string(25 * quarter) + (French() ? " %" : "%"));
  }

  void Waiting(std::size_t port, unsigned next) override {
    std::lock_guard lock(mutex_);
    // This line and the following ones already carry the next device's number.
    sequence_[port] = next;
    Line(port, Say({"attente du départ de l'appareil, puis du suivant",
                    "waiting for the device to go, then for the next one"}));
  }

  void Result(const DeviceReport& r) override {
    std::lock_guard lock(mutex_);
    sequence_[r.port] = r.sequence;
    // The serial number leads the outcome when it was read.
    Line(r.port, r.result.device.serialNumber
                     ? Say({"{0} : {1}", "{0}: {1}"}, {SerialText(r.result.device), r.line})
                     : r.line);
    // A bench that runs on does not wait for the summary to say what went wrong.
    if (job_.loop && r.code != kExitUpdated) {
      // Without --loop, cause and remedy appear only in the summary lines at End.
      if (!r.cause.empty()) Line(r.port, Say({"cause : {0}", "cause: {0}"}, {r.cause}));
      if (!r.remedy.empty()) Line(r.port, Say({"remède : {0}", "remedy: {0}"}, {r.remedy}));
    }
  }

  void Stopping() override {
    std::lock_guard lock(mutex_);
    // No port prefix: the text concerns every port.
    Write(out_, StoppingText() + "\n");
  }

  void End(const RunSummary& summary) override {
    std::lock_guard lock(mutex_);
    std::string text;
    // Gathered into one string so the summary goes out in a single Write.
    for (const std::string& line : SummaryLines(job_, summary)) text += line + "\n";
    Write(out_, text);
  }

 private:
  // Callers already hold mutex_, which guards the read of sequence_ here.
  void Line(std::size_t port, const std::string& text) {
    Write(out_,
          Say({"{0} : {1}", "{0}: {1}"}, {DeviceLabel(job_, port, sequence_[port]), text}) + "\n");
  }

  const Job& job_;
  std::FILE* out_;
  std::mutex mutex_;
  std::vector<std::size_t> quarters_;
  std::vector<unsigned> sequence_;
};

// Only what went wrong, on the error stream: nothing for a device that was updated.
class QuietReporter final : public Reporter {
 public:
  QuietReporter(const Job& job, std::FILE* err) : job_(job), err_(err) {}

  void Result(const DeviceReport& r) override {
    // An updated device prints nothing at all.
    if (r.code == kExitUpdated) return;
    std::lock_guard lock(mutex_);
    std::string text =
        Say({"{0} : {1}", "{0}: {1}"},
            {WhoText(DeviceLabel(job_, r.port, r.sequence), r.result.device), r.line}) +
        "\n";
    if (!r.cause.empty()) text += "    " + Say({"cause : {0}", "cause: {0}"}, {r.cause}) + "\n";
    if (!r.remedy.empty()) text += "    " + Say({"remède : {0}", "remedy: {0}"}, {r.remedy}) + "\n";
    // Flushed at once so each failure shows as it happens, not at exit.
    std::fputs(text.c_str(), err_);
    std::fflush(err_);
  }

  // No summary: only failures are printed, as they come.
  void End(const RunSummary&) override {}

 private:
  const Job& job_;
  std::FILE* err_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<Reporter> MakePlainReporter(const Job& job, std::FILE* out) {
  return std::make_unique<PlainReporter>(job, out);
}

std::unique_ptr<Reporter> MakeQuietReporter(const Job& job, std::FILE* err) {
  return std::make_unique<QuietReporter>(job, err);
}

}  // namespace flash
