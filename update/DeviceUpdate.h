#pragma once
// Which devices an update is for, and how a piece of its device work ends: passed, refused (and
// why), a link failure, or stopped. The work itself is update::Session's (Session.h).
#include <cstdint>
#include <functional>

#include "link/LinkError.h"
#include "link/LoaderFacts.h"

namespace update {

// The devices this program is for.
inline constexpr std::uint32_t kDeviceType = 1;
inline constexpr std::uint32_t kFirstSerialNumber = 300000000;
inline constexpr std::uint32_t kLastSerialNumber = 399999999;

bool SerialNumberValid(std::uint32_t serialNumber);
// Older than the version this program installs: major 0 with any minor, major 1 below minor 5.
bool MayBeUpdated(std::uint32_t major, std::uint32_t minor);

// Why a device is not updated.
enum class Refusal {
  Identity,      // the loader is not the expected one
  SerialNumber,  // outside 300000000 to 399999999
  Version,       // already 1.5, or newer
  DeviceType,    // not type 1
};

struct Verdict {
  enum class Kind {
    Passed,
    Refused,     // the device must not be updated: refusal says why
    LinkFailed,  // the line or the loader failed: error holds the link's code
    Stopped,     // the caller asked to stop (only between two words of a record)
  };
  Kind kind = Kind::Passed;
  Refusal refusal = Refusal::Identity;
  LinkError error = LinkOk;

  bool Passed() const { return kind == Kind::Passed; }
  static Verdict Pass() { return {}; }
  static Verdict Refuse(Refusal why) { return {Kind::Refused, why, LinkOk}; }
  static Verdict Fail(LinkError code) { return {Kind::LinkFailed, Refusal::Identity, code}; }
  static Verdict Stop() { return {Kind::Stopped, Refusal::Identity, LinkOk}; }
};

// Asked between two words of a record; true stops the record there.
using StopRequested = std::function<bool()>;

}  // namespace update
