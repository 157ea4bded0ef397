// Debian's X11 bitmap fonts (xfonts-base) against the BDF reader and writer. Each PCF file is
// turned into BDF with pcf2bdf, imported, held against FreeType's own
// bitmaps of the PCF, exported again, handed to bdftopcf and FreeType, and imported once more.
//
// Needs Debian's xfonts-base, pcf2bdf and xfonts-utils (bdftopcf).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "../support/debian_programs.h"
#include "../support/file_contents.h"
#include "../tool/process_runner.h"
#include "fontfile/bdf_reader.h"
#include "fontfile/bdf_writer.h"
#include "model/character_key.h"
#include "model/grid_metrics.h"
#include "platform/bitmap_font_face.h"
#include "platform/unicode.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

const fs::path fontFolder = "/usr/share/fonts/X11/misc";
const fs::path packageList = "/var/lib/dpkg/info/xfonts-base.list";
using test_support::pcf2bdf;
const std::string bdftopcf = "/usr/bin/bdftopcf";

// One ink pixel: x from the origin, y up from the baseline (0 is the row just above it).
using Pixel = std::pair<int, int>;
// A glyph's ink pixels in reading order (rows from the top, each from the left), each once, so
// that two inks are equal as vectors when they are equal as sets. A vector rather than a set:
// these tests hold every glyph of some 400 fonts, and a node per pixel made them spend most of
// their time in the allocator.
using Ink = std::vector<Pixel>;

Ink inkOf(const TextEngine::BitmapGlyph& glyph) {
  Ink ink;
  for (int row = 0; row < glyph.height; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if (glyph.ink[static_cast<std::size_t>(row * glyph.width + column)]) ink.emplace_back(glyph.left + column, glyph.top - 1 - row);
    }
  }
  return ink;
}

Ink inkOf(const PixelGrid& grid, const PixelFontDocument& document) {
  const auto baselineRow = static_cast<int>(document.gridHeight - document.descenderRows - 1);
  Ink ink;
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      if (grid.isInk(x, y)) ink.emplace_back(x, baselineRow - y);
    }
  }
  return ink;
}

// The ink moved so that its leftmost pixel stands in column 0: a proportional document keeps
// its glyphs' left side bearings in the bearing maps, not in the ink's place on the grid.
Ink leftAligned(const Ink& ink) {
  if (ink.empty()) return ink;
  int minX = ink.begin()->first;
  for (const Pixel& pixel : ink) minX = std::min(minX, pixel.first);
  // Moving every pixel alike keeps their order.
  Ink moved;
  for (const Pixel& pixel : ink) moved.emplace_back(pixel.first - minX, pixel.second);
  return moved;
}

std::string keyOf(std::uint32_t code) { return CharacterKey::normalized(Unicode::fromScalar(static_cast<char32_t>(code))); }

// The value of a property line (the word after the key) in a BDF text, or empty.
std::string propertyOf(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n" + key + " ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

// The encodings of a BDF text in the order of its glyphs.
std::vector<std::int64_t> encodingsInOrder(const std::string& text) {
  std::vector<std::int64_t> encodings;
  for (std::size_t at = text.find("\nENCODING "); at != std::string::npos; at = text.find("\nENCODING ", at + 1)) {
    encodings.push_back(std::stoll(text.substr(at + 10, text.find('\n', at + 10) - at - 10)));
  }
  return encodings;
}

struct ConvertedFont {
  std::string name;  // the PCF file's name without ".pcf.gz"
  fs::path pcf;
  fs::path bdf;
};

// The PCF files of xfonts-base, each with its size and time, one per line: what the converted
// BDF files were made from.
std::string sourcesOf(const std::vector<fs::path>& pcfs) {
  std::string sources;
  for (const fs::path& pcf : pcfs) {
    sources += pcf.string() + " " + std::to_string(fs::file_size(pcf)) + " " +
               std::to_string(fs::last_write_time(pcf).time_since_epoch().count()) + "\n";
  }
  return sources;
}

class XfontsBase : public ::testing::Test {
 protected:
  // The conversions are the suite's slowest part and the same for each of its tests, which run as
  // processes of their own, side by side: they are made once into the build tree, under a lock,
  // and made again only when the package's files change. Each test writes its own files into a
  // temporary folder.
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("kadrill-xfonts-" + std::to_string(::getpid())));
    fs::create_directories(*folder);
    fonts = new std::vector<ConvertedFont>();
    if (!fs::exists(pcf2bdf) || !fs::exists(bdftopcf) || !fs::is_directory(fontFolder)) return;
    std::vector<fs::path> pcfs;
    // Only xfonts-base's own files: other packages put fonts in the same folder (Unifont's
    // glyphs beyond U+FFFF are more than bdftopcf takes).
    std::set<std::string> packaged;
    {
      std::ifstream list(packageList);
      for (std::string line; std::getline(list, line);) packaged.insert(line);
    }
    for (const auto& entry : fs::directory_iterator(fontFolder)) {
      const std::string file = entry.path().filename().string();
      const bool fromPackage = packaged.empty() || packaged.contains(entry.path().string());
      if (file.size() > 7 && file.ends_with(".pcf.gz") && fromPackage) pcfs.push_back(entry.path());
    }
    std::sort(pcfs.begin(), pcfs.end());

    const fs::path converted = fs::path(KADRILL_BINARY_DIR) / "tests" / "xfonts-base-bdf";
    fs::create_directories(converted);
    const int lock = ::open((converted / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const std::string sources = sourcesOf(pcfs);
    const fs::path madeFrom = converted / "made-from.txt";
    if (!fs::exists(madeFrom) || test_support::fileText(madeFrom) != sources) {
      fs::remove(madeFrom);
      convert(pcfs, converted);
      std::ofstream(madeFrom, std::ios::binary) << sources;
    }
    ::close(lock);  // the files are only read from here on
    for (const fs::path& pcf : pcfs) {
      const std::string file = pcf.filename().string();
      const std::string name = file.substr(0, file.size() - 7);
      const fs::path bdf = converted / (name + ".bdf");
      if (fs::exists(bdf)) fonts->push_back(ConvertedFont{name, pcf, bdf});
    }
  }
  // Each PCF file to BDF with pcf2bdf, a few at a time (each conversion is its own process); a
  // file pcf2bdf refuses leaves no BDF file.
  static void convert(const std::vector<fs::path>& pcfs, const fs::path& into) {
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 6; ++worker) {
      workers.emplace_back([&] {
        for (std::size_t i = next++; i < pcfs.size(); i = next++) {
          const std::string file = pcfs[i].filename().string();
          const fs::path bdf = into / (file.substr(0, file.size() - 7) + ".bdf");
          const kadrill::testing::ProcessResult run = kadrill::testing::runProcess({pcf2bdf, "-o", bdf.string(), pcfs[i].string()});
          std::error_code ignored;
          if (run.status != 0) fs::remove(bdf, ignored);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*folder, ignored);
    delete folder;
    delete fonts;
  }
  void SetUp() override {
    ASSERT_TRUE(fs::exists(pcf2bdf) && fs::exists(bdftopcf)) << "install pcf2bdf and xfonts-utils";
    ASSERT_GT(fonts->size(), 100u) << "install xfonts-base: its PCF fonts did not convert";
  }

  // The import of a converted font, or the reader's sentence.
  static std::variant<BDFReader::Result, std::string> import(const ConvertedFont& font) {
    try {
      return BDFReader::read(BDFReader::textOfFile(test_support::fileText(font.bdf)), font.name);
    } catch (const BDFReader::ImportError& error) {
      return std::string(error.what());
    }
  }

  static fs::path* folder;
  static std::vector<ConvertedFont>* fonts;
};
fs::path* XfontsBase::folder = nullptr;
std::vector<ConvertedFont>* XfontsBase::fonts = nullptr;

bool isReaderSentence(const std::string& message) {
  if (message == "This is not a BDF file (no STARTFONT line)." || message == "The file contains no readable glyphs.") return true;
  return message.starts_with("The grid would be ") && message.ends_with(" cells wide \u2014 a grid holds at most 48.");
}

TEST_F(XfontsBase, EveryFontImportsOrFailsWithOneOfTheReadersSentences) {
  std::size_t imported = 0;
  std::string refused;
  for (const ConvertedFont& font : *fonts) {
    try {
      const BDFReader::Result result = BDFReader::read(BDFReader::textOfFile(test_support::fileText(font.bdf)), font.name);
      EXPECT_FALSE(result.document.glyphs.empty()) << font.name;
      ++imported;
    } catch (const BDFReader::ImportError& error) {
      EXPECT_TRUE(isReaderSentence(error.what())) << font.name << ": " << error.what();
      refused += "  " + font.name + ": " + error.what() + "\n";
    } catch (const std::exception& error) {
      ADD_FAILURE() << font.name << " failed outside the reader's sentences: " << error.what();
    }
  }
  // The misc-fixed families and most others fit a grid of 48 cells.
  EXPECT_GT(imported, fonts->size() / 2);
  std::printf("imported %zu of %zu fonts; refused:\n%s", imported, fonts->size(), refused.c_str());
}

// The same through the command line: `kadrill import` ends with status 0 and its summary, or with
// status 65 and the reader's sentence; never with 70.
TEST_F(XfontsBase, TheImportCommandTakesEveryFontOrNamesTheReason) {
  std::vector<std::string> failures(fonts->size());
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> workers;
  for (int worker = 0; worker < 6; ++worker) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < fonts->size(); i = next++) {
        const ConvertedFont& font = (*fonts)[i];
        const std::string out = (*folder / (font.name + ".json")).string();
        const kadrill::testing::ProcessResult run = kadrill::testing::runKadrill({"import", font.bdf.string(), "--out", out});
        const bool imported = run.status == 0 && run.err.empty() && run.out.starts_with(out + ": \u201C") && fs::exists(out);
        const bool refused = run.status == 65 && run.out.empty() && run.err.starts_with("Error: ") &&
                             isReaderSentence(run.err.substr(7, run.err.size() - 8));
        if (!imported && !refused) failures[i] = font.name + ": status " + std::to_string(run.status) + " " + run.err;
        std::error_code ignored;
        fs::remove(out, ignored);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

// For the Unicode fonts every imported glyph holds exactly the ink FreeType draws from the PCF,
// moved right by as much of it as hangs left of the origin (at most 8 pixels) and cut to the
// shared grid; the glyphs listed as clipped are exactly those that lost ink, those listed as moved
// or with their advance cut exactly those whose place needs a bearing or shift beyond 8 cells.
// A glyph FreeType draws without ink is a blank character of the document, unless its advance
// is more than two bearings make, when it is listed as left out.
TEST_F(XfontsBase, UnicodeFontsHoldFreeTypesBitmapsOfThePcf) {
  std::size_t compared = 0;
  for (const ConvertedFont& font : *fonts) {
    const std::string bdfText = test_support::fileText(font.bdf);
    if (propertyOf(bdfText, "CHARSET_REGISTRY") != "\"ISO10646\"") continue;
    const auto outcome = import(font);
    if (!std::holds_alternative<BDFReader::Result>(outcome)) continue;
    const BDFReader::Result& result = std::get<BDFReader::Result>(outcome);
    const PixelFontDocument& document = result.document;
    const std::optional<TextEngine::BitmapFont> freetype = TextEngine::readBitmapFont(test_support::fileBytes(font.pcf));
    ASSERT_TRUE(freetype) << font.name;
    ASSERT_TRUE(freetype->unicode) << font.name;
    SCOPED_TRACE(font.name);
    // FreeType counts a glyph slot more than a BDF or PCF file holds.
    if (font.name == "6x13") {
      EXPECT_EQ(freetype->glyphCount, std::stoll(propertyOf(bdfText, "CHARS")) + 1);
    }

    // The grid's window in baseline coordinates.
    const int ascent = static_cast<int>(document.gridHeight - document.descenderRows);
    const auto inWindow = [&](const Pixel& pixel) {
      return pixel.first >= 0 && pixel.first < document.gridWidth && pixel.second < ascent && pixel.second >= -document.descenderRows;
    };
    // Glyphs in file order, those whose code point is its own key last: such a glyph replaces
    // one that only normalises to its character (the Kelvin sign and K), whatever their order.
    std::map<std::int64_t, std::size_t> fileOrder;
    for (const std::int64_t encoding : encodingsInOrder(bdfText)) fileOrder.emplace(encoding, fileOrder.size());
    const auto isOwnKey = [](std::uint32_t code) { return keyOf(code) == Unicode::fromScalar(static_cast<char32_t>(code)); };
    std::vector<const TextEngine::BitmapGlyph*> glyphs;
    for (const TextEngine::BitmapGlyph& glyph : freetype->glyphs) glyphs.push_back(&glyph);
    std::stable_sort(glyphs.begin(), glyphs.end(), [&](const auto* a, const auto* b) {
      return std::pair(isOwnKey(a->code), fileOrder[a->code]) < std::pair(isOwnKey(b->code), fileOrder[b->code]);
    });

    std::vector<std::int64_t> columnEdges(static_cast<std::size_t>(document.gridWidth) + 1);
    for (std::size_t edge = 0; edge < columnEdges.size(); ++edge) columnEdges[edge] = static_cast<std::int64_t>(edge);
    std::map<std::string, Ink> expected;
    std::set<std::string> expectedBlank;
    std::multiset<std::string> expectedClipped, expectedMoved, expectedCut, expectedLeftOut;
    for (const TextEngine::BitmapGlyph* glyph : glyphs) {
      if (!Unicode::isValidScalar(glyph->code)) continue;
      const Ink ink = inkOf(*glyph);
      int minX = 0;
      for (const Pixel& pixel : ink) minX = std::min(minX, pixel.first);
      const int shift = std::min(-minX, 8);
      Ink kept;
      bool lost = false;
      for (const auto& [x, y] : ink) {
        const Pixel moved(x + shift, y);
        if (inWindow(moved)) {
          kept.push_back(moved);  // in order: every pixel moves alike
        } else {
          lost = true;
        }
      }
      // A glyph whose place needs a bearing or whole-cell shift beyond 8 cells is moved to fit,
      // or has its advance cut, and is listed so.
      const std::string character = Unicode::fromScalar(static_cast<char32_t>(glyph->code));
      if (!kept.empty()) {
        const int keptMinX = std::min_element(kept.begin(), kept.end())->first;
        const int keptMaxX = std::max_element(kept.begin(), kept.end())->first;
        if (document.monospaced) {
          const std::int64_t centring = GridMetrics::centringShift(keptMinX, keptMaxX, 0, columnEdges);
          if (std::abs(centring) > 8) expectedMoved.insert(character);
        } else {
          const int leftBearing = keptMinX - shift;
          const int rightBearing = glyph->advance - leftBearing - (keptMaxX - keptMinX + 1);
          if (std::abs(leftBearing) > 8) expectedMoved.insert(character);
          if (std::clamp(leftBearing, -8, 8) + (keptMaxX - keptMinX + 1) + std::clamp(rightBearing, -8, 8) != glyph->advance)
            expectedCut.insert(character);
        }
      }
      if (lost) expectedClipped.insert(character);
      if (!kept.empty()) {
        expected[keyOf(glyph->code)] = kept;
        expectedBlank.erase(keyOf(glyph->code));
      } else if (!lost && glyph->code != 0x20 && !expected.count(keyOf(glyph->code))) {
        if (!document.monospaced && (glyph->advance < 0 || glyph->advance > 16)) {
          expectedLeftOut.insert(character);
        } else {
          expectedBlank.insert(keyOf(glyph->code));
        }
      }
    }
    EXPECT_EQ(std::multiset<std::string>(result.clipped.begin(), result.clipped.end()), expectedClipped);
    EXPECT_EQ(std::multiset<std::string>(result.moved.begin(), result.moved.end()), expectedMoved);
    std::multiset<std::string> cut;
    for (const BDFReader::AdvanceCut& glyph : result.advanceCut) cut.insert(glyph.character);
    EXPECT_EQ(cut, expectedCut);
    EXPECT_EQ(std::multiset<std::string>(result.blankLeftOut.begin(), result.blankLeftOut.end()), expectedLeftOut);

    // FreeType gives the font's default character glyph index 0 and lists no code for it.
    const std::string defaultChar = propertyOf(bdfText, "DEFAULT_CHAR");
    const std::string defaultKey = defaultChar.empty() ? std::string() : keyOf(static_cast<std::uint32_t>(std::stoul(defaultChar)));
    for (const auto& [key, grid] : document.glyphs) {
      const Ink actual = inkOf(grid, document);
      const auto found = expected.find(key);
      if (found == expected.end()) {
        if (grid.isEmpty() && expectedBlank.count(key)) continue;
        EXPECT_EQ(key, defaultKey) << "a glyph FreeType does not list";
        continue;
      }
      EXPECT_EQ(actual, found->second) << "U+" << std::hex << static_cast<std::uint32_t>(Unicode::scalars(key).at(0));
      ++compared;
    }
    for (const auto& [key, ink] : expected) EXPECT_TRUE(document.glyphs.count(key)) << "missing a glyph";
    for (const std::string& key : expectedBlank) EXPECT_TRUE(document.glyphs.count(key)) << "missing a blank character";
  }
  EXPECT_GT(compared, 10000u);
}

// Every imported font, written back out: bdftopcf takes the file, FreeType reads one glyph per
// CHARS entry with the document's ink, bdftopcf's PCF has the same bitmaps, and importing the
// file again gives the same ink.
TEST_F(XfontsBase, ExportsPassBdftopcfAndFreeTypeAndImportAgainWithTheSameInk) {
  std::size_t exported = 0;
  for (const ConvertedFont& font : *fonts) {
    const auto outcome = import(font);
    if (!std::holds_alternative<BDFReader::Result>(outcome)) continue;
    const PixelFontDocument& document = std::get<BDFReader::Result>(outcome).document;
    SCOPED_TRACE(font.name);
    const BDFWriter::Output output = BDFWriter::write(document);
    // An imported font is plain ink: nothing is lost on the way back.
    EXPECT_TRUE(output.shapesLost.empty() && output.cutsLost.empty() && output.pathsLost.empty());
    const fs::path bdf = *folder / (font.name + ".export.bdf");
    const fs::path pcf = *folder / (font.name + ".export.pcf");
    std::ofstream(bdf, std::ios::binary) << output.text;

    const kadrill::testing::ProcessResult compiled = kadrill::testing::runProcess({bdftopcf, "-o", pcf.string(), bdf.string()});
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");

    const std::int64_t chars = std::stoll(propertyOf(output.text, "CHARS"));
    const Bytes exportedBytes(output.text.begin(), output.text.end());
    const std::optional<TextEngine::BitmapFont> fromBdf = TextEngine::readBitmapFont(exportedBytes);
    const std::optional<TextEngine::BitmapFont> fromPcf = TextEngine::readBitmapFont(test_support::fileBytes(pcf));
    ASSERT_TRUE(fromBdf && fromPcf);
    // FreeType's BDF and PCF drivers count one glyph more than a file holds (a slot for the
    // default glyph); Debian's own fonts read the same way (checked with 6x13 above).
    EXPECT_EQ(fromBdf->glyphCount, chars + 1);
    EXPECT_EQ(fromPcf->glyphCount, chars + 1);
    EXPECT_TRUE(fromBdf->unicode && fromPcf->unicode);

    const bool exact = document.monospaced;
    for (const TextEngine::BitmapFont* read : {&*fromBdf, &*fromPcf}) {
      std::size_t listed = 0;
      for (const TextEngine::BitmapGlyph& glyph : read->glyphs) {
        const std::string key = keyOf(glyph.code);
        const Ink ink = inkOf(glyph);
        const Ink wanted = document.glyphs.count(key) ? inkOf(document.glyphs.at(key), document) : Ink();
        EXPECT_EQ(exact ? ink : leftAligned(ink), exact ? wanted : leftAligned(wanted)) << "U+" << std::hex << glyph.code;
        ++listed;
      }
      EXPECT_EQ(listed, static_cast<std::size_t>(chars));
    }

    const BDFReader::Result again = BDFReader::read(output.text, font.name);
    ASSERT_EQ(again.document.glyphs.size(), document.glyphs.size());
    EXPECT_EQ(again.document.monospaced, document.monospaced);
    for (const auto& [key, grid] : document.glyphs) {
      ASSERT_TRUE(again.document.glyphs.count(key));
      const Ink before = inkOf(grid, document);
      const Ink after = inkOf(again.document.glyphs.at(key), again.document);
      EXPECT_EQ(exact ? after : leftAligned(after), exact ? before : leftAligned(before));
    }
    ++exported;
  }
  EXPECT_GT(exported, 100u);
}

}  // namespace
