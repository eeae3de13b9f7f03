/*
 * Fills each one-digit "{N}" place of a text with values[N], copying every other character, and
 * any place past the values, unchanged.
 */
#include "update/Words.h"

std::string FillText(std::string_view text, std::span<const std::string> values) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}' && text[i + 1] >= '0' &&
        text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '0');
      if (n < values.size()) {
        out += values[n];
        // Skips the digit and closing brace, so "a{1}b" with values {"x","y"} gives "ayb".
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
