#pragma once
// Words for people in French and English, one mechanism for all that speaks: the wizard's texts
// (wizard/Texts.h), orb42-flash's (cli/Words.h) and the firmware check's (HexValidate.h). A
// meaning is one TextPair, French first, so that neither language can be left behind; the
// language in force picks one of the two; values go into a text's "{N}" places by FillText (the
// wizard's own texts are printf formats, filled by wizard::FormatText). It stands here, below
// the wizard and orb42-flash, because the firmware check words its faults with it and both of
// them show those words.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The language a text is shown in, in the order of the wizard's language list.
using LanguageIndex = std::int32_t;
inline constexpr LanguageIndex kFrench = 0;
inline constexpr LanguageIndex kEnglish = 1;

// One meaning in both languages.
struct TextPair {
  const char* fr;
  const char* en;
  constexpr const char* Get(LanguageIndex l) const { return l == kEnglish ? en : fr; }
};

// The text with each "{N}" (N one digit) replaced by values[N]; a place without its value stays
// as it is written.
std::string FillText(std::string_view text, std::span<const std::string> values);
