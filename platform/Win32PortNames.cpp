// Port names on Windows: the link opens "\\.\COMn" itself, and a person names the port "COMn".
#include <cstdlib>
#include <string>

#include "platform/ComMap.h"
#include "platform/SerialPort.h"

namespace platform {

namespace {

constexpr char kPrefix[] = "\\\\.\\COM";

// Yields 0 unless the text after `from` is one to four digits whose value lies from 1 to
// kLastWindowsCom; "0012" gives 12, while "00012" and "0" both give 0.
long ComNumber(const std::string& text, std::size_t from) {
  if (text.size() <= from || text.size() > from + 4) return 0;
  for (std::size_t i = from; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  const long n = std::strtol(text.c_str() + from, nullptr, 10);
  return n >= 1 && n <= kLastWindowsCom ? n : 0;
}

}  // namespace

// Drops the device prefix and any leading zeros: "\\.\COM007" becomes "COM7".
std::string DevicePathForComName(const std::string& name) {
  const std::string prefix = kPrefix;
  if (name.compare(0, prefix.size(), prefix) != 0) return {};
  const long n = ComNumber(name, prefix.size());
  return n > 0 ? "COM" + std::to_string(n) : std::string();
}

// Only the prefixed form is taken, so a plain "COM7" gives an empty string, and "\\.\COM07" comes
// back as "\\.\COM7".
std::string ComNameForDevicePath(const std::string& path) {
  const std::string prefix = kPrefix;
  if (path.compare(0, prefix.size(), prefix) != 0) return {};
  const long n = ComNumber(path, prefix.size());
  return n > 0 ? prefix + std::to_string(n) : std::string();
}

}  // namespace platform
