#pragma once
// Keeps the computer awake while a device is worked on. Bytes on a serial port are no activity
// to the system: a laptop on battery whose idle timer is shorter than an update would go to sleep
// with the remote half programmed. Held for as long as the object lives:
//   - on Windows, SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) for the thread that
//     makes it, given back (ES_CONTINUOUS alone) when the last one of that thread goes; make and
//     destroy it on the same thread;
//   - on Linux, a logind "sleep" inhibitor lock in "block" mode, asked on the system bus; closing
//     the lock's descriptor gives it back. Where there is no system bus, or no logind on it, there
//     is nothing to ask, and nothing is said.
namespace platform {

class StayAwake {
 public:
  // who: the program that asks ("orb42-update"); why: what it is doing, as the system may show it
  // to a user who wants to suspend ("updating the remote control's firmware").
  StayAwake(const char* who, const char* why);
  ~StayAwake();
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;

  // Whether the system took the request.
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  int lock_ = -1;  // the inhibitor's descriptor (Linux)
};

}  // namespace platform
