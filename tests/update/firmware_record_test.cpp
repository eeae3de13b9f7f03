/*
 * Tests the record decoding and indexing of a firmware image, where each record sits in a
 * fixed-size text slot in Intel HEX form. The tests build record texts with valid checksums and
 * pass them to DecodeRecord. They then check the byte and word counts, the word address, the
 * address class and the decoded data. FillRecordTable is checked for pointing into the slots
 * themselves, stopping at an empty slot or at the table's capacity, and nulling the rest.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "update/FirmwareRecord.h"

namespace {

// A data record with a correct checksum.
std::string DataRecord(unsigned byteAddress, std::vector<unsigned> bytes, unsigned type = 0) {
  // The checksum is the two's complement of the low byte of count, address high, address low, type
  // and data. For 0x0060 with {0x12, 0x00}, the sum is 2 + 0x00 + 0x60 + 0 + 0x12 = 0x74, which
  // gives a check of 0x8C.
  unsigned sum = bytes.size() + (byteAddress >> 8) + (byteAddress & 0xFF) + type;
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(bytes.size()),
                byteAddress, type);
  std::string text = head;
  for (unsigned b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
    sum += b;
  }
  char check[3];
  // The outer % 256 turns a sum that is a multiple of 256 into "00" rather than 256, which would
  // not fit in two digits.
  std::snprintf(check, sizeof check, "%02X", (256 - sum % 256) % 256);
  return text + check;
}

FirmwareRecord Slot(const std::string& text) {
  // Value-initialized, so every byte after the copied text stays zero.
  FirmwareRecord slot{};
  text.copy(slot.text, kFirmwareRecordMaxChars);
  return slot;
}

}  // namespace

TEST(DecodeRecord, EndRecordIsTypeOneWithoutData) {
  const DecodedRecord r = DecodeRecord(":00000001FF");
  EXPECT_EQ(r.byteCount, 0u);
  EXPECT_EQ(r.wordCount, 0u);
  EXPECT_EQ(r.wordAddress, 0u);
  EXPECT_EQ(r.recordType, 1u);
}

// The word address is the byte address halved. For example, 0x4200 / 2 = 8448, the first EEPROM
// word.
TEST(DecodeRecord, ByteAddressGivesWordAddressAndClass) {
  struct Case {
    unsigned byteAddress;
    std::uint32_t word;
    AddressClass cls;
  } cases[] = {
      {0x005E, 47, AddressClass::Skipped},         {0x0060, 48, AddressClass::ProgramMemory},
      {0x3FFE, 8191, AddressClass::ProgramMemory}, {0x4000, 8192, AddressClass::Skipped},
      {0x41FE, 8447, AddressClass::Skipped},       {0x4200, 8448, AddressClass::Eeprom},
      {0x4202, 8449, AddressClass::Eeprom}};
  for (const Case& c : cases) {
    const std::string text = DataRecord(c.byteAddress, {0x12, 0x00});
    const DecodedRecord r = DecodeRecord(text.c_str());
    EXPECT_EQ(r.wordAddress, c.word) << std::hex << c.byteAddress;
    EXPECT_EQ(r.Class(), c.cls) << std::hex << c.byteAddress;
  }
  // Every EEPROM byte takes a whole word of the image.
  EXPECT_EQ(EepromCellOf(8448), 0u);
  // A cell is the word address minus 8448.
  EXPECT_EQ(EepromCellOf(8449), 1u);
}

TEST(DecodeRecord, WordsAreLowByteFirstAndAnOddLastByteIsIgnored) {
  // The bytes 8A 11 form the first word, 0x118A.
  const DecodedRecord row0 = DecodeRecord(":100060008A110A12BA298A110A12C1298A110A129E");
  EXPECT_EQ(row0.byteCount, 16u);
  EXPECT_EQ(row0.wordCount, 8u);
  const std::uint32_t expected[] = {0x118A, 0x120A, 0x29BA, 0x118A, 0x120A, 0x29C1, 0x118A, 0x120A};
  for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(row0.DataWord(k), expected[k]) << k;

  const DecodedRecord row126 = DecodeRecord(":043000000034003464");
  EXPECT_EQ(row126.wordCount, 2u);
  // Byte address 0x3000 halved.
  EXPECT_EQ(row126.wordAddress, 0x1800u);
  EXPECT_EQ(row126.DataWord(0), 0x3400u);
  EXPECT_EQ(row126.DataWord(1), 0x3400u);

  const std::string oddText = DataRecord(0x0060, {0x01, 0x30, 0x7F});
  const DecodedRecord odd = DecodeRecord(oddText.c_str());
  EXPECT_EQ(odd.byteCount, 3u);
  // 3 / 2 = 1, so 0x7F is dropped.
  EXPECT_EQ(odd.wordCount, 1u);
  EXPECT_EQ(odd.DataWord(0), 0x3001u);

  const std::string eepromText = DataRecord(0x4204, {0xA5, 0x00, 0x3C, 0x00});
  // Byte address 0x4204 is word 8450, in the EEPROM range. Each cell byte is the low byte of its
  // word.
  const DecodedRecord eeprom = DecodeRecord(eepromText.c_str());
  EXPECT_EQ(eeprom.EepromByte(0), 0xA5u);
  EXPECT_EQ(eeprom.EepromByte(1), 0x3Cu);
}

TEST(DecodeRecord, ByteCountLongerThanTheTextReadsZerosNotTheNextSlot) {
  // A 0xFF byte count on a header and checksum: the checksum digits are read as the low byte
  // of word 0, as the trusted decoding does, but words past the text decode as 0 and nothing
  // beyond the record's own slot is read (the sanitizer build catches a read past the slot).
  auto slot = std::make_unique<FirmwareRecord>(Slot(":FF006000A1"));
  const DecodedRecord r = DecodeRecord(slot->text);
  // 0xFF is 255 bytes, and 255 / 2 = 127 words, so 126 is the last index.
  EXPECT_EQ(r.wordCount, 127u);
  EXPECT_EQ(r.DataWord(0), 0xA1u);
  EXPECT_EQ(r.DataWord(1), 0u);
  EXPECT_EQ(r.DataWord(126), 0u);
}

TEST(FillRecordTable, IndexesRecordsInPlaceUpToTheEmptySlot) {
  std::vector<FirmwareRecord> image = {Slot(":020060000034"), Slot(":00000001FF"), Slot(""),
                                       Slot(":020070000034")};
  RecordTable table;
  // The table is pre-filled, so the nulls checked below must come from FillRecordTable clearing
  // every entry past the count.
  table.fill(image[3].text);
  EXPECT_EQ(FillRecordTable(image.data(), table), 2u);
  EXPECT_EQ(table[0], image[0].text);
  EXPECT_EQ(table[1], image[1].text);
  EXPECT_EQ(table[2], nullptr);
  EXPECT_EQ(table[kRecordTableCapacity - 1], nullptr);
}

TEST(FillRecordTable, StopsAtTheTableCapacityOnAnOversizedImage) {
  // There are 100 more records than the table holds, and the empty slot only comes after them.
  std::vector<FirmwareRecord> image(kRecordTableCapacity + 100, Slot(":020060000034"));
  image.push_back(Slot(""));
  RecordTable table{};
  EXPECT_EQ(FillRecordTable(image.data(), table), kRecordTableCapacity);
  EXPECT_EQ(table[kRecordTableCapacity - 1], image[kRecordTableCapacity - 1].text);
}
