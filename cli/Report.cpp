/*
 * Holds the output helpers that every reporter shares. Write puts text out and flushes it at once.
 * It keeps the first failure on the standard output in one process-wide atomic, which OutputError
 * reads at the end. DeviceLabel names a port's current device, and the base Reporter sends
 * problems and trace lines straight to stderr. StoppingText and SummaryLines build the closing
 * text for people that the plain and terminal reporters print.
 */
#include "cli/Report.h"

#include <atomic>
#include <cerrno>

#include "cli/Words.h"

namespace flash {

namespace {

// The error code of the first lost write to stdout, 0 until then; atomic because port workers and
// the painter thread all call Write.
std::atomic<int> outputError{0};

}  // namespace

void Write(std::FILE* out, const std::string& text) {
  // Cleared first so that a failure which sets no code can be told apart; EIO is kept for it
  // instead.
  errno = 0;
  const bool written = std::fputs(text.c_str(), out) >= 0;
  const bool flushed = std::fflush(out) == 0;
  // Only stdout's failures are kept: a failed write to stderr or any other stream is dropped here.
  if ((written && flushed) || out != stdout) return;
  int none = 0;
  // Swapping only from 0 keeps the first failure: a later one finds a non-zero value and leaves
  // it.
  outputError.compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

int OutputError() {
  return outputError.load();
}

std::string DeviceLabel(const Job& job, std::size_t port, unsigned sequence) {
  // at() throws std::out_of_range for a port index past the job's ports.
  std::string label = job.ports.at(port).Label();
  // Without --loop there is one device per port, so no number; with it, device 2 gives "COM33
  // (ttyUSB0) #2".
  if (job.loop) label += " #" + std::to_string(sequence);
  return label;
}

void Reporter::Problem(const std::string& text) {
  // Flushed at once so the message shows before whatever the reporter draws next.
  std::fprintf(stderr, "%s\n", Say({"orb42-flash : {0}", "orb42-flash: {0}"}, {text}).c_str());
  std::fflush(stderr);
}

// Written whole, in one call, so that the lines of several ports never mix.
void Reporter::OnTrace(update::RunId id, const TraceLine& line) {
  (void)id;
  // The ": bytes" part is left out when the line has none, e.g. a repair line.
  const std::string text = line.time + " " + line.who + ": " + line.command +
                           (line.bytes.empty() ? std::string() : ": " + line.bytes) + "\n";
  std::fputs(text.c_str(), stderr);
}

std::string StoppingText() {
  return Say({"{0} : chaque port finit le mot en cours, quitte la programmation, libère "
              "l'appareil et ferme (un second {0} arrête tout de suite)",
              "{0}: each port finishes the word under way, leaves programming, releases the "
              "device and closes ({0} again ends at once)"},
             {StopName()});
}

std::vector<std::string> SummaryLines(const Job& job, const RunSummary& summary) {
  std::vector<std::string> lines;
  std::size_t good = 0;
  // Only kExitUpdated counts as good; every other exit code, whatever its cause, counts as not
  // updated.
  for (const DeviceReport& r : summary.reports) good += r.code == kExitUpdated ? 1 : 0;
  const std::size_t count = summary.reports.size();
  // good never exceeds count, so bad cannot wrap; e.g. 5 reports with 3 updated give "5 devices: 3
  // updated, 2 not updated."
  const std::size_t bad = count - good;
  const std::vector<std::string> n = {std::to_string(count), std::to_string(good),
                                      std::to_string(bad)};
  // The singular text is chosen only for exactly one device; a run with no reports gets the plural
  // "0 devices".
  if (job.Info()) {
    lines.push_back(count == 1 ? Say({"{0} appareil : {1} serait mis à jour, {2} non.",
                                      "{0} device: {1} would be updated, {2} would not."},
                                     {n[0], n[1], n[2]})
                               : Say({"{0} appareils : {1} seraient mis à jour, {2} non.",
                                      "{0} devices: {1} would be updated, {2} would not."},
                                     {n[0], n[1], n[2]}));
  } else {
    lines.push_back(count == 1 ? Say({"{0} appareil : {1} mis à jour, {2} non mis à jour.",
                                      "{0} device: {1} updated, {2} not updated."},
                                     {n[0], n[1], n[2]})
                               : Say({"{0} appareils : {1} mis à jour, {2} non mis à jour.",
                                      "{0} devices: {1} updated, {2} not updated."},
                                     {n[0], n[1], n[2]}));
  }
  // Labels of the devices stopped half-way, joined with ", ", for one line after the per-device
  // list.
  std::string halfWay;
  for (const DeviceReport& r : summary.reports) {
    if (r.code == kExitUpdated) continue;
    const std::string who = WhoText(DeviceLabel(job, r.port, r.sequence), r.result.device);
    lines.push_back("  " + Say({"{0} : {1}", "{0}: {1}"}, {who, r.line}));
    // Cause and remedy sit indented under their device, each only when it is not empty.
    if (!r.cause.empty()) lines.push_back("      " + Say({"cause : {0}", "cause: {0}"}, {r.cause}));
    if (!r.remedy.empty())
      lines.push_back("      " + Say({"remède : {0}", "remedy: {0}"}, {r.remedy}));
    if (r.stoppedHalfWay) halfWay += (halfWay.empty() ? "" : ", ") + who;
  }
  if (!halfWay.empty()) {
    lines.push_back(Say({"Arrêtés en cours, non mis à jour, peuvent l'être à nouveau : {0}.",
                         "Stopped half-way, not updated, can be updated again: {0}."},
                        {halfWay}));
  }
  // With --loop the stop key is the way a bench ends its run, hence "Ended by"; otherwise the run
  // was cut short.
  if (summary.interrupted)
    lines.push_back(job.loop ? Say({"Fin par {0}.", "Ended by {0}."}, {StopName()})
                             : Say({"Interrompu par {0}.", "Interrupted by {0}."}, {StopName()}));
  if (summary.logLinesLost > 0)
    lines.push_back(Say({"{0} ligne(s) n'ont pas pu être écrites dans le journal {1}.",
                         "{0} line(s) could not be written to the log file {1}."},
                        {std::to_string(summary.logLinesLost), summary.log}));
  // The exit status is the last line in every case.
  lines.push_back(Say({"Code de sortie {0}.", "Exit status {0}."},
                      {std::to_string(static_cast<int>(summary.code))}));
  return lines;
}

}  // namespace flash
