/*
 * Decides whether a device is meant for this program: its serial number lies in the range, and its
 * version is older than the one installed.
 */
#include "update/DeviceUpdate.h"

namespace update {

bool SerialNumberValid(std::uint32_t serialNumber) {
  return serialNumber >= kFirstSerialNumber && serialNumber <= kLastSerialNumber;
}

bool MayBeUpdated(std::uint32_t major, std::uint32_t minor) {
  return major == 0 || (major == loader::kNewVersionMajor && minor < loader::kNewVersionMinor);
}

}  // namespace update
