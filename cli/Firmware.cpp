#include "cli/Firmware.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Messages.h"
#include "cli/Words.h"
#include "platform/Sha256.h"
#include "update/HexValidate.h"

namespace flash {

namespace {

// A firmware file is small: a file far beyond the largest table a check could accept is
// refused before it is read into memory.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

// "FILE:LINE: error: ...", "FILE:LINE:COLUMN: error: ..." for a character, "FILE: error: ..." for
// the file as a whole, in the run's language (the place stays as tools read it).
std::string Line(const std::string& path, const HexMessage& m, bool error) {
  const std::string text = HexMessageText(m);
  return error ? Say({"{0}: erreur : {1}", "{0}: error: {1}"}, {HexMessagePlace(path, m), text})
               : Say({"{0}: avertissement : {1}", "{0}: warning: {1}"},
                     {HexMessagePlace(path, m), text});
}

// A file that could not be checked at all: "FILE: error: ...".
std::string FileError(const std::string& path, const std::string& text) {
  return Say({"{0}: erreur : {1}", "{0}: error: {1}"}, {path, text});
}

}  // namespace

std::string HexMessageText(const HexMessage& m) {
  const auto value = [&m](std::size_t i) { return i < m.values.size() ? m.values[i] : ""; };
  return Say(HexFaultWords(m.fault), {value(0), value(1), value(2), value(3)});
}

LoadedFirmware LoadFirmware(const std::string& file) {
  LoadedFirmware firmware;
  const std::string path = Shown(file);  // for the messages: a name may carry anything
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    firmware.messages.push_back(FileError(path, Say({"pas un fichier de firmware (pas un fichier "
                                                     "ordinaire)",
                                                     "not a firmware file (not a regular file)"})));
    return firmware;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // errno, as the C library set it on both systems: its own text, not the system's.
    firmware.messages.push_back(
        FileError(path, Say({"impossible de lire le fichier de firmware ({0})",
                             "cannot read the firmware file ({0})"},
                            {std::strerror(errno)})));
    return firmware;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0 || size > kMaxFileBytes) {
    firmware.messages.push_back(FileError(
        path, size < 0 ? Say({"pas un fichier de firmware (sa taille ne peut pas être connue)",
                              "not a firmware file (cannot tell its size)"})
                       : Say({"pas un fichier de firmware ({0} octets)",
                              "not a firmware file ({0} bytes)"},
                             {std::to_string(size)})));
    return firmware;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const HexCheck check = CheckHexText(text.str());
  for (const HexMessage& w : check.warnings) firmware.messages.push_back(Line(path, w, false));
  if (!check.ok) {
    firmware.messages.push_back(Line(path, check.error, true));
    return firmware;
  }
  firmware.sha256 = platform::Sha256Hex(text.str());
  firmware.programWords = check.programWords;
  firmware.eepromCells = check.eepromCells;
  firmware.firstProgramWord = check.firstProgramWord;
  firmware.lastProgramWord = check.lastProgramWord;
  firmware.slots = ToSlots(check.records);
  firmware.records = check.records.size();
  firmware.ok = true;
  return firmware;
}

}  // namespace flash
