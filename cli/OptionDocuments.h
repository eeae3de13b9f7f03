#pragma once
// What is written about orb42-flash's options outside the program: the Bash completion and the
// manual page's lists of options and of exit statuses, made from the tables (OptionTable.h,
// ExitCodes.h) and a template written by hand (packaging/orb42-flash.bash.in,
// docs/man/orb42-flash.1.scd.in) when the program is built (orb42_flash_docs), so that a new
// entry reaches them, as it reaches --help, with no other edit. In English, whatever the run's
// language.
//
// A marker, @NAME@, stands inside a line for a word, or alone on its line for a list, which
// takes that line's indent. A marker the template lacks, or one it has but the document does
// not know, is a std::runtime_error.
#include <string>

#include "cli/OptionTable.h"

namespace flash {

// The completion script. Its markers:
//   @COMMAND_PATTERN@  the commands as a case pattern, "list | info | update | check"
//   @COMMAND_WORDS@    the commands as compgen's words, "list info update check"
//   @VALUES@           a branch of `case $prev` for each option that takes a value: what Tab
//                      offers for the value (words, file names, or nothing), then return
//   @OPTIONS@          a branch of `case $command` for no command and for each one, setting
//                      `options` to the long names its help shows
std::string CompletionScript(const std::string& templateText, OptionTable options = kOptions);

// The manual page's scdoc source. Its markers:
//   @OPTIONS@        each option, those of the commands first, then those that stand anywhere:
//                    its names and value, the commands it stands with, its paragraph
//   @EXIT_STATUSES@  each exit status with its paragraph
std::string ManualPage(const std::string& templateText, OptionTable options = kOptions);

}  // namespace flash
