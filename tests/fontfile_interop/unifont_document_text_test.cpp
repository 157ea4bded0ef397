// Unifont as `kadrill import` makes it (57,000 glyphs from xfonts-unifont through pcf2bdf): the
// file text and the library's compact text, written straight from the document, are the tree
// written out in each form, byte for byte, and the fast reader reads it as the tree reader does.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "fontfile/bdf_reader.h"
#include "model/document_file.h"

namespace kadrill {
namespace {

const std::string unifont = "/usr/share/fonts/X11/misc/unifont.pcf.gz";

// pcf2bdf's BDF text of the font.
std::string bdfText(const std::string& pcf) {
  std::string out;
  FILE* pipe = ::popen(("/usr/bin/pcf2bdf " + pcf).c_str(), "r");
  if (!pipe) return out;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(UnifontDocumentTextTest, ImportedUnifontIsWrittenAsTheTreeWritesItInBothFormsAndReadsBack) {
  if (!std::filesystem::exists(unifont) || !std::filesystem::exists("/usr/bin/pcf2bdf")) {
    GTEST_FAIL() << "install xfonts-unifont and pcf2bdf";
  }
  const PixelFontDocument imported = BDFReader::read(BDFReader::textOfFile(bdfText(unifont)), "unifont").document;
  ASSERT_GT(imported.glyphs.size(), 50000u);
  const std::string text = DocumentFile::encoder().encode(imported);
  EXPECT_TRUE(text == Json::write(imported.toJson(), {.pretty = true, .sortedKeys = true}));
  EXPECT_TRUE(imported.compactJsonText() == Json::write(imported.toJson()));
  const Json::Value tree = Json::parse(text);
  EXPECT_TRUE(DocumentFile::decode(text, "unifont.json") == PixelFontDocument::fromJson(Json::Reader(tree)));
}

}  // namespace
}  // namespace kadrill
