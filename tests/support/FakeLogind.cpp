/*
 * Runs a private dbus-daemon in a child process, reads its address from a pipe and, when asked,
 * serves Manager.Inhibit on that bus from a background thread; while it lives,
 * DBUS_SYSTEM_BUS_ADDRESS names that bus. Each Inhibit answer hands out the write end of a fresh
 * pipe and keeps the read end, so a hang-up there means every copy of the lock was closed. Locks
 * and Held inspect those read ends under the mutex shared with the serving thread. The destructor
 * stops and joins that thread before it closes the bus and kills the daemon.
 */
#include "support/FakeLogind.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace testsupport {

namespace {

constexpr char kDaemon[] = "/usr/bin/dbus-daemon";

// A zero timeout makes this a check that does not block; POLLHUP on a pipe's read end appears only
// once no write end remains open anywhere.
bool EndOfFile(int readEnd) {
  pollfd p{readEnd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}

}  // namespace

FakeLogind::FakeLogind(bool withLogind) {
  // On failure problem_ is already set and the environment stays untouched, which is why the
  // destructor restores it only when problem_ is empty.
  if (!StartDaemon() || (withLogind && !StartService())) return;
  if (const char* had = getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
    hadAddress_ = true;
    savedAddress_ = had;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
}

FakeLogind::~FakeLogind() {
  if (problem_.empty()) {
    if (hadAddress_)
      setenv("DBUS_SYSTEM_BUS_ADDRESS", savedAddress_.c_str(), 1);
    else
      unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  // Serve keeps using bus_ until it sees stop_, at most about 50 ms later, so the join must come
  // before the bus is closed.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
  for (const Taken& t : taken_) close(t.readEnd);
  if (daemon_ > 0) {
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
}

// A session bus of the test's own (the session configuration lets anyone own any name); it
// prints its address on a pipe once it listens.
bool FakeLogind::StartDaemon() {
  if (access(kDaemon, X_OK) != 0) {
    problem_ = "no dbus-daemon (Debian's dbus-daemon package)";
    return false;
  }
  int out[2];
  if (pipe(out) != 0) {
    problem_ = "no pipe";
    return false;
  }
  daemon_ = fork();
  if (daemon_ == 0) {
    // The daemon is told to print its address on descriptor 3; if the read end was already 3, dup2
    // replaced it, hence the check.
    dup2(out[1], 3);
    if (out[0] != 3) close(out[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(kDaemon, kDaemon, "--session", "--nofork", "--nopidfile", "--print-address=3",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const auto start = std::chrono::steady_clock::now();
  // Loops until a whole line has come or 10 seconds pass; end of file, as when the daemon dies,
  // stops it early.
  while (address_.find('\n') == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    address_.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  if (address_.find('\n') == std::string::npos) {
    problem_ = "dbus-daemon did not start";
    return false;
  }
  // Keeps only the address, without its newline.
  address_.resize(address_.find('\n'));
  return true;
}

int FakeLogind::Inhibit(sd_bus_message* message, void* self, sd_bus_error*) {
  auto* logind = static_cast<FakeLogind*>(self);
  const char *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
  int r = sd_bus_message_read(message, "ssss", &what, &who, &why, &mode);
  if (r < 0) return r;
  ++logind->asked_;
  // Busy: this stand-in answers nothing else meanwhile, as one that serves one call at a time.
  if (const int ms = logind->answerAfterMs_; ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // O_CLOEXEC keeps processes started meanwhile from inheriting a copy of the write end, which
  // would make the lock look held.
  int lock[2];
  if (pipe2(lock, O_CLOEXEC) != 0) return -errno;
  {
    const std::lock_guard<std::mutex> guard(logind->mutex_);
    logind->taken_.push_back({{what, who, why, mode, false}, lock[0]});
  }
  r = sd_bus_reply_method_return(message, "h", lock[1]);  // the reply carries a copy
  // After this the receiver's copy is the only write end, so its close is what EndOfFile sees.
  close(lock[1]);
  return r;
}

bool FakeLogind::StartService() {
  static const sd_bus_vtable kManager[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};
  // Any failing step sets problem_, and no serving thread is started.
  if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address_.c_str()) < 0 ||
      sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
      sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", kManager, this) < 0 ||
      sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0) {
    problem_ = "the stand-in could not take logind's name on the bus";
    return false;
  }
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void FakeLogind::Serve() {
  while (!stop_) {
    const int r = sd_bus_process(bus_, nullptr);
    // A negative result ends serving, so later Inhibit calls go unanswered; 0 means idle, and only
    // then does it wait, up to 50 ms.
    if (r < 0) break;
    if (r == 0) sd_bus_wait(bus_, 50'000);
  }
}

std::vector<FakeLogind::Lock> FakeLogind::Locks() const {
  const std::lock_guard<std::mutex> guard(mutex_);
  std::vector<Lock> locks;
  for (const Taken& t : taken_) {
    Lock lock = t.lock;
    // The release is read afresh from the pipe on each call, not stored.
    lock.released = EndOfFile(t.readEnd);
    locks.push_back(lock);
  }
  return locks;
}

int FakeLogind::Held() const {
  int held = 0;
  for (const Lock& lock : Locks()) held += lock.released ? 0 : 1;
  return held;
}

bool FakeLogind::WaitUntil(const std::function<bool()>& done, int ms) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) usleep(20000);
  return done();
}

}  // namespace testsupport
