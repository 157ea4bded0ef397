// Writes the glyph-key tables, scanned from ICU, as C++ initialisers for character_key.cpp.
//
//     generate_character_key_tables <output file>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/character_key.h"

namespace {

// Escapes each byte, printable ASCII included: a hex escape in a C++ literal runs on while hex
// digits follow, so a plain letter A after \xCC would be swallowed into it. The bytes 41 CC come
// out as \x41\xCC. Reading them as unsigned char keeps values from 0x80 up from being
// sign-extended into eight digits.
std::string escaped(const std::string& bytes) {
  std::string out;
  for (const unsigned char byte : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_character_key_tables <output file>\n");
    return 2;
  }
  const kadrill::CharacterKey::Tables tables = kadrill::CharacterKey::scanTables();
  std::string text = "// Written by generate_character_key_tables from this machine's ICU; not edited by hand.\n";
  text += "constexpr GeneratedAlias generatedAliases[] = {\n";
  char line[64];
  for (const auto& [scalar, aliases] : tables.canonicalAliases) {
    for (const char32_t alias : aliases) {
      // At most 30 characters even with two eight-digit values, so the 64-byte buffer holds it.
      std::snprintf(line, sizeof line, "    {0x%X, 0x%X},\n", static_cast<unsigned>(scalar), static_cast<unsigned>(alias));
      text += line;
    }
  }
  text += "};\n";
  // Sorted, so that the file is the same from one build to the next.
  std::vector<std::pair<std::string, char32_t>> composites(tables.compositeScalars.begin(), tables.compositeScalars.end());
  std::sort(composites.begin(), composites.end());
  text += "constexpr GeneratedComposite generatedComposites[] = {\n";
  for (const auto& [nfc, scalar] : composites) {
    // Only the bounded tail goes through the fixed buffer; the key, whose length varies, is joined
    // as a string.
    std::snprintf(line, sizeof line, "0x%X},\n", static_cast<unsigned>(scalar));
    text += "    {\"" + escaped(nfc) + "\", " + line;
  }
  text += "};\n";

  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The close comes first in the condition so that it also happens after a short write, and
  // because buffered bytes may fail to reach the disk only then.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
