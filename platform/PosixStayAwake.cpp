// Staying awake on Linux: a "sleep" inhibitor lock from logind (org.freedesktop.login1.Manager's
// Inhibit), through sd-bus. The lock is the descriptor logind hands back; it holds until closed.
// The bus is opened where the object is made (a connection that waits for nothing, and the
// environment read on the caller's thread); the call goes out on a thread of the object's own and
// waits there for the answer, or for the object to withdraw it: the thread that makes the object
// never waits on the bus.
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>

#include "platform/StayAwake.h"

namespace platform {

namespace {

// Nobody waits on the answer, so a busy logind may take its time; the limit only ends a request
// that logind never answers.
constexpr std::uint64_t kCallTimeoutUs = 25'000'000;

struct Answer {
  bool came = false;
  int lock = -1;
};

int OnAnswer(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto* answer = static_cast<Answer*>(userdata);
  answer->came = true;
  int fd = -1;
  // The reply owns its descriptor: a copy of our own outlives it. An error reply (logind
  // refused, or the call timed out) has none.
  if (!sd_bus_message_is_method_error(reply, nullptr) &&
      sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0)
    answer->lock = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  return 0;
}

std::uint64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

// Hands the bus what it has to send and takes what came, then, if nothing did, waits for the
// bus, its next time-out, or the withdrawal. false once the bus failed or the request was
// withdrawn.
bool Serve(sd_bus* bus, int withdrawn) {
  const int processed = sd_bus_process(bus, nullptr);
  if (processed < 0) return false;
  if (processed > 0) return true;  // more may be ready at once
  const int events = sd_bus_get_events(bus);
  if (events < 0) return false;
  pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(events), 0}, {withdrawn, POLLIN, 0}};
  int timeoutMs = -1;
  std::uint64_t until = 0;
  if (sd_bus_get_timeout(bus, &until) > 0 && until != UINT64_MAX) {
    const std::uint64_t now = MonotonicUs();
    timeoutMs = until > now ? static_cast<int>((until - now + 999) / 1000) : 0;
  }
  poll(fds, 2, timeoutMs);  // an interrupted wait is served again like any other
  return fds[1].revents == 0;
}

// The lock's descriptor, or -1 when there is none to have or the request was withdrawn (the end
// of the file on withdrawn). Closes the bus.
int InhibitSleep(sd_bus* bus, const char* who, const char* why, int withdrawn) {
  sd_bus_message* call = nullptr;
  sd_bus_slot* slot = nullptr;
  Answer answer;
  if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1",
                                     "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                     "Inhibit") >= 0 &&
      sd_bus_message_append(call, "ssss", "sleep", who, why, "block") >= 0 &&
      sd_bus_call_async(bus, &slot, call, OnAnswer, &answer, kCallTimeoutUs) >= 0) {
    while (!answer.came && Serve(bus, withdrawn)) {
    }
  }
  sd_bus_slot_unref(slot);
  sd_bus_message_unref(call);
  // Not flushed: once the answer came, or the request was withdrawn, nothing is left worth
  // waiting to send.
  sd_bus_close_unref(bus);
  return answer.lock;
}

}  // namespace

struct StayAwake::Request {
  std::thread thread;
  int withdraw[2] = {-1, -1};  // a pipe: closing its writing end withdraws the request
  std::atomic<int> lock{-1};
  std::atomic<bool> asking{true};
};

StayAwake::StayAwake(const char* who, const char* why) : request_(std::make_unique<Request>()) {
  Request& r = *request_;
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0 || pipe2(r.withdraw, O_CLOEXEC) != 0) {
    sd_bus_close_unref(bus);  // no system bus here (or no pipe): nothing to ask
    r.asking = false;
    return;
  }
  try {
    r.thread = std::thread([&r, bus, who = std::string(who), why = std::string(why)] {
      r.lock = InhibitSleep(bus, who.c_str(), why.c_str(), r.withdraw[0]);
      r.asking = false;
    });
  } catch (const std::system_error&) {
    sd_bus_close_unref(bus);  // no thread to ask with: as without a bus, the update goes on
    r.asking = false;
  }
}

// The withdrawal wakes the request's thread at once, wherever it waits, so the join is short.
StayAwake::~StayAwake() {
  Request& r = *request_;
  if (r.withdraw[1] >= 0) close(r.withdraw[1]);
  if (r.thread.joinable()) r.thread.join();
  if (r.withdraw[0] >= 0) close(r.withdraw[0]);
  if (r.lock >= 0) close(r.lock);
}

bool StayAwake::Held() const {
  return request_->lock >= 0;
}

bool StayAwake::Asking() const {
  return request_->asking;
}

}  // namespace platform
