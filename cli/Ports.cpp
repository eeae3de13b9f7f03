/*
 * Turns a port argument into a Port: a COM name, a device path that the platform map names as a
 * COM port, or a by-path/by-id link whose target is absent, which is kept as an empty socket. Each
 * real port is built by PortFromComNumber, which takes its device from
 * platform::DevicePathForComName and stores the number minus one as its index. ListPorts refreshes
 * a PortList from the serial device map and resolves each entry's index back to a Port, and
 * BridgePorts keeps the resolved ones marked with kBridgeSuffix. Label and ComLabel word a port
 * for messages, and PortForms words the accepted forms for a refusal.
 */
#include "cli/Ports.h"

#include <cctype>
#include <filesystem>

#include "cli/Messages.h"
#include "cli/Words.h"
#include "platform/ComMap.h"
#include "platform/SerialDeviceMap.h"
#include "platform/SerialPort.h"
#include "update/PortList.h"

namespace flash {

namespace {

// Appending a number gives \\.\COMn, the form DevicePathForComName takes. Its four characters
// before "COM" are what the substr(4) in PortFromArgument skips.
constexpr char kLinkPrefix[] = "\\\\.\\COM";  // the form the link opens: \\.\COMn

// The number of "COM<n>" (letter case ignored), or nullopt.
std::optional<long> ComNumberOf(const std::string& text) {
  // Size 4 to 12 means one to nine digits after "COM", so the number always fits in long. "com3"
  // gives 3; "COM" and "COM3a" give nullopt. "COM0" gives 0, which PortFromComNumber then refuses.
  if (text.size() < 4 || text.size() > 12) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != "COM"[i]) return std::nullopt;
  }
  long number = 0;
  for (std::size_t i = 3; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// On Linux the node beside the COM name; on Windows the COM name is the port's own name.
std::string Port::Label() const {
  // An empty socket has no COM name, so only the argument is shown. A non-COM argument such as
  // /dev/ttyUSB0 shows as "/dev/ttyUSB0 (COM33)"; a COM argument or a listed port falls through to
  // ComLabel.
  if (emptySocket) return Shown(given);
  if (!given.empty() && !ComNumberOf(given)) return Shown(given) + " (" + com + ")";
  return ComLabel();
}

std::string Port::ComLabel() const {
  const std::string node = std::filesystem::path(device).filename().string();
  // The node's file name is added only when it differs from the COM name: device /dev/ttyUSB0 with
  // com COM33 gives "COM33 (ttyUSB0)".
  return node.empty() || node == com ? com : com + " (" + node + ")";
}

#if defined(_WIN32)
std::string PortForms() {
  return Say(
      {"un nom COM, de COM1 à COM{0}, comme COM3, ou son nom de périphérique, comme \\\\.\\COM3",
       "a COM name, COM1 to COM{0}, such as COM3, or its device name, such as \\\\.\\COM3"},
      {std::to_string(platform::kLastWindowsCom)});
}
#else
// The COM map (platform/ComMap.h) in words: "ttyS0-31 are COM1-32, ttyUSB0-31 COM33-64, ...".
std::string ComMapWords() {
  std::string words;
  for (std::size_t family = 0; family < std::size(platform::kComFamilies); ++family) {
    const long first = platform::FirstComOfFamily(family);
    const std::string values[] = {
        std::string(platform::kComFamilies[family]), std::to_string(platform::kNodesPerFamily - 1),
        std::to_string(first), std::to_string(first + platform::kNodesPerFamily - 1)};
    // Only the first family is worded in the run's language with "are". The others follow
    // untranslated, each prefixed with ", " and covering nodes 0 to kNodesPerFamily − 1 from
    // FirstComOfFamily.
    words += family == 0 ? Say({"{0}0-{1} sont COM{2}-{3}", "{0}0-{1} are COM{2}-{3}"}, values)
                         : FillText(", {0}0-{1} COM{2}-{3}", values);
  }
  return words;
}

std::string PortForms() {
  // The folder is the parent of whatever path the map gives COM33. When it is not /dev, the words
  // add "or /dev".
  const std::string dir =
      std::filesystem::path(platform::DevicePathForComName(kLinkPrefix + std::string("33")))
          .parent_path()
          .string();
  return Say({"un nom COM (de COM1 à COM{2} : {3}), le nom d'un tel nœud (ttyUSB0) ou son chemin "
              "dans {0} ($ORB42_DEV_DIR){1}, ou un lien vers lui comme /dev/serial/by-id/...",
              "a COM name (COM1 to COM{2}: {3}), such a node's name (ttyUSB0) or its path in {0} "
              "($ORB42_DEV_DIR){1}, or a link to it such as /dev/serial/by-id/..."},
             {dir, dir == "/dev" ? "" : Say({" ou dans /dev", " or /dev"}),
              std::to_string(platform::kMappedComs), ComMapWords()});
}
#endif

std::optional<Port> PortFromComNumber(long number) {
  // COM numbers start at 1, so 0 and negatives are refused; COM1 gets index 0. An empty device
  // means the map has no node for that number.
  if (number <= 0) return std::nullopt;
  const std::string device = platform::DevicePathForComName(kLinkPrefix + std::to_string(number));
  if (device.empty()) return std::nullopt;
  Port port;
  port.index = static_cast<std::int32_t>(number - 1);
  port.com = "COM" + std::to_string(number);
  port.device = device;
  return port;
}

// A link in a by-path or by-id folder (/dev/serial/by-path/...-port0) that is not there: udev
// makes such a link while a cable is plugged into that socket and removes it with the cable.
bool EmptySocket(const std::string& argument) {
  namespace fs = std::filesystem;
  const fs::path path(argument);
  const std::string folder = path.parent_path().filename().string();
  std::error_code ec;
  // symlink_status does not follow links, so an empty socket is one where not even a link stands,
  // and only inside a folder named by-path or by-id.
  return (folder == "by-path" || folder == "by-id") && !fs::exists(fs::symlink_status(path, ec));
}

std::optional<Port> PortFromArgument(const std::string& argument, std::string* error) {
  if (EmptySocket(argument)) {
    Port socket;
    // An empty socket gets index −1 and keeps the argument as its device, since no COM number
    // exists for it.
    socket.index = -1;
    socket.device = argument;
    socket.given = argument;
    socket.emptySocket = true;
    return socket;
  }
  std::optional<long> number = ComNumberOf(argument);
  if (!number) {
    const std::string name = platform::ComNameForDevicePath(argument);
    // The map answers "\\.\COMn"; dropping its first four characters leaves "COMn" for
    // ComNumberOf.
    if (!name.empty()) number = ComNumberOf(name.substr(4));  // after "\\.\"
  }
  std::optional<Port> port = number ? PortFromComNumber(*number) : std::nullopt;
  if (port) port->given = argument;
  // The error is worded only when the caller passes somewhere to put it; a null error just yields
  // nullopt.
  if (!port && error)
    *error = Say({"« {0} » n'est pas un port série ici : donnez {1}",
                  "'{0}' is not a serial port here: give {1}"},
                 {Shown(argument), PortForms()});
  return port;
}

std::vector<Port> BridgePorts() {
  std::vector<Port> ports;
  const auto listed = ListPorts();
  // An unreadable device map gives an empty list here, the same as finding no bridge ports.
  if (!listed) return ports;
  for (const ListedPort& p : *listed) {
    if (p.bridge && p.port) ports.push_back(*p.port);
  }
  return ports;
}

std::optional<std::vector<ListedPort>> ListPorts() {
  const auto key = platform::ReadSerialDeviceMap();
  if (!key) return std::nullopt;
  PortList list;
  std::string preferred;
  // The preferred entry that RefreshPortList fills is not used.
  RefreshPortList(list, preferred, key);
  std::vector<ListedPort> out;
  for (const std::string& entry : list.Entries()) {
    ListedPort listed;
    listed.entry = entry;
    listed.bridge = EndsWith(entry, kBridgeSuffix);
    const std::int32_t index = PortIndexFromEntry(entry);
    // Adding one undoes PortFromComNumber's index = number − 1. The port can still be nullopt when
    // the map has no device for that number.
    if (index >= 0) listed.port = PortFromComNumber(index + 1);
    out.push_back(std::move(listed));
  }
  return out;
}

}  // namespace flash
