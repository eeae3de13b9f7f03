// orb42-flash's command line in process: each option's values at both edges of what it takes and
// just past them, and what an accepted value puts into the job; what Tab offers for a value; and
// an entry added to the table, which reaches the command line, --help, the Bash completion and
// the manual page with no other edit.
#include "cli/Options.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/OptionDocuments.h"

namespace {

struct ValueCase {
  std::vector<std::string> args;  // after "orb42-flash update COM33"
  bool accepted;
  std::string (*seen)(const flash::Job&);  // what the job holds then
  std::string expected;
};

std::string Wait(const flash::Job& j) {
  return j.run.waitSeconds ? std::to_string(*j.run.waitSeconds) : "none";
}
std::string Speed(const flash::Job& j) {
  return std::to_string(j.run.session.speed);
}
std::string Separator(const flash::Job& j) {
  return std::string(1, j.logSeparator);
}
std::string Log(const flash::Job& j) {
  return j.log;
}
std::string Firmware(const flash::Job& j) {
  return j.firmware;
}

TEST(FlashOptions, EachValueIsTakenUpToItsEdgesAndRefusedJustPastThem) {
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  const ValueCase cases[] = {
      {{"--wait", "0"}, true, Wait, "0"},
      {{"--wait", "3600"}, true, Wait, "3600"},
      {{"--wait", "3601"}, false, nullptr, ""},
      {{"--wait", "-1"}, false, nullptr, ""},
      {{"--wait", ""}, false, nullptr, ""},
      {{"--wait=45"}, true, Wait, "45"},
      {{}, true, Wait, "45"},  // the default
      {{"--loop"}, true, Wait, "none"},
      {{"--speed", "4800"}, true, Speed, "4800"},
      {{"--speed", "256000"}, true, Speed, "256000"},
      {{"--speed", "2400"}, false, nullptr, ""},
      {{"--speed", "256001"}, false, nullptr, ""},
      {{"--speed", "115200"}, true, Speed, "115200"},
      {{}, true, Speed, "115200"},
      {{"--log-separator", ";"}, true, Separator, ";"},
      {{"--log-separator", ","}, true, Separator, ","},
      {{"--log-separator", ";;"}, false, nullptr, ""},
      {{"--log-separator", ""}, false, nullptr, ""},
      {{"--log", "a"}, true, Log, "a"},
      {{"--log", ""}, false, nullptr, ""},
      {{"--firmware", "f.hex"}, true, Firmware, "f.hex"},
      {{"--firmware="}, false, nullptr, ""},
      {{"--lang", "fr"}, true, Speed, "115200"},
      {{"--lang", "en"}, true, Speed, "115200"},
      {{"--lang", "de"}, false, nullptr, ""},
      {{"--lang", "FR"}, false, nullptr, ""},
  };
  for (const ValueCase& c : cases) {
    std::vector<const char*> argv = {"orb42-flash", "update", "COM33"};
    std::string line;
    for (const std::string& a : c.args) {
      argv.push_back(a.c_str());
      line += " '" + a + "'";
    }
    SCOPED_TRACE(line);
    flash::Job job;
    const flash::CommandLine read =
        flash::ReadCommandLine(static_cast<int>(argv.size()), argv.data(), job);
    EXPECT_EQ(read.ask == flash::CommandLine::Ask::Run, c.accepted) << read.error;
    if (c.accepted && c.seen) {
      EXPECT_EQ(c.seen(job), c.expected);
    }
    if (!c.accepted) {
      EXPECT_NE(read.error.find(c.args[0].substr(0, c.args[0].find('='))), std::string::npos)
          << "the refusal names the option: " << read.error;
    }
  }
}

// Every word Tab offers for a value is one the option accepts.
TEST(FlashOptions, WhatTabOffersForAValueIsAccepted) {
  for (const flash::OptionSpec& o : flash::kOptions) {
    if (!o.rule || !o.rule->words) continue;
    const std::vector<std::string> words = o.rule->words();
    EXPECT_FALSE(words.empty()) << o.name;
    for (const std::string& w : words) EXPECT_TRUE(o.rule->accepts(w)) << o.name << " " << w;
  }
}

// A new option as a developer would add it: one entry, which sets a field of its own (here the
// test's), with its words, its rule and what Tab offers for its value.
std::string pauseGiven;
const flash::ValueRule kPauseRule{
    {"un nombre de secondes", "a number of seconds"},
    [] { return std::string("give 0, 1 or 2"); },
    [](const std::string& v) { return v == "0" || v == "1" || v == "2"; },
    [] {
      return std::vector<std::string>{"0", "1", "2"};
    },
    nullptr};
const flash::OptionSpec kPause{"--pause",
                               nullptr,
                               flash::OptionRole::kJob,
                               flash::kOnUpdate,
                               {"SECONDES", "SECONDS"},
                               &kPauseRule,
                               {"attend entre deux appareils, en secondes (par défaut {0})",
                                "pause between two devices, in seconds (default {0})"},
                               nullptr,  // the manual page says the help's English
                               [] { return std::string("1"); },
                               [](flash::Job&, const std::string& v) { pauseGiven = v; }};

std::vector<flash::OptionSpec> TableWith(const flash::OptionSpec& entry) {
  std::vector<flash::OptionSpec> table(flash::kOptions.begin(), flash::kOptions.end());
  table.push_back(entry);
  return table;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What bash's own completion offers for the last of words, with the script `completion` loaded.
std::string Completed(const std::string& completion, const std::vector<std::string>& words) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orb42-options-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "orb42-flash.bash") << completion;
  std::ofstream(dir / "complete.sh") << ". \"$1\"; shift\n"
                                        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
                                        "_orb42_flash\n"
                                        "printf '%s' \"${COMPREPLY[*]}\"\n";
  std::string command = "bash --norc --noprofile '" + (dir / "complete.sh").string() + "' '" +
                        (dir / "orb42-flash.bash").string() + "'";
  for (const std::string& w : words) command += " '" + w + "'";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(FlashOptions, AnEntryMoreReachesTheCommandLineTheHelpTheCompletionAndTheManualPage) {
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  const std::vector<flash::OptionSpec> table = TableWith(kPause);

  // The command line.
  const char* argv[] = {"orb42-flash", "update", "COM33", "--pause", "2"};
  flash::Job job;
  EXPECT_EQ(flash::ReadCommandLine(5, argv, job, table).ask, flash::CommandLine::Ask::Run);
  EXPECT_EQ(pauseGiven, "2");
  EXPECT_EQ(flash::ReadCommandLine(5, argv, job).ask, flash::CommandLine::Ask::Error);
  const char* onInfo[] = {"orb42-flash", "info", "COM33", "--pause", "2"};
  EXPECT_EQ(flash::ReadCommandLine(5, onInfo, job, table).error,
            "--pause is not an option of info");

  // --help, in both languages, for update only.
  flash::SetLanguage(flash::Language::English);
  EXPECT_NE(flash::HelpText(flash::Command::Update, table)
                .find("  --pause SECONDS         pause between two devices, in seconds (default "
                      "1)\n"),
            std::string::npos)
      << flash::HelpText(flash::Command::Update, table);
  EXPECT_EQ(flash::HelpText(flash::Command::Info, table), flash::HelpText(flash::Command::Info));
  EXPECT_EQ(flash::HelpText(std::nullopt, table), flash::HelpText(std::nullopt));
  EXPECT_EQ(flash::HelpText(flash::Command::Update).find("--pause"), std::string::npos);
  flash::SetLanguage(flash::Language::French);
  EXPECT_NE(flash::HelpText(flash::Command::Update, table).find("  --pause SECONDES"),
            std::string::npos);

  // The completion: the option after update, and its values, as bash offers them.
  const std::string bash = Read(ORB42_SOURCE_DIR "/packaging/orb42-flash.bash.in");
  const std::string completion = flash::CompletionScript(bash, table);
  EXPECT_EQ(Completed(completion, {"orb42-flash", "update", "--pa"}), "--pause");
  EXPECT_EQ(Completed(completion, {"orb42-flash", "update", "--pause", ""}), "0 1 2");
  EXPECT_EQ(Completed(completion, {"orb42-flash", "info", "--pa"}), "");
  EXPECT_EQ(Completed(flash::CompletionScript(bash), {"orb42-flash", "update", "--pa"}), "");
  EXPECT_TRUE(flash::French()) << "the run's language is kept";

  // The manual page: its item among the options, its paragraph the help's English.
  const std::string page = Read(ORB42_SOURCE_DIR "/docs/man/orb42-flash.1.scd.in");
  const std::string item =
      "*--pause* _SECONDS_\n\t(update) Pause between two devices, in seconds (default 1).\n";
  const std::string withPause = flash::ManualPage(page, table);
  const std::size_t at = withPause.find(item);
  EXPECT_NE(at, std::string::npos) << withPause;
  EXPECT_LT(withPause.find("# OPTIONS"), at);
  EXPECT_GT(withPause.find("# EXIT STATUS"), at);
  EXPECT_EQ(flash::ManualPage(page).find("--pause"), std::string::npos);
}

// The reader acts on what an option does, whatever its name: another name for the help is read
// as the help.
TEST(FlashOptions, AnOptionIsReadByWhatItDoesNotByItsName) {
  flash::OptionSpec usage = flash::kOptions[0];
  ASSERT_EQ(usage.role, flash::OptionRole::kHelp);
  usage.name = "--usage";
  usage.shortName = nullptr;
  const std::vector<flash::OptionSpec> table = TableWith(usage);
  const char* argv[] = {"orb42-flash", "update", "--usage"};
  flash::Job job;
  const flash::CommandLine line = flash::ReadCommandLine(3, argv, job, table);
  EXPECT_EQ(line.ask, flash::CommandLine::Ask::Help);
  EXPECT_EQ(line.command, flash::Command::Update);
}

}  // namespace
