#pragma once
// Debian's bitmap fonts as `kadrill import` converts them (pcf2bdf, then the BDF reader): the
// benchmarks' large documents. Needs xfonts-base, xfonts-unifont and pcf2bdf; a font or converter
// that is missing gives nothing, and the benchmark skips with a note.

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "fontfile/bdf_reader.h"

namespace kadrill::bench {

// pcf2bdf's BDF text of an X11 font, or nothing when the font or the converter is missing.
inline std::optional<std::string> bdfText(const std::string& pcf) {
  if (!std::filesystem::exists(pcf) || !std::filesystem::exists("/usr/bin/pcf2bdf")) return std::nullopt;
  FILE* pipe = ::popen(("/usr/bin/pcf2bdf " + pcf).c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string text;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return text;
}

// The imported document of /usr/share/fonts/X11/misc/<name>.pcf.gz, made once per run.
inline const PixelFontDocument* importedFont(const std::string& name) {
  static std::map<std::string, std::optional<PixelFontDocument>> made;
  auto found = made.find(name);
  if (found == made.end()) {
    std::optional<PixelFontDocument> document;
    if (auto text = bdfText("/usr/share/fonts/X11/misc/" + name + ".pcf.gz"))
      document = BDFReader::read(BDFReader::textOfFile(*text), name).document;
    found = made.emplace(name, std::move(document)).first;
  }
  return found->second ? &*found->second : nullptr;
}

}  // namespace kadrill::bench
