// Staying awake on Windows: SetThreadExecutionState keeps the system from sleeping while the
// thread that asked holds ES_CONTINUOUS | ES_SYSTEM_REQUIRED. The state is the thread's own, so
// the holders of one thread are counted and only the last one gives it back.
#include <windows.h>

#include "platform/StayAwake.h"

namespace platform {

namespace {

thread_local int holders = 0;

}  // namespace

// Nothing to wait for here: the state is set at once, on the thread that makes the object.
struct StayAwake::Request {};

// The call answers the thread's previous state, which may well be none at all: nothing in its
// answer tells a refusal, and Windows refuses none.
StayAwake::StayAwake(const char*, const char*) : request_(std::make_unique<Request>()) {
  if (holders == 0) SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
  ++holders;
}

StayAwake::~StayAwake() {
  if (--holders == 0) SetThreadExecutionState(ES_CONTINUOUS);
}

bool StayAwake::Held() const {
  return true;
}

bool StayAwake::Asking() const {
  return false;
}

}  // namespace platform
