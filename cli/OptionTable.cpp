// Every command and option of orb42-flash with its words, its rule and what it does to the job.
#include "cli/OptionTable.h"

#include <cstring>

#include "link/LoaderFacts.h"

namespace flash {

namespace {

// Accepts only plain decimal text that loader::IsLoaderSpeed takes, and Tab offers one word per
// entry of loader::kSpeedSteps. Because files is nullptr, no file names are offered.
const ValueRule kSpeedRule{
    {"une vitesse du chargeur", "a speed of the loader"},
    [] {
      // {0} is the same LoaderSpeedList that fills the help's {1}, so a refusal names exactly the
      // speeds the help lists.
      return Say({"donnez {0} (bit/s)", "give one of {0} (bit/s)"}, {LoaderSpeedList()});
    },
    [](const std::string& v) {
      const auto n = Decimal(v);
      // The cast cannot overflow: Decimal takes at most nine digits, so the largest value it
      // returns, 999999999, fits in std::int32_t.
      return n && loader::IsLoaderSpeed(static_cast<std::int32_t>(*n));
    },
    [] {
      std::vector<std::string> speeds;
      for (const loader::SpeedStep& step : loader::kSpeedSteps)
        speeds.push_back(std::to_string(step.bitsPerSecond));
      return speeds;
    },
    nullptr};
// Accepts 0 to kMaxWaitSeconds inclusive: "3600" passes, "3601" is refused. Both words and files
// are nullptr, so Tab offers nothing for the value.
const ValueRule kWaitRule{
    {"un nombre de secondes", "a number of seconds"},
    [] {
      return Say({"donnez des secondes entières de 0 à {0}", "give whole seconds from 0 to {0}"},
                 {std::to_string(kMaxWaitSeconds)});
    },
    [](const std::string& v) {
      const auto n = Decimal(v);
      // Decimal already refuses any sign, so only the upper bound is checked here; "-1" and "+5"
      // never reach it.
      return n && *n <= kMaxWaitSeconds;
    },
    nullptr,
    nullptr};
// Only emptiness is checked here; whether the file exists or is valid Intel HEX is not decided by
// this rule. Because files is "hex", Tab offers file names ending with ".hex".
const ValueRule kFirmwareRule{
    {"un nom de fichier", "a file name"},
    [] {
      return Say({"donnez le chemin d'un fichier Intel HEX", "give the path of an Intel HEX file"});
    },
    [](const std::string& v) { return !v.empty(); },
    nullptr,
    "hex"};
// files is "" rather than nullptr, so Tab offers every file name instead of none.
const ValueRule kLogRule{{"un nom de fichier", "a file name"},
                         [] {
                           return Say({"donnez le chemin du fichier CSV où ajouter les lignes",
                                       "give the path of the CSV file to append to"});
                         },
                         [](const std::string& v) { return !v.empty(); },
                         nullptr,
                         ""};
// Each accepted value is exactly one character, which is why --log-separator's apply can take v[0]
// as the whole value.
const ValueRule kSeparatorRule{
    {"un séparateur des colonnes du journal", "a separator of the log's columns"},
    [] {
      return Say({"donnez , (virgule) ou ; (point-virgule)", "give , (comma) or ; (semicolon)"});
    },
    [](const std::string& v) { return v == "," || v == ";"; },
    [] {
      return std::vector<std::string>{",", ";"};
    },
    nullptr};
// The reader checks this rule twice. An invalid --lang is ignored when the run's language is
// chosen, but it is still refused as a usage error later. The language role is exempt from the
// given-twice check, so several --lang may stand and the last valid one counts.
const ValueRule kLanguageRule{{"une langue", "a language"},
                              [] {
                                return Say({"donnez fr ou en", "give fr or en"});
                              },
                              [](const std::string& v) { return v == "fr" || v == "en"; },
                              [] {
                                return std::vector<std::string>{"en", "fr"};
                              },
                              nullptr};

// Both pointers are null. This marks a flag without a placeholder, or a command without positional
// arguments.
constexpr Words kNoWords{nullptr, nullptr};

#if defined(_WIN32)
// The escaped literal prints as \\.\COM3. Each branch gives the help its platform's port forms and
// the source of its default language.
constexpr Words kPortsHelp{"les ports des appareils (COM3 ou \\\\.\\COM3)",
                           "the ports of the devices (COM3 or \\\\.\\COM3)"};
constexpr Words kLanguageHelp{
    "la langue des messages : fr ou en (par défaut celle de l'affichage de Windows)",
    "the language of the messages: fr or en (default: that of Windows' display)"};
#else
constexpr Words kPortsHelp{"les ports des appareils (COM33 ou /dev/ttyUSB0)",
                           "the ports of the devices (COM33 or /dev/ttyUSB0)"};
constexpr Words kLanguageHelp{
    "la langue des messages : fr ou en (par défaut celle de LC_ALL, LC_MESSAGES ou LANG)",
    "the language of the messages: fr or en (default: that of LC_ALL, LC_MESSAGES or LANG)"};
#endif

}  // namespace

// The order here is the order of CommandList in the reader, which joins the last name with "or":
// "list, info, update or check". list has no positional words, so it takes no argument.
const CommandSpec kCommandSpecs[4] = {
    {Command::List,
     "list",
     {"liste les ports série comme l'assistant ; ceux du pont sont marqués « : TALVIRE »",
      "list the serial ports as the wizard does; the bridge's are marked ' : TALVIRE'"},
     kNoWords,
     kNoWords},
    {Command::Info,
     "info",
     {"appelle chaque appareil et montre son identité, son type, son numéro de série et sa "
      "version, et s'il serait mis à jour ; n'écrit rien",
      "call each device and show its identity, type, serial number and version, and whether it "
      "would be updated; writes nothing"},
     {"PORT...", "PORT..."},
     kPortsHelp},
    {Command::Update,
     "update",
     {"met chaque appareil à jour en version {0}", "update each device to version {0}"},
     {"PORT...", "PORT..."},
     kPortsHelp},
    {Command::Check,
     "check",
     {"vérifie un fichier de firmware comme la compilation le vérifie, et dit ce qu'il écrirait "
      "et son SHA-256 ; aucun appareil n'est appelé",
      "check a firmware file as the build checks it, and tell what it would write and its "
      "SHA-256; no device is called"},
     {"FICHIER.hex", "FILE.hex"},
     {"le fichier Intel HEX", "the Intel HEX file"}},
};

// FindOption searches this array in order. Flags have a null rule and kNoWords as placeholder.
// --help, --version and --lang apply nothing, since the reader acts on their role instead. The
// apply functions run in command-line order, only after every check has passed and after the
// locale's log separator is set, so an explicit --log-separator overrides it.
const OptionSpec kOptionSpecs[] = {
    {"--help",
     "-h",
     OptionRole::kHelp,
     0,
     kNoWords,
     nullptr,
     {"affiche cette aide et termine", "print this help and exit"},
     "Print the help, of the command when one is given, and exit.",
     nullptr,
     [](Job&, const std::string&) {}},
    {"--version",
     "-V",
     OptionRole::kVersion,
     0,
     kNoWords,
     nullptr,
     {"affiche la version et termine", "print the version and exit"},
     nullptr,
     nullptr,
     [](Job&, const std::string&) {}},
    {"--lang",
     nullptr,
     OptionRole::kLanguage,
     0,
     {"LANGUE", "LANG"},
     &kLanguageRule,
     kLanguageHelp,
     "*fr* or *en*, over the locale.",
     nullptr,
     [](Job&, const std::string&) {}},
    {"--all",
     nullptr,
     OptionRole::kAllPorts,
     kOnInfo | kOnUpdate,
     kNoWords,
     nullptr,
     {"tous les ports derrière le pont de l'appareil (« : TALVIRE »)",
      "every port behind the device's own bridge (' : TALVIRE')"},
     "Every port behind the device's own bridge, instead of _PORT_...; none found is status 6.",
     nullptr,
     [](Job& job, const std::string&) { job.all = true; }},
    {"--wait",
     nullptr,
     OptionRole::kJob,
     kOnInfo | kOnUpdate,
     {"SECONDES", "SECONDS"},
     &kWaitRule,
     {"combien de temps appeler un appareil pas encore allumé, en secondes entières (0 à {2}, "
      "par défaut {0}) ; 0 appelle une fois (environ 2 s avec la purge fixe de la liaison, et la "
      "libération d'un appareil qui répond)",
      "how long to call a device that is not switched on yet, in whole seconds (0 to {2}, "
      "default {0}); 0 calls once (about 2 s with the link's fixed purge, and the release of a "
      "device that answers)"},
     "How long to call a device that is not switched on yet: whole seconds from 0 to {2}, "
     "default {0}. 0 calls once.",
     [] { return std::to_string(update::kDefaultWaitSeconds); },
     [](Job& job, const std::string& v) {
       // Dereferencing is sound here because apply is reached only after Refused has accepted
       // every value through its rule. The largest accepted value, 3600, fits in unsigned.
       job.run.waitSeconds = static_cast<unsigned>(*Decimal(v));
     }},
    {"--json",
     nullptr,
     OptionRole::kJson,
     kOnAny,
     kNoWords,
     nullptr,
     {"un objet JSON par ligne pour chaque événement et chaque résultat (list : pour chaque port ; "
      "check : les chiffres du fichier, ou l'erreur)",
      "one JSON object a line for every event and result (list: for each port; check: the file's "
      "figures, or the error)"},
     "One JSON object a line for every event and result, each with its UTC time.",
     nullptr,
     [](Job& job, const std::string&) { job.json = true; }},
    {"--verbose",
     "-v",
     OptionRole::kJob,
     kOnInfo | kOnUpdate,
     kNoWords,
     nullptr,
     {"une trace de chaque commande du chargeur et de sa réponse, avec l'heure, et de chaque "
      "réparation de la ligne, sur la sortie d'erreur (avec --json : des événements trace) ; des "
      "lignes simples au lieu des lignes vivantes",
      "a trace of every loader command and answer with its time, and of every repair of the "
      "line, on stderr (with --json: trace events); plain lines instead of the live ones"},
     "A trace on stderr of every loader command with every byte both ways and its time, and of "
     "every repair of the line; with *--json*, trace events.",
     nullptr,
     [](Job& job, const std::string&) { job.verbose = true; }},
    {"--quiet",
     "-q",
     OptionRole::kJob,
     kOnInfo | kOnUpdate,
     kNoWords,
     nullptr,
     {"seulement ce qui a échoué, sur la sortie d'erreur (avec --json : sans événements de "
      "progression)",
      "only what went wrong, on stderr (with --json: no progress events)"},
     "Only what went wrong, on stderr.",
     nullptr,
     [](Job& job, const std::string&) { job.quiet = true; }},
    {"--log",
     nullptr,
     OptionRole::kJob,
     kOnInfo | kOnUpdate,
     {"FICHIER", "FILE"},
     &kLogRule,
     {"ajoute une ligne CSV par appareil : heure, port, numéro de série, versions avant et après, "
      "résultat, cause, vitesse, secondes, réparations, firmware et son SHA-256, version "
      "d'orb42-flash",
      "append one CSV line per device: time, port, serial number, versions before and after, "
      "outcome, cause, speed, seconds, repairs, firmware and its SHA-256, orb42-flash's version"},
     "Append one CSV line per device as soon as it is done: time, port, serial number, versions "
     "before and after, outcome, cause, speed, seconds, repairs, firmware and its SHA-256, "
     "orb42-flash's version. A new file gets a header line. Each line is on the disk before its "
     "device is reported, whole or not at all, and any number of runs may share one log.",
     nullptr,
     [](Job& job, const std::string& v) { job.log = v; }},
    {"--log-separator",
     nullptr,
     OptionRole::kJob,
     kOnInfo | kOnUpdate,
     {"SÉP", "SEP"},
     &kSeparatorRule,
     {"le séparateur des colonnes du journal : , ou ; (par défaut ; avec une virgule décimale "
      "dans les secondes quand votre locale écrit les décimales avec une virgule, comme un "
      "tableur français les lit ; sinon ,)",
      "the log's column separator: , or ; (default: ; with a decimal comma in the seconds when "
      "your locale writes decimals with a comma, as a French spreadsheet reads them; "
      "otherwise ,)"},
     "The log's column separator, *,* or *;*. Default: *;* with a decimal comma when the locale "
     "writes decimals with a comma, as a French spreadsheet reads them; *,* otherwise.",
     nullptr,
     [](Job& job, const std::string& v) { job.logSeparator = v[0]; }},
    {"--speed",
     nullptr,
     OptionRole::kJob,
     kOnUpdate,
     {"BIT/S", "BPS"},
     &kSpeedRule,
     {"la vitesse de la ligne pour la programmation, en bit/s : {1} (par défaut {0})",
      "line speed for the programming, in bit/s: {1} (default {0})"},
     "The line speed of the programming: {1} (default {0}). A loader that refuses it is "
     "programmed at {3}.",
     [] { return std::to_string(update::kBenchSpeed); },
     [](Job& job, const std::string& v) {
       // The value has passed kSpeedRule, so it is one of the loader's speeds and fits in
       // std::int32_t.
       job.run.session.speed = static_cast<std::int32_t>(*Decimal(v));
     }},
    {"--loop",
     nullptr,
     OptionRole::kJob,
     kOnUpdate,
     kNoWords,
     nullptr,
     {"après chaque appareil, attend le suivant sur le même port, jusqu'à Ctrl-C",
      "after each device, wait for the next one on the same port, until Ctrl-C"},
     "After each device, wait for the next one on the same port, until Ctrl-C. The device just "
     "done must go first (switched off or taken away). It excludes *--wait*.",
     nullptr,
     [](Job& job, const std::string&) {
       // Clearing waitSeconds leaves no wait whatever the job held before. kExclusions refuses
       // --wait beside --loop, so no later apply can set it again.
       job.loop = true;
       job.run.waitSeconds.reset();
     }},
    {"--firmware",
     nullptr,
     OptionRole::kJob,
     kOnUpdate,
     {"FICHIER.hex", "FILE.hex"},
     &kFirmwareRule,
     {"écrit ce fichier Intel HEX au lieu du firmware intégré (vérifié comme la compilation le "
      "vérifie)",
      "write this Intel HEX file instead of the built-in firmware (checked as the build checks "
      "it)"},
     "Write this Intel HEX file instead of the built-in firmware, after the build's own check; a "
     "file it refuses is refused with _FILE:LINE: error: ..._ before anything is sent.",
     nullptr,
     [](Job& job, const std::string& v) { job.firmware = v; }},
    {"--no-verify",
     nullptr,
     OptionRole::kJob,
     kOnUpdate,
     kNoWords,
     nullptr,
     {"ne relit ni les cellules d'EEPROM écrites par l'image (avant la version) ni la version "
      "(après) ; les mots de programme ne peuvent pas être relus",
      "do not read back the EEPROM cells the image wrote (before the version is written) nor "
      "the version (after it); program words cannot be read back"},
     "Read nothing back.",
     nullptr,
     [](Job& job, const std::string&) { job.run.session.verify = false; }},
};
// The span's size is deduced from the whole array. A test may pass another table instead of this
// one.
const OptionTable kOptions{kOptionSpecs};

// The reader matches these names against each given option's long name, and "PORT" against any
// positional argument. This check runs only after each option's own checks have passed.
const Exclusion kExclusions[2] = {{"--all", "PORT"}, {"--loop", "--wait"}};

// Maps a command to its CommandBit. The 0 after the switch is reached only by a value outside the
// four enumerators, and it matches no option restricted by bits.
unsigned BitOf(Command command) {
  switch (command) {
    case Command::List:
      return kOnList;
    case Command::Info:
      return kOnInfo;
    case Command::Update:
      return kOnUpdate;
    case Command::Check:
      return kOnCheck;
  }
  return 0;
}

// An exact, case-sensitive match on the command's name; "Update" is not found.
const CommandSpec* FindCommand(const std::string& name) {
  for (const CommandSpec& c : kCommandSpecs)
    if (name == c.name) return &c;
  return nullptr;
}

const OptionSpec* FindOption(const std::string& given, OptionTable options) {
  // Only a long form loses its "=value": "--wait=5" is looked up as "--wait". find returning npos
  // keeps the whole text.
  const std::string name = given.substr(0, given.find('='));
  for (const OptionSpec& o : options) {
    // A short name must equal the whole argument, so "-vq" or "-v=1" match nothing and are
    // reported as unknown options.
    if (name == o.name || (o.shortName && given == o.shortName)) return &o;
  }
  return nullptr;
}

// Without a command, only options with commands == 0 are shown: --help, --version and --lang. With
// a command, every option allowed there is shown except the version. For example, --speed appears
// under update alone, and --json under all four.
bool ShownWith(const OptionSpec& option, std::optional<Command> command) {
  if (!command) return option.commands == 0;
  return option.role != OptionRole::kVersion &&
         (option.commands == 0 || (option.commands & BitOf(*command)) != 0);
}

std::string OptionText(const OptionSpec& option, const Words& text) {
  // The positions are fixed for every text: {0} the default (empty when there is none), {1} the
  // speed list, {2} kMaxWaitSeconds, {3} loader::kCallSpeed. For --wait, "0 to {2}, default {0}"
  // becomes "0 to 3600, default " followed by update::kDefaultWaitSeconds.
  return Say(text, {option.defaultText ? option.defaultText() : std::string(), LoaderSpeedList(),
                    std::to_string(kMaxWaitSeconds), std::to_string(loader::kCallSpeed)});
}

std::string LoaderSpeedList() {
  std::string list;
  const std::size_t count = loader::kSpeedCount;
  // The separator placed before each speed is "" for the first, " or " for the last and ", "
  // otherwise. Three speeds A, B, C give "A, B or C"; a single speed gives just "A", because the i
  // == 0 test comes first.
  for (std::size_t i = 0; i < count; ++i)
    list += (i == 0           ? ""
             : i + 1 == count ? Say({" ou ", " or "})
                              : ", ") +
            std::to_string(loader::kSpeedSteps[i].bitsPerSecond);
  return list;
}

std::string RefusalOf(const ValueRule& rule, const std::string& value) {
  // An empty value is worded without quotes. For example, "--wait=" gives "an empty value is not a
  // number of seconds; give whole seconds from 0 to 3600". The caller passes the value already
  // through Shown.
  return value.empty()
             ? Say({"une valeur vide n'est pas {0} ; {1}", "an empty value is not {0}; {1}"},
                   {Say(rule.takes), rule.give()})
             : Say({"« {0} » n'est pas {1} ; {2}", "'{0}' is not {1}; {2}"},
                   {value, Say(rule.takes), rule.give()});
}

std::optional<unsigned long> Decimal(const std::string& text) {
  // "007" gives 7, while "", " 5", "+5", "5s" and "1e5" give nullopt. The nine-digit cap keeps
  // every value at or below 999999999, so std::stoul cannot throw out_of_range.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoul(text);
}

}  // namespace flash
