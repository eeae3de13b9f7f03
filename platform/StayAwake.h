#pragma once
// Keeps the computer awake while a device is worked on. Bytes on a serial port are no activity
// to the system: a laptop on battery whose idle timer is shorter than an update would go to sleep
// with the remote half programmed. Held for as long as the object lives:
//   - on Windows, SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) for the thread that
//     makes it, given back (ES_CONTINUOUS alone) when the last one of that thread goes; make and
//     destroy it on the same thread;
//   - on Linux, a logind "sleep" inhibitor lock in "block" mode, asked on the system bus; closing
//     the lock's descriptor gives it back. The request goes out on a thread of its own, so that
//     neither making the object nor destroying it ever waits for the bus: the wizard makes it on
//     its interface thread when the user clicks Connect, and a busy logind must not freeze the
//     window. The lock is held from logind's answer on; destroying the object gives it back, or
//     withdraws a request still unanswered (a lock that comes after is given back at once).
//     Where there is no system bus, or no logind on it, there is nothing to ask, and nothing is
//     said.
#include <memory>

namespace platform {

class StayAwake {
 public:
  // who: the program that asks ("orb42-update"); why: what it is doing, as the system may show it
  // to a user who wants to suspend ("updating the remote control's firmware").
  StayAwake(const char* who, const char* why);
  ~StayAwake();
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;

  // Whether the system holds the lock for us now.
  bool Held() const;
  // Whether the system has yet to answer (Linux: logind is still asked); once false, Held() says
  // how the request ended.
  bool Asking() const;

 private:
  struct Request;  // Linux: the request's thread, and the lock it got
  std::unique_ptr<Request> request_;
};

}  // namespace platform
