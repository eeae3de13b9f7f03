// What putting orb42-flash's log lines on the disk costs a device: N lines of a log's length
// appended to a new file in DIR as orb42-flash appends them (the lock, the look at the last line,
// the write, the flush), then N more with the flush left out; prints the time each line took,
// median and 99th percentile, both ways, and the difference of the medians: what each device's
// line costs for reaching the disk before the device is reported.
//   orb42-bench-log-line DIR [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AppendFile.h"

namespace {

int NoFlush(platform::AppendFileSystem::Handle) {
  return 0;
}

struct Figures {
  double median, p99;
};

// Milliseconds per line, over n lines appended to a new file at path.
Figures Time(const std::string& path, int n, bool flush) {
  const std::string line =
      "2026-12-10T14:03:29.301Z,COM33 (ttyUSB0),312000002,1.4,1.5,updated,,115200,2.2,0,"
      "built-in,2f0c3bb41bd6c0d7e3c1b8f2d6b2c4b4e3bb57b3f6d5b7e6f0c5e1d9c3a2b1f0,1.5.2.5\n";
  platform::AppendFileSystem system = platform::RealAppendFileSystem();
  if (!flush) system.flush = NoFlush;
  platform::SetAppendFileSystemForTesting(&system);
  std::filesystem::remove(path);
  platform::AppendFile file;
  const int opened = file.Open(path, nullptr);
  platform::SetAppendFileSystemForTesting(nullptr);
  if (opened != 0 || file.Append("header\n") != 0) {
    std::fprintf(stderr, "orb42-bench-log-line: cannot write %s (%d)\n", path.c_str(), opened);
    std::exit(2);
  }
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (file.Append(line) != 0) std::exit(2);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [N]\n", argv[0]);
    return 2;
  }
  const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  const std::string path = (std::filesystem::path(argv[1]) / "orb42-bench-log.csv").string();
  const Figures flushed = Time(path, n, true);
  const Figures unflushed = Time(path, n, false);
  std::filesystem::remove(path);
  std::printf("%d lines each way in %s\n", n, argv[1]);
  std::printf("flushed: median_ms=%.3f p99_ms=%.3f\n", flushed.median, flushed.p99);
  std::printf("unflushed: median_ms=%.3f p99_ms=%.3f\n", unflushed.median, unflushed.p99);
  std::printf("flush_cost_ms=%.3f\n", flushed.median - unflushed.median);
  return 0;
}
