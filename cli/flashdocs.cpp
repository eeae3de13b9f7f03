// flashdocs: writes orb42-flash's Bash completion, or its manual page's scdoc source, from its
// template and the tables of the program (OptionDocuments.h). Run by the build on the build
// machine, as hex2table is for the firmware table.
//
// usage: flashdocs completion|manual <template> <output>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cli/OptionDocuments.h"

namespace {

bool ReadFile(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Written to a temporary file and renamed, so a failed run never leaves half a document behind.
bool WriteFile(const char* path, const std::string& text) {
  const std::string temporary = std::string(path) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!(out << text) || !out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 4 ? argv[1] : "";
  if (kind != "completion" && kind != "manual") {
    std::cerr << "usage: flashdocs completion|manual <template> <output>\n";
    return 2;
  }
  const char* templatePath = argv[2];
  std::remove(argv[3]);
  std::string text;
  if (!ReadFile(templatePath, text)) {
    std::cerr << templatePath << ": error: cannot read the template\n";
    return 1;
  }
  std::string document;
  try {
    document = kind == "completion" ? flash::CompletionScript(text) : flash::ManualPage(text);
  } catch (const std::runtime_error& e) {
    std::cerr << templatePath << ": error: " << e.what() << '\n';
    return 1;
  }
  if (!WriteFile(argv[3], document)) {
    std::cerr << argv[3] << ": error: cannot write the document\n";
    return 1;
  }
  return 0;
}
