#pragma once
// orb42-flash's commands and options, each stated once with its words in both languages: the
// reader of the command line (Options.cpp) checks and applies them from this table, the help
// (Help.cpp) is written from it, defaults included, and so are the Bash completion and the
// manual page's list of options (OptionDocuments.cpp, at build time). A new option is one entry
// here, and a field of the job for it to set.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/Job.h"
#include "cli/Words.h"

namespace flash {

// The longest --wait, in seconds.
inline constexpr unsigned kMaxWaitSeconds = 3600;

// The commands an option may stand with, as bits.
enum CommandBit : unsigned {
  kOnList = 1u << 0,
  kOnInfo = 1u << 1,
  kOnUpdate = 1u << 2,
  kOnCheck = 1u << 3,
  kOnAny = kOnList | kOnInfo | kOnUpdate | kOnCheck,
};
unsigned BitOf(Command command);

struct CommandSpec {
  Command command;
  const char* name;  // "update"
  Words summary;     // one line, for the program's help
  Words positional;  // "PORT..." / "FILE.hex"; empty: none
  Words positionalHelp;
};

// What a value must be: the option's refusal says what it takes and what to give.
struct ValueRule {
  Words takes;  // "a speed of the loader"
  std::string (*give)();
  bool (*accepts)(const std::string& value);
  // What Tab offers for the value (the Bash completion): these words, each one accepted; or,
  // when words is nullptr and files is not, file names (those ending with "." and files, when it
  // is not empty); or nothing.
  std::vector<std::string> (*words)();
  const char* files;
};

// What an option does for the reader of the command line. Most options only put something into
// the job (apply); the reader acts on the others itself, whatever their names.
enum class OptionRole {
  kJob,       // what apply puts into the job, nothing more
  kHelp,      // asks for the help (of the command given with it)
  kVersion,   // asks for the version; the help of a command does not show it
  kLanguage,  // the run's language, known before any word is said; the last valid one counts
  kJson,      // JSON output, known before the line is checked: a refused line is a JSON error too
  kAllPorts,  // stands instead of the PORT arguments
};

struct OptionSpec {
  const char* name;       // "--speed"
  const char* shortName;  // "-v"; nullptr when it has none
  OptionRole role;        // what it does
  unsigned commands;      // where it may stand (CommandBit); 0: anywhere, also before a command
  Words placeholder;      // its value's name in the help, {nullptr, nullptr} for a flag
  const ValueRule* rule;  // nullptr for a flag
  Words help;             // {0}: the default, {1}: the loader's speeds, {2}: the longest --wait,
                          // {3}: the loader's call speed
  // Its paragraph in the manual page: English, in scdoc's marks, with the help's {0} to {3};
  // nullptr: the help's English.
  const char* page;
  // The default as the help shows it; nullptr when it has none.
  std::string (*defaultText)();
  // Puts the option into the job: value is the checked value, "" for a flag.
  void (*apply)(Job& job, const std::string& value);
};

// A table of options, as the reader of the command line, the help, the completion and the
// manual page take it: kOptions, or in a test the same with an entry more.
using OptionTable = std::span<const OptionSpec>;

extern const CommandSpec kCommandSpecs[4];
extern const OptionTable kOptions;

const CommandSpec* FindCommand(const std::string& name);
// By its long name (with or without "=value" after it) or its short one.
const OptionSpec* FindOption(const std::string& name, OptionTable options = kOptions);
// Whether the help of the command, or the program's (nullopt), shows the option, and Tab offers
// it there: where it may stand, but the version only before a command.
bool ShownWith(const OptionSpec& option, std::optional<Command> command);
// The option's text (its help, or its page's paragraph) in the run's language, with the facts
// it names put in: its default, the loader's speeds, the longest --wait, the call speed.
std::string OptionText(const OptionSpec& option, const Words& text);

// The options that exclude each other on one command line: --all and PORT, --loop and --wait.
struct Exclusion {
  const char* first;
  const char* second;  // an option's name, or "PORT" for the positional ports
};
extern const Exclusion kExclusions[2];

// "4800, 9600, ... or 256000" in the run's language.
std::string LoaderSpeedList();
// The words of a value refused by its rule: "'1e5' is not a speed of the loader; give ...".
std::string RefusalOf(const ValueRule& rule, const std::string& value);
// Plain decimal digits only: no sign, no exponent, no fraction, no 0x, nothing around them.
std::optional<unsigned long> Decimal(const std::string& text);

}  // namespace flash
