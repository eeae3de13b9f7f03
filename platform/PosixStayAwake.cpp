// Staying awake on Linux: a "sleep" inhibitor lock from logind (org.freedesktop.login1.Manager's
// Inhibit), through sd-bus. The lock is the descriptor logind hands back; it holds until closed.
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

#include "platform/StayAwake.h"

namespace platform {

namespace {

// Long enough for a busy logind, short enough that a bus that never answers holds the wizard's
// Connect only a moment.
constexpr std::uint64_t kCallTimeoutUs = 2'000'000;

// The lock's descriptor, or -1 when there is none to have.
int InhibitSleep(const char* who, const char* why) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_system(&bus) < 0) return -1;  // no system bus here
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int lock = -1;
  if (sd_bus_message_new_method_call(bus, &call, "org.freedesktop.login1",
                                     "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                     "Inhibit") >= 0 &&
      sd_bus_message_append(call, "ssss", "sleep", who, why, "block") >= 0 &&
      sd_bus_call(bus, call, kCallTimeoutUs, &error, &reply) >= 0) {
    int fd = -1;
    // The reply owns its descriptor: a copy of our own outlives it.
    if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) lock = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return lock;
}

}  // namespace

StayAwake::StayAwake(const char* who, const char* why) : lock_(InhibitSleep(who, why)) {
  held_ = lock_ >= 0;
}

StayAwake::~StayAwake() {
  if (lock_ >= 0) close(lock_);
}

}  // namespace platform
