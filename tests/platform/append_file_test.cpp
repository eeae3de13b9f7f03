// The log file's lines beside other writers of the same file: the lock over each line and its
// undo, the line on the disk before Append returns, and a half line that a stopped writer left
// behind cut back. Built for Linux and, unchanged, for Windows, where it runs under Wine
// (tests/windows): the lock is LockFileEx there, the flush FlushFileBuffers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/AppendFile.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace {

namespace fs = std::filesystem;
using platform::AppendFile;
using platform::AppendFileSystem;
using Handle = AppendFileSystem::Handle;

#if defined(_WIN32)
constexpr int kDiskFull = ERROR_DISK_FULL;
constexpr int kIoError = ERROR_IO_DEVICE;
const char* const kNotAFile = "NUL";
#else
constexpr int kDiskFull = ENOSPC;
constexpr int kIoError = EIO;
const char* const kNotAFile = "/dev/null";
#endif

const AppendFileSystem& Real() {
  return platform::RealAppendFileSystem();
}

// The real calls, written down in order ("lock", "write 6", "flush", "unlock", ...), with one
// fault at a chosen point: the writes let faultAfter bytes through, then fail with faultError;
// or the flush fails with it. whileFailing runs just before the failure, with the lock held.
struct Recorder {
  std::vector<std::string> calls;
  int faultError = 0;
  std::size_t faultAfter = 0;
  bool faultInFlush = false;
  std::function<void()> whileFailing;
};
Recorder* recorder = nullptr;

int Fail() {
  recorder->calls.push_back("fails");
  if (recorder->whileFailing) recorder->whileFailing();
  return recorder->faultError;
}

int RecordedWrite(Handle file, const char* data, std::size_t size, std::size_t* moved) {
  if (recorder->faultError != 0 && !recorder->faultInFlush) {
    if (recorder->faultAfter == 0) return Fail();
    size = std::min(size, recorder->faultAfter);
    recorder->faultAfter -= size;
  }
  const int error = Real().write(file, data, size, moved);
  recorder->calls.push_back("write " + std::to_string(*moved));
  return error;
}
int RecordedFlush(Handle file) {
  if (recorder->faultError != 0 && recorder->faultInFlush) return Fail();
  const int error = Real().flush(file);
  recorder->calls.push_back(error == 0 ? "flush" : "flush failed");
  return error;
}
int RecordedCut(Handle file, std::int64_t size) {
  recorder->calls.push_back("cut " + std::to_string(size));
  return Real().cut(file, size);
}
int RecordedLock(Handle file, bool hold) {
  recorder->calls.push_back(hold ? "lock" : "unlock");
  return Real().lock(file, hold);
}
const AppendFileSystem kRecorded{Real().size, Real().readAt, RecordedWrite, RecordedFlush,
                                 RecordedCut, RecordedLock,  Real().close};

class AppendFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("orb42-append-") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path = (dir_ / "bench.csv").string();
    recorder = &recorded;
  }
  void TearDown() override {
    platform::SetAppendFileSystemForTesting(nullptr);
    recorder = nullptr;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A file opened with the recorded calls; the files opened after it have the real ones.
  void OpenRecorded(AppendFile& file, const std::string& at) {
    platform::SetAppendFileSystemForTesting(&kRecorded);
    ASSERT_EQ(file.Open(at, nullptr), 0);
    platform::SetAppendFileSystemForTesting(nullptr);
  }
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Read() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string path;
  Recorder recorded;

 private:
  fs::path dir_;
};

// Each line goes in under the lock and reaches the disk before Append returns: its write, then
// its flush, then the lock let go. What is not a file (no lock, no disk) just takes the line.
TEST_F(AppendFileTest, EachLineIsFlushedUnderTheLockBeforeAppendReturns) {
  AppendFile file;
  OpenRecorded(file, path);
  ASSERT_EQ(file.Append("header\n"), 0);
  ASSERT_EQ(file.Append("line 1\n"), 0);
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"lock", "write 7", "flush", "unlock", "lock",
                                                      "write 7", "flush", "unlock"}));
  EXPECT_EQ(Read(), "header\nline 1\n");

  AppendFile nothing;
  recorded.calls.clear();
  OpenRecorded(nothing, kNotAFile);
  EXPECT_FALSE(nothing.Regular());
  EXPECT_EQ(nothing.Append("line 2\n"), 0);
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"write 7"}));
}

// Another writer of the same file (another handle, as another program has) waits for the lock,
// and takes its turn as soon as it is let go.
TEST_F(AppendFileTest, AnotherWriterWaitsForTheLock) {
  AppendFile first, second;
  ASSERT_EQ(first.Open(path, nullptr), 0);
  ASSERT_EQ(second.Open(path, nullptr), 0);
  std::atomic<bool> done{false};
  std::thread other;
  {
    const AppendFile::Locked locked(first);
    other = std::thread([&] {
      EXPECT_EQ(second.Append("second\n"), 0);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load()) << "the other writer did not wait for the lock";
    EXPECT_EQ(first.Append("first\n"), 0);  // under the lock already held
  }
  other.join();
  EXPECT_EQ(Read(), "first\nsecond\n");
}

struct FaultCase {
  const char* what;
  int error;
  std::size_t after;  // bytes that go in before the fault
  bool inFlush;
};

// A line that cannot go in whole (a full disk half-way, a failed write, a failed flush) is cut
// back to where it began, under the lock: the other writer, who wrote meanwhile with nothing in
// its way, waits, so neither half of the line nor the other writer's line is cut with it.
TEST_F(AppendFileTest, LineThatFailsIsCutBackWithoutTouchingAnotherWritersLine) {
  const FaultCase cases[] = {
      {"disk full half-way", kDiskFull, 4, false},
      {"disk full at once", kDiskFull, 0, false},
      {"flush fails", kIoError, 0, true},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write("header\n");
    AppendFile failing, other;
    OpenRecorded(failing, path);
    ASSERT_EQ(other.Open(path, nullptr), 0);
    recorded = Recorder{{}, c.error, c.after, c.inFlush, {}};
    std::atomic<bool> otherDone{false};
    std::thread otherWriter;
    recorded.whileFailing = [&] {
      otherWriter = std::thread([&] {
        EXPECT_EQ(other.Append("other's line\n"), 0);
        otherDone = true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(otherDone.load()) << "the other writer wrote while the line was under way";
    };
    EXPECT_EQ(failing.Append("lost line\n"), c.error);
    otherWriter.join();
    EXPECT_EQ(Read(), "header\nother's line\n");
    EXPECT_EQ(recorded.calls.back(), "unlock");
    EXPECT_EQ(recorded.calls[recorded.calls.size() - 2], "cut 7");
  }
}

// A writer that stopped between a write cut short and its undo (a crash, a power cut) left half
// a line: the next line cuts it back and starts a line of its own. A file whose only line has no
// end (a file another program wrote) keeps it, and the line comes after a line end.
TEST_F(AppendFileTest, HalfLineThatAStoppedWriterLeftIsCutBack) {
  const struct {
    std::string before, after;
  } cases[] = {
      {"header\nline 1\nline 2 half", "header\nline 1\nline 3\n"},
      {"header\nline 1\n", "header\nline 1\nline 3\n"},
      {"header\n" + std::string(5000, 'x'), "header\nline 3\n"},  // longer than a read back
      {"header", "header\nline 3\n"},
      {"", "line 3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 40));
    Write(c.before);
    AppendFile file;
    ASSERT_EQ(file.Open(path, nullptr), 0);
    EXPECT_EQ(file.Append("line 3\n"), 0);
    EXPECT_EQ(Read(), c.after);
  }
}

}  // namespace
