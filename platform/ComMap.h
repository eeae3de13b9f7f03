#pragma once
// The fixed map of COM names on Linux: each family of serial nodes takes kNodesPerFamily COM
// numbers, in the order of kComFamilies (ttyS0-31 are COM1-32, ttyUSB0-31 COM33-64, ttyACM0-31
// COM65-96), so that a COM number keeps naming the same node while other devices come and go.
// On Windows a port's COM name is its own, COM1 to kLastWindowsCom.
#include <cstddef>
#include <iterator>
#include <string_view>

namespace platform {

inline constexpr std::string_view kComFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
inline constexpr long kNodesPerFamily = 32;
inline constexpr long kMappedComs = static_cast<long>(std::size(kComFamilies)) * kNodesPerFamily;

// The COM number of the first node of a family, by its place in kComFamilies: ttyUSB0 is COM33.
constexpr long FirstComOfFamily(std::size_t family) {
  return 1 + static_cast<long>(family) * kNodesPerFamily;
}

// The COM number of a node name of the map ("ttyUSB0" gives 33), or 0 for any other name. Only
// the exact names count: "ttyS01" or "ttyUSB32" are not nodes of the map.
constexpr long ComNumberOfNode(std::string_view node) {
  for (std::size_t family = 0; family < std::size(kComFamilies); ++family) {
    const std::string_view prefix = kComFamilies[family];
    if (node.size() <= prefix.size() || node.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = node.substr(prefix.size());
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return 0;
    long n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n < kNodesPerFamily ? FirstComOfFamily(family) + n : 0;
  }
  return 0;
}

// The COM name arbiter of Windows gives out COM1 to COM4096.
inline constexpr long kLastWindowsCom = 4096;

}  // namespace platform
