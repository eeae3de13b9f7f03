// The completion and the manual page's lists, written from the tables into their templates.
#include "cli/OptionDocuments.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/Figures.h"
#include "cli/TextColumns.h"

namespace flash {

namespace {

using Lines = std::vector<std::string>;
// The lines a marker stands for, made for the column it stands at.
using Maker = std::function<Lines(std::size_t column)>;

// The program's words are English while a document is written.
class InEnglish {
 public:
  InEnglish() : wasFrench_(French()) { SetLanguage(Language::English); }
  ~InEnglish() { SetLanguage(wasFrench_ ? Language::French : Language::English); }
  InEnglish(const InEnglish&) = delete;
  InEnglish& operator=(const InEnglish&) = delete;

 private:
  bool wasFrench_;
};

// The marker that starts at or after `from` in line: "@NAME@", NAME in capitals and _.
std::size_t FindMarker(const std::string& line, std::size_t from, std::string& marker) {
  for (std::size_t at = line.find('@', from); at != std::string::npos;
       at = line.find('@', at + 1)) {
    const std::size_t end = line.find('@', at + 1);
    if (end == std::string::npos) break;
    const std::string name = line.substr(at + 1, end - at - 1);
    if (!name.empty() &&
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == std::string::npos) {
      marker = line.substr(at, end - at + 1);
      return at;
    }
  }
  return std::string::npos;
}

// The template with each marker replaced by what its maker makes.
std::string Filled(const std::string& text, const std::map<std::string, Maker>& makers) {
  std::map<std::string, bool> used;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::string marker;
    for (std::size_t at = FindMarker(line, 0, marker); at != std::string::npos;
         at = FindMarker(line, at, marker)) {
      const auto maker = makers.find(marker);
      if (maker == makers.end()) throw std::runtime_error("unknown marker " + marker);
      used[marker] = true;
      const Lines lines = maker->second(at);
      if (line.find_first_not_of(' ') == at && at + marker.size() == line.size()) {
        // Alone on its line: a list, each line at the marker's indent.
        std::string list;
        for (std::size_t i = 0; i < lines.size(); ++i)
          list += (i == 0 ? "" : "\n") + (lines[i].empty() ? "" : std::string(at, ' ') + lines[i]);
        line = list;
        break;
      }
      if (lines.size() != 1)
        throw std::runtime_error(marker + " makes a list: put it alone on its line");
      line.replace(at, marker.size(), lines[0]);
      at += lines[0].size();
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  for (const auto& [marker, maker] : makers)
    if (!used.count(marker)) throw std::runtime_error("the template has no " + marker);
  return out;
}

std::string Joined(const std::vector<std::string>& words, const std::string& between) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : between) + w;
  return out;
}

// Words broken at spaces into lines of at most `width` columns.
Lines Broken(const std::vector<std::string>& words, std::size_t width) {
  Lines lines;
  for (const std::string& word : words) {
    if (!lines.empty() && Columns(lines.back()) + 1 + Columns(word) <= width) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const CommandSpec& c : kCommandSpecs) names.push_back(c.name);
  return names;
}

// --- The completion ---

// A word for the shell, in single quotes.
std::string ShellWord(const std::string& word) {
  std::string out;
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out;
}

// case $prev in ...: what Tab offers for the value of each option that takes one.
Lines ValueBranches(OptionTable options) {
  Lines lines;
  for (const OptionSpec& o : options) {
    if (!o.rule) continue;
    lines.push_back((o.shortName ? std::string(o.shortName) + " | " : "") + o.name + ")");
    if (o.rule->words) {
      std::vector<std::string> words;
      for (const std::string& w : o.rule->words()) words.push_back(ShellWord(w));
      lines.push_back("  mapfile -t COMPREPLY < <(compgen -W '" + Joined(words, " ") +
                      "' -- \"$cur\")");
    } else if (o.rule->files) {
      lines.push_back(std::string("  _orb42_flash_files") +
                      (*o.rule->files ? std::string(" ") + o.rule->files : ""));
    }
    lines.push_back("  return ;;");
  }
  return lines;
}

// case $command in ...: the long names of the options that the help of each command shows,
// broken within the quotes to stay within 100 columns.
Lines OptionBranches(OptionTable options, std::size_t column) {
  std::vector<std::pair<std::string, std::optional<Command>>> branches = {{"''", std::nullopt}};
  for (const CommandSpec& c : kCommandSpecs) branches.emplace_back(c.name, c.command);
  Lines lines;
  for (const auto& [label, command] : branches) {
    std::vector<std::string> names;
    for (const OptionSpec& o : options)
      if (ShownWith(o, command)) names.push_back(ShellWord(o.name));
    const std::string lead = label + ") options='";
    Lines broken = Broken(names, 100 - column - lead.size() - 4);
    for (std::size_t i = 0; i < broken.size(); ++i)
      lines.push_back((i == 0 ? lead : std::string(lead.size(), ' ')) + broken[i] +
                      (i + 1 == broken.size() ? "' ;;" : ""));
  }
  return lines;
}

// --- The manual page ---

constexpr std::size_t kPageWidth = 90;  // of a paragraph's lines, after their tab

// A text that holds no marks of scdoc's, as it reads: capital first, a full stop at the end.
std::string PlainSentence(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '*' || c == '_') out += '\\';
    out += c;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  if (!out.empty() && out.back() != '.') out += '.';
  return out;
}

// A paragraph of the list: its first line as it is, then the text indented by a tab.
Lines Item(const std::string& first, const std::string& text) {
  Lines lines = {first};
  for (const std::string& line : Broken(WordsOf(text), kPageWidth)) lines.push_back("\t" + line);
  return lines;
}

Lines OptionItem(const OptionSpec& o) {
  std::string names = o.shortName ? "*" + std::string(o.shortName) + "*, " : "";
  names += "*" + std::string(o.name) + "*";
  if (o.rule) names += " _" + Say(o.placeholder) + "_";
  std::string where;
  if (o.commands != 0 && o.commands != kOnAny) {
    std::vector<std::string> commands;
    for (const CommandSpec& c : kCommandSpecs)
      if (o.commands & BitOf(c.command)) commands.push_back(c.name);
    where = "(" + Joined(commands, ", ") + ") ";
  }
  const std::string text =
      o.page ? OptionText(o, {o.page, o.page}) : PlainSentence(OptionText(o, o.help));
  return Item(names, where + text);
}

Lines OptionItems(OptionTable options) {
  Lines lines;
  for (bool anywhere : {false, true}) {
    for (const OptionSpec& o : options) {
      if ((o.commands == 0) != anywhere) continue;
      if (!lines.empty()) lines.push_back("");
      for (const std::string& line : OptionItem(o)) lines.push_back(line);
    }
  }
  return lines;
}

Lines ExitStatusItems() {
  Lines lines;
  for (const ExitStatusSpec& s : kExitStatusSpecs) {
    if (!lines.empty()) lines.push_back("");
    const std::string text =
        s.page ? Say({s.page, s.page}, {NewVersion()}) : PlainSentence(Say(s.help, {NewVersion()}));
    for (const std::string& line : Item("*" + std::to_string(s.code) + "*", text))
      lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::string CompletionScript(const std::string& templateText, OptionTable options) {
  const InEnglish english;
  return Filled(
      templateText,
      {{"@COMMAND_PATTERN@", [](std::size_t) { return Lines{Joined(CommandNames(), " | ")}; }},
       {"@COMMAND_WORDS@", [](std::size_t) { return Lines{Joined(CommandNames(), " ")}; }},
       {"@VALUES@", [options](std::size_t) { return ValueBranches(options); }},
       {"@OPTIONS@", [options](std::size_t column) { return OptionBranches(options, column); }}});
}

std::string ManualPage(const std::string& templateText, OptionTable options) {
  const InEnglish english;
  return Filled(templateText,
                {{"@OPTIONS@", [options](std::size_t) { return OptionItems(options); }},
                 {"@EXIT_STATUSES@", [](std::size_t) { return ExitStatusItems(); }}});
}

}  // namespace flash
