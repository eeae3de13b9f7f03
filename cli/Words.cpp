/*
 * Keeps the run's language in one variable, which French() reads and Say() uses to pick that
 * language's text from a pair before filling in its arguments.
 */
#include "cli/Words.h"

namespace flash {

namespace {

// A plain variable with English as the default, so SetLanguage must run before any thread reads
// it.
Language language = Language::English;

}  // namespace

void SetLanguage(Language chosen) {
  language = chosen;
}

bool French() {
  return language == Language::French;
}

std::string Say(const Words& words, std::initializer_list<std::string> args) {
  return Say(words, std::span<const std::string>(args.begin(), args.size()));
}

std::string Say(const Words& words, std::span<const std::string> args) {
  return FillText(words.Get(static_cast<LanguageIndex>(language)), args);
}

}  // namespace flash
