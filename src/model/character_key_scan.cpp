// The scan behind the glyph-key tables. The build runs it once to write the tables into the
// program (tables_generator); the tests run it to check them.

#include "model/character_key.h"
#include "platform/unicode.h"

namespace kadrill::CharacterKey {

void scanRange(char32_t first, char32_t last, Tables& tables) {
  // A scalar whose quick check says Yes is its own NFC form and enters neither table.
  for (const char32_t c : Unicode::nfcQuickCheckNotYes(first, last)) {
    std::string n = Unicode::nfc(Unicode::fromScalar(c));
    std::vector<char32_t> nScalars = Unicode::scalars(n);
    if (nScalars.size() == 1) {
      char32_t d = nScalars.front();
      if (d != c) tables.canonicalAliases[d].push_back(c);
    } else if (nScalars.size() >= 2) {
      // The scan ascends, so the first entry is the lowest code point.
      tables.compositeScalars.try_emplace(std::move(n), c);
    }
  }
}

Tables scanTables() {
  Tables tables;
  scanRange(0x0000, 0xFFFF, tables);
  scanRange(0x2F800, 0x2FA1F, tables);
  return tables;
}

}  // namespace kadrill::CharacterKey
