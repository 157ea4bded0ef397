// Real consumers read the naming and OS/2 tables of complete static fonts: the OpenType
// sanitiser accepts every example font and the starter font without a word about them, fontTools
// decompiles them, and fontconfig names family, style, weight and spacing from them as a desktop
// font menu will.
//
// Needs ots-sanitize (opentype-sanitizer), fc-query (fontconfig) and fontTools for
// /usr/bin/python3 (python3-fonttools).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/temp_font.h"
#include "../tool/process_runner.h"
#include "fontfile/true_type_builder.h"
#include "model/example_alphabets.h"
#include "model/starter_alphabet.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

using test_support::TempFont;

TrueTypeBuilder staticBuild(PixelFontDocument doc, std::string family, double weight, bool italic) {
  TrueTypeBuilder builder = test::builderFor(std::move(doc));
  builder.familyName = std::move(family);
  builder.weight = weight;
  builder.italic = italic;
  return builder;
}

// What fontconfig makes of a font file: its first family and style, weight, spacing (absent for
// a proportional font) and PostScript name.
struct FontconfigView {
  std::string family, style, weight, spacing, postscript;
};

FontconfigView fontconfigView(const fs::path& file) {
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess(
      {"/usr/bin/fc-query", "-f", "%{family[0]}|%{style[0]}|%{weight}|%{spacing}|%{postscriptname}\n", file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> parts;
  std::string part;
  for (char c : result.out) {
    if (c == '|' || c == '\n') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (parts.size() < 5) {
    ADD_FAILURE() << "fc-query said: " << result.out;
    return {};
  }
  return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

// fontconfig's weight for an OS/2 weight class.
std::string fontconfigWeight(int weightClass) {
  const std::map<int, std::string> weights = {{100, "0"},   {200, "40"},  {300, "50"},  {400, "80"}, {500, "100"},
                                              {600, "180"}, {700, "200"}, {800, "205"}, {900, "210"}};
  return weights.at(weightClass);
}

// The sanitiser accepts the file; anything it says about the naming or OS/2 tables is a fault.
void expectSanitised(const fs::path& file) {
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess({"/usr/bin/ots-sanitize", file.string()});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const std::string said = result.out + result.err;
  EXPECT_EQ(said.find("name"), std::string::npos) << said;
  EXPECT_EQ(said.find("OS/2"), std::string::npos) << said;
  EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
}

// Decompiles name and OS/2 and prints what a reader of the tables sees.
const char* const os2ReportScript = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], checkChecksums=2)
font.ensureDecompiled()
os2 = font['OS/2']
print('os2', os2.version, os2.usWeightClass, hex(os2.fsSelection), font['head'].macStyle)
print('ps', font['name'].getDebugName(6))
print('full', font['name'].getDebugName(4))
print('end')
)";

TEST(NamingAndOS2Consumers, EveryExampleFontAndTheStarterFontPass) {
  std::vector<PixelFontDocument> documents = ExampleAlphabets::fonts();
  documents.push_back(FontAutomation::starterFont("Starter"));
  ASSERT_EQ(documents.size(), 13u);
  for (const PixelFontDocument& doc : documents) {
    SCOPED_TRACE(doc.name);
    const TrueTypeBuilder builder = staticBuild(doc, doc.name, 400, false);
    const TempFont file(builder.build(FontFormat::ttf));
    expectSanitised(file.path());

    const kadrill::testing::ProcessResult tools =
        kadrill::testing::runProcess({"/usr/bin/python3", "-c", os2ReportScript, file.path().string()});
    ASSERT_EQ(tools.status, 0) << tools.err;
    EXPECT_NE(tools.out.find("os2 4 400 0x40 0\n"), std::string::npos) << tools.out;
    EXPECT_NE(tools.out.find("ps " + builder.postScriptName() + "\n"), std::string::npos) << tools.out;
    EXPECT_NE(tools.out.find("full " + doc.name + "\n"), std::string::npos) << tools.out;

    const FontconfigView view = fontconfigView(file.path());
    EXPECT_EQ(view.family, doc.name);
    EXPECT_EQ(view.style, "Regular");
    EXPECT_EQ(view.weight, fontconfigWeight(400));

    // The bold italic cut of the same font, its glyphs slanted.
    const TempFont boldItalic(staticBuild(doc, doc.name, 700, true).build(FontFormat::ttf));
    expectSanitised(boldItalic.path());
    const FontconfigView boldView = fontconfigView(boldItalic.path());
    EXPECT_EQ(boldView.family, doc.name);
    EXPECT_EQ(boldView.style, "Bold Italic");
    EXPECT_EQ(boldView.weight, fontconfigWeight(700));
  }
}

TEST(NamingAndOS2Consumers, StylesReachFontconfig) {
  struct Case {
    std::string family;
    double weight;
    bool italic;
    std::string style;       // the style fontconfig shows
    std::string postscript;  // name ID 6
  };
  const Case cases[] = {
      {"Café Noir", 700, true, "Bold Italic", "CafeNoir-BoldItalic"},
      {"Café Noir", 700, false, "Bold", "CafeNoir-Bold"},
      {"Café Noir", 400, true, "Italic", "CafeNoir-Italic"},
      {"Pix", 300, true, "Light Italic", "Pix-LightItalic"},
      {"Pix", 900, false, "Black", "Pix-Black"},
      {"Straße", 100, false, "Thin", "Strasse-Thin"},
      {"Кадрилл", 400, false, "Regular", "Kadrill-Regular"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family + " " + c.style);
    const TrueTypeBuilder builder = staticBuild(FontAutomation::starterFont("Doc"), c.family, c.weight, c.italic);
    EXPECT_EQ(builder.postScriptName(), c.postscript);
    const TempFont file(builder.build(FontFormat::ttf));
    expectSanitised(file.path());
    const FontconfigView view = fontconfigView(file.path());
    EXPECT_EQ(view.family, c.family);
    EXPECT_EQ(view.style, c.style);
    EXPECT_EQ(view.weight, fontconfigWeight(static_cast<int>(c.weight)));
    EXPECT_EQ(view.postscript, c.postscript);
  }
}

// fontTools decodes the Macintosh records with its own Mac Roman table: every character of the
// set, written by ours, reads back as the text of the Windows record.
const char* const macRomanScript = R"(
import sys
from fontTools.ttLib import TTFont
name = TTFont(sys.argv[1])['name']
mac = name.getName(9, 1, 0, 0)
windows = name.getName(9, 3, 1, 0x409)
print('mac', len(mac.string), 'same' if mac.toUnicode() == windows.toUnicode() else 'differs')
)";

TEST(NamingAndOS2Consumers, MacRomanRecordsReadBackInFontTools) {
  std::string every;
  for (char c = ' '; c < 0x7F; ++c) every.push_back(c);
  every +=
      "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø¿¡¬√ƒ≈∆«»…\u00A0"
      "ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
  PixelFontDocument doc = FontAutomation::starterFont("Doc");
  doc.designer = every;
  const TempFont file(staticBuild(doc, "Pix", 400, false).build(FontFormat::ttf));
  const kadrill::testing::ProcessResult result =
      kadrill::testing::runProcess({"/usr/bin/python3", "-c", macRomanScript, file.path().string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "mac 223 same\n");
}

TEST(NamingAndOS2Consumers, MonospacedFontsAreMonospacedToFontconfig) {
  PixelFontDocument mono = FontAutomation::starterFont("Mono");
  mono.monospaced = true;
  PixelFontDocument tilted = mono;
  tilted.rampRowShifts(0.5);

  struct Case {
    std::string name;
    PixelFontDocument doc;
    bool italic;
  };
  const Case cases[] = {{"upright", mono, false}, {"italic", mono, true}, {"row tilt", tilted, false}, {"row tilt italic", tilted, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFont file(staticBuild(c.doc, "Mono", 400, c.italic).build(FontFormat::ttf));
    expectSanitised(file.path());
    EXPECT_EQ(fontconfigView(file.path()).spacing, "100");
  }
  // A proportional font is not.
  const TempFont proportional(staticBuild(FontAutomation::starterFont("Prop"), "Prop", 400, false).build(FontFormat::ttf));
  EXPECT_NE(fontconfigView(proportional.path()).spacing, "100");
}

}  // namespace
