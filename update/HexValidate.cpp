/*
 * Checks a firmware HEX text line by line before it becomes the wizard's table. Each line first
 * passes CheckSyntax, is then parsed into a Record and checked by its type in CheckRecord, and
 * each data record is entered into Memories so that a second write of a word or cell can be
 * compared with the first. The first fault ends the check and becomes HexCheck::error through
 * MessageOf, while data in a skipped class only adds a warning. After the end record only blank
 * lines may follow, and the image must write at least one program word; a scan of Memories then
 * finds the first and last of them. HexMessagePlace and HexMessageLine format messages, and
 * ToSlots turns the accepted records into the slot table.
 */
#include "update/HexValidate.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

#include "platform/Utf8.h"
#include "update/AddressClass.h"

namespace {

// One record as Parse decodes it: count is the byte count, address the 16-bit byte address, and
// data holds exactly count bytes.
struct Record {
  std::uint32_t count = 0;
  std::uint32_t address = 0;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
};

// A fault of one record: what, where in the line (0: the line as a whole), with what values.
struct Fault {
  HexFault fault;
  std::vector<std::string> values = {};
  // Only CheckSyntax sets a column, for a missing colon and for a character that is no digit.
  std::size_t column = 0;
};
using Verdict = std::optional<Fault>;

// Who wrote what: the value a program word or an EEPROM cell gets, and the line that gave it.
struct Written {
  std::uint32_t value = 0;
  std::size_t line = 0;  // 0: not written
};

// One Written per program word below kProgramWordLimit and per EEPROM cell, indexed directly;
// CheckData checks the bounds before any index reaches Write.
struct Memories {
  std::vector<Written> program = std::vector<Written>(kProgramWordLimit);
  std::vector<Written> eeprom = std::vector<Written>(kEepromSize);
};

// Upper-case hexadecimal with at least four digits, e.g. 0x60 shows as "0x0060".
std::string Hex4(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

std::string Hex2(std::uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

std::string Number(std::uint64_t value) {
  return std::to_string(value);
}

// Upper case only: a lower-case digit gets -1 like any other character, which is why CheckSyntax
// tests 'a' to 'f' first, to name them.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits as one byte, e.g. "3F" gives 3 * 16 + 15 = 63. It is called only after CheckSyntax
// has found every character after the colon to be a digit and the length to cover pos + 1.
std::uint32_t ByteAt(std::string_view line, std::size_t pos) {
  return static_cast<std::uint32_t>(DigitValue(line[pos]) * 16 + DigitValue(line[pos + 1]));
}

// The character that starts at line[pos] as a message shows it: itself when it is a printable
// UTF-8 character, else its bytes as \xNN (a control character, a byte that is no UTF-8).
// length gets the bytes it takes.
std::string CharacterAt(std::string_view line, std::size_t pos, std::size_t& length) {
  char32_t code = 0;
  length = platform::Utf8Sequence(line, pos, code);
  // Printable means from 0x20 on, outside 0x7F to 0x9F (DEL and the C1 controls), and not U+FEFF,
  // which would show as nothing.
  if (length > 0 && code >= 0x20 && (code < 0x7F || code > 0x9F) && code != 0xFEFF)
    return std::string(line.substr(pos, length));
  // A length of 0 is no valid UTF-8 sequence: only the one byte at pos is escaped.
  if (length == 0) length = 1;
  std::string shown;
  for (std::size_t k = 0; k < length; ++k) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(line[pos + k])));
    shown += escaped;
  }
  return shown;
}

// The words of each fault, in the order of HexFault; "{N}" is the fault's N-th value.
struct FaultWords {
  HexFault fault;
  TextPair words;
};
// HexFaultWords indexes this table by the fault's value, so a new fault needs its row at the
// enum's place; InFaultOrder makes the build fail otherwise.
constexpr FaultWords kFaultWords[] = {
    {HexFault::NoColon,
     {"l'enregistrement ne commence pas par « : » mais par « {0} »",
      "record does not start with ':' but with '{0}'"}},
    {HexFault::RecordTooLong,
     {"enregistrement de plus de {0} caractères ({1})", "record longer than {0} characters ({1})"}},
    {HexFault::LowerCaseDigit,
     {"chiffre hexadécimal minuscule « {0} » (l'assistant ne décode que les majuscules)",
      "lower-case hexadecimal digit '{0}' (the wizard decodes upper case only)"}},
    {HexFault::NotHexDigit,
     {"le caractère « {0} » n'est pas un chiffre hexadécimal",
      "character '{0}' is not a hexadecimal digit"}},
    {HexFault::RecordTooShortOrOdd,
     {"enregistrement trop court ou d'un nombre impair de chiffres",
      "record too short or of odd digit count"}},
    {HexFault::ByteCountMismatch,
     {"le nombre d'octets {0} ne correspond pas à la longueur de l'enregistrement",
      "byte count {0} does not match the record's length"}},
    {HexFault::BadChecksum, {"somme de contrôle fausse", "bad checksum"}},
    {HexFault::RecordType,
     {"enregistrement de type {0} (seuls les types 0, 1 et 4 sont acceptés)",
      "record type {0} (only 0, 1 and 4 are accepted)"}},
    {HexFault::EndRecordWithData,
     {"enregistrement de fin avec des données", "end record with data"}},
    {HexFault::UpperAddressSize,
     {"enregistrement de type 4 sans adresse haute de 2 octets",
      "type-4 record without a 2-byte upper address"}},
    {HexFault::UpperAddressNotZero,
     {"enregistrement de type 4 avec une adresse haute non nulle (l'assistant ne l'appliquerait "
      "pas)",
      "type-4 record with a non-zero upper address (the wizard would not apply it)"}},
    {HexFault::LeavesAddressClass,
     {"l'enregistrement à {0} sort de sa classe d'adresses (mots {1} à {2})",
      "record at {0} leaves its address class (words {1} to {2})"}},
    {HexFault::OddData,
     {"nombre d'octets ou adresse impair dans des données de programme ou d'EEPROM ({0}, {1} "
      "octets)",
      "odd byte count or odd address in program or EEPROM data ({0}, {1} bytes)"}},
    {HexFault::ProgramBeyondLoader,
     {"les données de programme atteignent le mot {0} (le chargeur prend les mots {1} à {2})",
      "program data reaches word {0} (the loader takes words {1} to {2})"}},
    {HexFault::EepromBeyondEnd,
     {"les données d'EEPROM atteignent la cellule {0} (l'EEPROM en a {1})",
      "EEPROM data reaches cell {0} (the EEPROM has {1})"}},
    {HexFault::EepromOverIdentity,
     {"données d'EEPROM sur les cellules {0} à {1} (le numéro de série et la version de "
      "l'appareil)",
      "EEPROM data over cells {0} to {1} (the device's serial number and version)"}},
    {HexFault::EepromHighByte,
     {"le mot d'EEPROM à {0} a l'octet haut {1} (la cellule d'EEPROM ne prend que l'octet bas)",
      "EEPROM word at {0} has the high byte {1} (the EEPROM cell takes the low byte only)"}},
    {HexFault::ProgramWordTwice,
     {"le mot de programme {0} est écrit deux fois avec des valeurs différentes : {1} ici, {2} à "
      "la ligne {3}",
      "program word {0} is written twice with different values: {1} here, {2} on line {3}"}},
    {HexFault::EepromCellTwice,
     {"la cellule d'EEPROM {0} est écrite deux fois avec des valeurs différentes : {1} ici, {2} à "
      "la ligne {3}",
      "EEPROM cell {0} is written twice with different values: {1} here, {2} on line {3}"}},
    {HexFault::TextAfterEnd,
     {"du texte après l'enregistrement de fin", "text after the end record"}},
    {HexFault::BlankLine,
     {"ligne vide avant l'enregistrement de fin", "blank line before the end record"}},
    {HexFault::TooManyRecords, {"plus de {0} enregistrements", "more than {0} records"}},
    {HexFault::NoEndRecord,
     {"pas d'enregistrement de fin (:00000001FF)", "no end record (:00000001FF)"}},
    {HexFault::NoProgramData,
     {"aucune donnée de programme (aucun mot de {0} à {1} à écrire)",
      "no program data (no word from {0} to {1} to write)"}},
    {HexFault::SkippedLoaderWords,
     {"les données à {0} (les mots du chargeur lui-même) sont sautées par l'assistant",
      "data at {0} (the loader's own words) is skipped by the wizard"}},
    {HexFault::SkippedConfiguration,
     {"les données à {0} (des mots de configuration) sont sautées par l'assistant",
      "data at {0} (configuration words) is skipped by the wizard"}},
};

// Each row's fault must equal its index, and the count must equal the last enumerator plus one, so
// a row out of order or missing at the end fails the static_assert.
constexpr bool InFaultOrder() {
  for (std::size_t i = 0; i < std::size(kFaultWords); ++i)
    if (static_cast<std::size_t>(kFaultWords[i].fault) != i) return false;
  return std::size(kFaultWords) == static_cast<std::size_t>(HexFault::SkippedConfiguration) + 1;
}
static_assert(InFaultOrder(), "one row a fault, in the order of HexFault");

// The text is the English words with "{N}" filled from the fault's values; the values travel along
// too, for wording them in another language.
HexMessage MessageOf(std::size_t line, const Fault& fault) {
  return {line, fault.column, fault.fault, fault.values,
          FillText(HexFaultWords(fault.fault).en, fault.values)};
}

// The record's syntax: colon, digits, length, checksum. A character that has no place in a
// record is named with its column, counted in characters.
Verdict CheckSyntax(std::string_view line) {
  std::size_t length = 1;
  if (line.empty()) return Fault{HexFault::NoColon, {""}, 1};
  if (line[0] != ':') return Fault{HexFault::NoColon, {CharacterAt(line, 0, length)}, 1};
  // Length is checked before the characters, so an overlong line reports RecordTooLong for the
  // line as a whole.
  if (line.size() > kFirmwareRecordMaxChars)
    return Fault{HexFault::RecordTooLong, {Number(kFirmwareRecordMaxChars), Number(line.size())}};
  std::size_t column = 2;
  // length is reset to 1 each round and set otherwise only on the way out, so up to the first bad
  // character the column is pos + 1.
  for (std::size_t pos = 1; pos < line.size(); pos += length, ++column) {
    length = 1;
    const char c = line[pos];
    if (c >= 'a' && c <= 'f') return Fault{HexFault::LowerCaseDigit, {std::string(1, c)}, column};
    if (DigitValue(c) < 0)
      return Fault{HexFault::NotHexDigit, {CharacterAt(line, pos, length)}, column};
  }
  // The shortest record is the colon plus count, address, type and checksum: 1 + 2 + 4 + 2 + 2 =
  // 11 characters. Whole bytes after the colon make the length odd.
  if (line.size() < 11 || line.size() % 2 == 0) return Fault{HexFault::RecordTooShortOrOdd};
  // E.g. ":10..." has a count of 0x10 = 16 bytes and must be 11 + 32 = 43 characters long.
  if (line.size() != 11 + 2 * ByteAt(line, 1))
    return Fault{HexFault::ByteCountMismatch, {Number(ByteAt(line, 1))}};
  std::uint32_t sum = 0;
  // All bytes, checksum included, must sum to a multiple of 256: ":00000001FF" gives 0 + 0 + 0 + 1
  // + 0xFF = 256.
  for (std::size_t pos = 1; pos < line.size(); pos += 2) sum += ByteAt(line, pos);
  if (sum % 256 != 0) return Fault{HexFault::BadChecksum};
  return std::nullopt;
}

Record Parse(std::string_view line) {
  Record r;
  r.count = ByteAt(line, 1);
  // The address is big-endian, in characters 3 to 6.
  r.address = 256 * ByteAt(line, 3) + ByteAt(line, 5);
  r.type = ByteAt(line, 7);
  // Data start at character 9, two characters a byte; the count matched the length, so every index
  // lies in the line.
  for (std::uint32_t i = 0; i < r.count; ++i) r.data.push_back(ByteAt(line, 9 + 2 * i));
  return r;
}

// Every EEPROM byte takes a whole word of the file, and only its low byte reaches the cell: a
// high byte other than zero would be dropped without a word.
Verdict CheckEepromData(const Record& r, std::uint32_t first, std::uint32_t last) {
  const std::uint32_t firstCell = EepromCellOf(first), lastCell = EepromCellOf(last);
  if (lastCell >= kEepromSize)
    return Fault{HexFault::EepromBeyondEnd, {Number(lastCell), Number(kEepromSize)}};
  // The record's cells first to last overlap the identity cells.
  if (firstCell <= kLastIdentityCell && lastCell >= kFirstIdentityCell)
    return Fault{HexFault::EepromOverIdentity,
                 {Number(kFirstIdentityCell), Number(kLastIdentityCell)}};
  // Bytes come in pairs, low then high, so an odd index is a high byte; CheckData has already
  // refused an odd count. E.g. 0x2A, 0x00 gives the cell 0x2A.
  for (std::uint32_t k = 0; 2 * k + 1 < r.count; ++k) {
    if (r.data[2 * k + 1] != 0)
      return Fault{HexFault::EepromHighByte, {Hex4(r.address + 2 * k), Hex2(r.data[2 * k + 1])}};
  }
  return std::nullopt;
}

// One more word or cell for the image: new, the same value again, or another value, which is
// refused with both lines. count counts the distinct ones.
Verdict Write(std::vector<Written>& memory, std::uint32_t index, std::uint32_t value,
              std::size_t lineNo, std::size_t& count, HexFault twice,
              std::string (*shown)(std::uint32_t)) {
  Written& cell = memory[index];
  if (cell.line == 0) {
    cell = {value, lineNo};
    ++count;
    return std::nullopt;
  }
  // The same value again is accepted and not counted a second time.
  if (cell.value == value) return std::nullopt;
  // The values follow the words of the twice faults: index, this value, the earlier value, the
  // earlier line.
  return Fault{twice, {Number(index), shown(value), shown(cell.value), Number(cell.line)}};
}

// A data record: where its words go, as the wizard classes it by its first word.
Verdict CheckData(const Record& r, std::size_t lineNo, Memories& memories, HexCheck& out) {
  // An empty data record writes nothing and is not classed.
  if (r.count == 0) return std::nullopt;
  // Two bytes a word: address 0x0060 with 4 bytes gives first word 48 and last word (0x60 + 3) / 2
  // = 49.
  const std::uint32_t first = r.address / 2, last = (r.address + r.count - 1) / 2;
  const AddressClass cls = ClassOfWordAddress(first);
  // The wizard classes a record by its first word, so a record that crosses into another class
  // would write its tail there.
  if (ClassOfWordAddress(last) != cls)
    return Fault{HexFault::LeavesAddressClass, {Hex4(r.address), Number(first), Number(last)}};
  // Skipped data only warns; it never enters Memories, so it counts for neither programWords nor
  // the first and last program words.
  if (cls == AddressClass::Skipped) {
    const HexFault which =
        first < kFirstProgramWord ? HexFault::SkippedLoaderWords : HexFault::SkippedConfiguration;
    out.warnings.push_back(MessageOf(lineNo, {which, {Hex4(r.address)}}));
    return std::nullopt;
  }
  // An odd count or an odd address would split a word between two records.
  if (r.count % 2 != 0 || r.address % 2 != 0)
    return Fault{HexFault::OddData, {Hex4(r.address), Number(r.count)}};
  if (cls == AddressClass::ProgramMemory) {
    if (last >= kProgramWordLimit)
      return Fault{HexFault::ProgramBeyondLoader,
                   {Number(last), Number(kFirstProgramWord), Number(kProgramWordLimit - 1)}};
    for (std::uint32_t k = 0; first + k <= last; ++k) {
      // Little-endian: the bytes 0x34, 0x12 give the word 0x1234.
      const std::uint32_t value = r.data[2 * k] + 256u * r.data[2 * k + 1];
      if (auto fault = Write(memories.program, first + k, value, lineNo, out.programWords,
                             HexFault::ProgramWordTwice, Hex4))
        return fault;
    }
    return std::nullopt;
  }
  if (auto fault = CheckEepromData(r, first, last)) return fault;
  for (std::uint32_t k = 0; first + k <= last; ++k) {
    // A cell takes only the low byte; CheckEepromData has found every high byte zero.
    if (auto fault = Write(memories.eeprom, EepromCellOf(first + k), r.data[2 * k], lineNo,
                           out.eepromCells, HexFault::EepromCellTwice, Hex2))
      return fault;
  }
  return std::nullopt;
}

Verdict CheckRecord(const Record& r, std::size_t lineNo, Memories& memories, HexCheck& out) {
  switch (r.type) {
    case 0:
      return CheckData(r, lineNo, memories, out);
    case 1:
      if (r.count != 0) return Fault{HexFault::EndRecordWithData};
      return std::nullopt;
    case 4:
      if (r.count != 2) return Fault{HexFault::UpperAddressSize};
      // The upper address must be zero, since the wizard does not apply it.
      if (r.data[0] != 0 || r.data[1] != 0) return Fault{HexFault::UpperAddressNotZero};
      return std::nullopt;
    default:
      return Fault{HexFault::RecordType, {Number(r.type)}};
  }
}

// Empty, or only spaces and tabs; a line's CR is removed before this test.
bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

const TextPair& HexFaultWords(HexFault fault) {
  return kFaultWords[static_cast<std::size_t>(fault)].words;
}

HexCheck CheckHexText(std::string_view text) {
  HexCheck out;
  Memories memories;
  bool ended = false;
  std::size_t lineNo = 0;
  // The returned copy keeps the records and warnings gathered up to the fault.
  auto fail = [&out](std::size_t line, const Fault& fault) {
    out.error = MessageOf(line, fault);
    out.ok = false;
    return out;
  };
  // A byte-order mark is how some editors begin a UTF-8 file; it is no part of the first record.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A byte-order mark is removed only at the very start of the text.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line with no LF is still read, and the text then ends.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    ++lineNo;
    // CRLF line ends lose their CR, so the record and IsBlank see the same line as under LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (ended) {
      if (!IsBlank(line)) return fail(lineNo, {HexFault::TextAfterEnd});
      continue;
    }
    // A blank line before the end record is refused, also as the very first line.
    if (IsBlank(line)) return fail(lineNo, {HexFault::BlankLine});
    if (auto fault = CheckSyntax(line)) return fail(lineNo, *fault);
    const Record r = Parse(line);
    if (auto fault = CheckRecord(r, lineNo, memories, out)) return fail(lineNo, *fault);
    // The test comes before the record is stored: 2000 records, end record included, are accepted,
    // and a 2001st line fails.
    if (out.records.size() == kMaxFirmwareRecords)
      return fail(lineNo, {HexFault::TooManyRecords, {Number(kMaxFirmwareRecords)}});
    out.records.emplace_back(line);
    // The end record is stored before ended is set, so it stays in records.
    ended = r.type == 1;
  }
  // lineNo is the last line read; an empty text leaves it 0, a fault of the file as a whole.
  if (!ended) return fail(lineNo, {HexFault::NoEndRecord});
  // An image that writes no program word would still be written "successfully", version 1.5
  // and all: the device would then be refused as up to date by every later update, with
  // nothing of the new firmware in it.
  if (out.programWords == 0)
    return fail(
        0, {HexFault::NoProgramData, {Number(kFirstProgramWord), Number(kProgramWordLimit - 1)}});
  bool seen = false;
  // An ascending scan: the first entry written is the lowest word, the last the highest.
  for (std::uint32_t word = 0; word < kProgramWordLimit; ++word) {
    if (memories.program[word].line == 0) continue;
    if (!seen) out.firstProgramWord = word;
    out.lastProgramWord = word;
    seen = true;
  }
  out.ok = true;
  return out;
}

std::string HexMessagePlace(const std::string& path, const HexMessage& message) {
  if (message.line == 0) return path;
  std::string place = path + ":" + std::to_string(message.line);
  if (message.column != 0) place += ":" + std::to_string(message.column);
  return place;
}

std::string HexMessageLine(const std::string& path, const HexMessage& message, const char* kind) {
  return HexMessagePlace(path, message) + ": " + kind + ": " + message.text;
}

std::vector<FirmwareRecord> ToSlots(const std::vector<std::string>& records) {
  // One slot more than records, each value-initialised, so the last slot stays the all-zero one
  // that closes the table.
  std::vector<FirmwareRecord> slots(records.size() + 1, FirmwareRecord{});
  for (std::size_t i = 0; i < records.size(); ++i)
    records[i].copy(slots[i].text, kFirmwareRecordMaxChars);
  return slots;
}
