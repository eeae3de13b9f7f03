// The help of orb42-flash and of each command, written from the table of options in the run's
// language and wrapped at 80 columns.
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/Figures.h"
#include "cli/OptionTable.h"
#include "cli/Options.h"
#include "cli/Ports.h"
#include "link/LoaderFacts.h"

namespace flash {

namespace {

// Help lines are at most kWidth columns; option and argument texts start at kTextColumn.
constexpr std::size_t kWidth = 80;
constexpr std::size_t kTextColumn = 26;

// Columns a UTF-8 text takes: one per character (the help's texts hold no wide characters).
std::size_t Columns(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), e.g. "é" (two bytes)
  // counts as 1.
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Replaces a glued space so that Wrapped keeps both sides in one word; written back as a space
// when the word is output.
constexpr char kNoBreak = '\x01';  // a space the lines are never broken at

// French puts a space before : ; ? ! and inside « »: a line never starts with one of them, nor
// ends with «.
std::string GlueFrenchMarks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A space before :;?! or before the two bytes of "»" is glued, e.g. "Options :" stays one
    // word, so no line starts with the mark.
    const bool beforeMark = text[i] == ' ' && i + 1 < text.size() &&
                            (std::string(":;?!").find(text[i + 1]) != std::string::npos ||
                             text.compare(i + 1, 2, "»") == 0);
    // A space right after the two bytes of "«" is glued, so no line ends with the opening quote.
    const bool afterQuote = text[i] == ' ' && i >= 2 && text.compare(i - 2, 2, "«") == 0;
    out += beforeMark || afterQuote ? kNoBreak : text[i];
  }
  return out;
}

// text broken at spaces into lines of at most kWidth columns, the first one after `lead` (which
// is padded to the text column), the others indented to it.
std::string Wrapped(const std::string& lead, const std::string& raw,
                    std::size_t indent = kTextColumn) {
  const std::string text = GlueFrenchMarks(raw);
  std::string out = lead;
  std::size_t column = Columns(lead);
  // When the lead and one space do not fit before the indent, the text starts on the next line.
  // E.g. a 28-column option lead with indent 26 puts its help below it, at column 26.
  if (!lead.empty() && column + 1 > indent) {
    out += "\n";
    column = 0;
  }
  std::string word;
  bool first = true;
  auto flush = [&] {
    if (word.empty()) return;
    const std::size_t w = Columns(word);
    // Breaks only before a word that is not first on its line, so a word wider than the line is
    // written alone and overflows.
    if (!first && column + 1 + w > kWidth) {
      out += "\n";
      column = 0;
      first = true;
    }
    // Each line's first word is padded out to the indent; later words get one space.
    if (column < indent) {
      out += std::string(indent - column, ' ');
      column = indent;
    } else if (!first) {
      out += " ";
      ++column;
    }
    for (char c : word) out += c == kNoBreak ? ' ' : c;
    column += w;
    first = false;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') {
      flush();
    } else if (c == '\n') {
      flush();
      out += "\n";
      column = 0;
      first = true;
    } else {
      word += c;
    }
  }
  flush();
  // Every wrapped block ends with a line end, so blocks can be joined as they are.
  return out + "\n";
}

// The environment note differs by platform: Windows tells only the language source.
std::string Environment() {
#if defined(_WIN32)
  return Say({"Langue : celle de l'affichage de Windows (--lang l'impose).",
              "Language: that of Windows' display (--lang overrides it)."});
#else
  return Say(
      {"Environnement : ORB42_SYSFS_TTY (par défaut /sys/class/tty) est l'endroit où les "
       "ports sont trouvés, ORB42_DEV_DIR (par défaut /dev) celui où leurs nœuds sont "
       "ouverts ; LC_ALL, LC_MESSAGES ou LANG choisissent la langue (--lang l'impose).",
       "Environment: ORB42_SYSFS_TTY (default /sys/class/tty) is where the ports are "
       "found, ORB42_DEV_DIR (default /dev) where their nodes are opened; LC_ALL, "
       "LC_MESSAGES or LANG choose the language (--lang overrides them)."});
#endif
}

std::string PortLine() {
  // Indent 0: the PORT line uses the whole width.
  return Wrapped("", Say({"PORT est {0}.", "PORT is {0}."}, {PortForms()}), 0);
}

std::string OptionLead(const OptionSpec& o) {
  std::string lead = "  ";
  // Gives e.g. "  -v, --verbose" or, for an option with a rule, "  --speed N" with its
  // placeholder.
  if (o.shortName) lead += std::string(o.shortName) + ", ";
  lead += o.name;
  if (o.rule) lead += " " + Say(o.placeholder);
  return lead;
}

// The options of a command, or those that stand before any command (nullopt).
std::string Options(std::optional<Command> command, OptionTable options) {
  std::string out = Say({"Options :", "Options:"}) + "\n";
  for (const OptionSpec& o : options) {
    // ShownWith picks the options that belong to this command, or to none with nullopt.
    if (ShownWith(o, command)) out += Wrapped(OptionLead(o), OptionText(o, o.help));
  }
  return out;
}

std::string ExitStatuses() {
  std::string out = Say({"Code de sortie (plusieurs appareils : le plus élevé ; 130 et 143 "
                         "l'emportent) :",
                         "Exit status (several devices: the highest; 130 and 143 override):"}) +
                    "\n";
  for (const ExitStatusSpec& status : kExitStatusSpecs)
    out += Wrapped("  " + std::to_string(status.code), Say(status.help, {NewVersion()}), 7);
  return out;
}

std::string ProgramHelp(OptionTable options) {
  std::string out =
      Wrapped("",
              Say({"orb42-flash : met à jour en version {0} le firmware des télécommandes "
                   "ORB42TLX depuis un banc de service, plusieurs ports à la fois, avec toutes "
                   "les vérifications de l'assistant.",
                   "orb42-flash: updates the firmware of ORB42TLX remote controls to version "
                   "{0} from a service bench, several ports at once, with every check of the "
                   "wizard."},
                  {NewVersion()}),
              0) +
      "\n" +
      Say({"Utilisation : orb42-flash COMMANDE [OPTIONS]",
           "Usage: orb42-flash COMMAND [OPTIONS]"}) +
      "\n\n" + Say({"Commandes :", "Commands:"}) + "\n";
  for (const CommandSpec& c : kCommandSpecs)
    out += Wrapped("  " + std::string(c.name), Say(c.summary, {NewVersion()}), 10);
  out += "\n" + Options(std::nullopt, options) + "\n" + PortLine() + "\n" + ExitStatuses() + "\n" +
         Wrapped("", Environment(), 0);
  return out;
}

std::string CommandHelp(const CommandSpec& c, OptionTable options) {
  std::string usage = Say(
      {"Utilisation : orb42-flash {0} [OPTIONS]", "Usage: orb42-flash {0} [OPTIONS]"}, {c.name});
  // Check's argument is required and shown bare; another command's argument is optional, hence the
  // brackets.
  if (c.positional.fr)
    usage += c.command == Command::Check ? " " + Say(c.positional) : " [" + Say(c.positional) + "]";
  std::string out = Wrapped("", Say(c.summary, {NewVersion()}), 0) + "\n" + usage + "\n\n";
  if (c.positional.fr) {
    out += Say({"Arguments :", "Arguments:"}) + "\n" +
           Wrapped("  " + Say(c.positional), Say(c.positionalHelp)) + "\n";
  }
  out += Options(c.command, options) + "\n";
  // Each command ends with its own exit-status text: list and check have fixed ones, info and
  // update share the device statuses.
  switch (c.command) {
    case Command::List:
      // No device is called: no exit status of devices to tell.
      out += Wrapped("",
                     Say({"Code de sortie : 0, même quand aucun port n'est trouvé ; 2 pour une "
                          "erreur d'utilisation.",
                          "Exit status: 0, also when no port is found; 2 for bad usage."}),
                     0) +
             "\n" + Wrapped("", Environment(), 0);
      break;
    case Command::Check:
      out += Wrapped("",
                     Say({"Code de sortie : 0 quand le fichier serait accepté par --firmware et "
                          "par la compilation, 2 quand il est refusé.",
                          "Exit status: 0 when the file would be accepted by --firmware and "
                          "by the build, 2 when it is refused."}),
                     0);
      break;
    case Command::Info:
    case Command::Update:
      out += PortLine() + "\n" + ExitStatuses();
      break;
  }
  return out;
}

}  // namespace

std::string HelpText(std::optional<Command> command, OptionTable options) {
  // An unknown command or none falls back to the program's general help.
  for (const CommandSpec& c : kCommandSpecs)
    if (command && c.command == *command) return CommandHelp(c, options);
  return ProgramHelp(options);
}

std::string VersionText() {
  // Names both this program's version and the firmware version it installs.
  return Say(
      {"orb42-flash {0}, installe le firmware {1}", "orb42-flash {0}, installs firmware {1}"},
      {ProgramVersion(), NewVersion()});
}

}  // namespace flash
