// Staying awake on Windows: SetThreadExecutionState keeps the system from sleeping while the
// thread that asked holds ES_CONTINUOUS | ES_SYSTEM_REQUIRED. The state is the thread's own, so
// the holders of one thread are counted and only the last one gives it back.
#include <windows.h>

#include "platform/StayAwake.h"

namespace platform {

namespace {

thread_local int holders = 0;

}  // namespace

// The call answers the thread's previous state, which may well be none at all: nothing in its
// answer tells a refusal, and Windows refuses none.
StayAwake::StayAwake(const char*, const char*) {
  if (holders == 0) SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  ++holders;
  held_ = true;
}

StayAwake::~StayAwake() {
  if (!held_) return;
  if (--holders == 0) SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace platform
