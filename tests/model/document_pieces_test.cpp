/*
 * Checks that decoding a font's text in pieces gives the very document that decoding it whole
 * gives, or nothing. whole supplies the reference and inPieces feeds a PieceDecoder;
 * agreeingDecodes compares the two for every mix of piece and group size and counts the mixes that
 * gave a document. The piece decoder may turn down a text that is a font, since the whole decode
 * remains for it, but it must not accept one that the whole decode refuses. The tests therefore
 * state for each text whether it is a font and whether pieces can manage it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "model/document_file.h"
#include "model_test_support.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

using test_support::january31;

// The text handed over in pieces of `pieceBytes`, its glyph maps decoded in groups of about
// `groupBytes`.
std::optional<PixelFontDocument> inPieces(std::string_view text, std::size_t pieceBytes, std::size_t groupBytes) {
  DocumentFile::PieceDecoder decoder(groupBytes);
  // The last piece may be shorter, as substr stops at the end of the text. pieceBytes must not be
  // 0, or the loop would never advance. A refused piece ends the attempt, and finish is not
  // called.
  for (std::size_t at = 0; at < text.size(); at += pieceBytes)
    if (!decoder.take(text.substr(at, pieceBytes))) return std::nullopt;
  return decoder.finish();
}

std::optional<PixelFontDocument> whole(std::string_view text) {
  // Only a CLIError means that the text is no font; an exception of another type passes through
  // and fails the test.
  try {
    return DocumentFile::decode(text, "Pixel.json");
  } catch (const CLIError&) {
    return std::nullopt;
  }
}

// Every way of cutting the text either gives nothing or the very document the whole text gives;
// returns how many of them gave a document.
int agreeingDecodes(const std::string& text) {
  const std::optional<PixelFontDocument> expected = whole(text);
  int decoded = 0;
  // One byte at a time splits every token, escape and UTF-8 sequence, while text.size() + 1 hands
  // over everything at once. Four piece sizes and three group sizes make 12 ways.
  for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, text.size() + 1}) {
    for (const std::size_t groupBytes : {std::size_t{1}, std::size_t{150}, DocumentFile::PieceDecoder::defaultGroupBytes}) {
      const std::optional<PixelFontDocument> got = inPieces(text, pieceBytes, groupBytes);
      // Giving nothing is no failure here; the caller decides from the count whether it was
      // allowed.
      if (!got) continue;
      ++decoded;
      EXPECT_TRUE(expected.has_value()) << "decoded in pieces what is no font: " << text;
      if (!expected) continue;
      EXPECT_TRUE(*got == *expected) << "pieces of " << pieceBytes << ", groups of " << groupBytes << ": " << text;
      EXPECT_EQ(got->compactJsonText(), expected->compactJsonText());
    }
  }
  return decoded;
}

// A font with the glyph keys a file escapes or that sort apart by bytes and by canonical order,
// paths, colours, italics and kerning.
PixelFontDocument richFont() {
  ScopedClock clock(january31);
  // The name holds quotes and brackets, as does the designer below, so a reader that took those
  // inside a string for structure would lose its place.
  PixelFontDocument font("Pieces \"}] {", 8, 11, 2);
  // By bytes é (0xC3 first) sorts after f, but by its decomposed form, e and an accent, it sorts
  // before f.
  const std::vector<std::string> keys = {"A", "B", "\"", "\\", "{", "}", ",", ":", "[", "\u00E9", "f", "\u4E00", "\U0001F600", "a"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    PixelGrid grid = font.glyph(keys[i]);
    // For 14 keys no two of these cells coincide, so a glyph stored under the wrong key would
    // show.
    grid.setInk(true, static_cast<std::int64_t>(i % 8), static_cast<std::int64_t>(i % 11));
    font.setGlyph(grid, keys[i]);
  }
  PixelGrid drawn = font.glyph("B");
  drawn.paths.push_back(GlyphPath{{{0, 0}, {3, 4}}, true, false});
  drawn.colors[5] = 1;
  font.setGlyph(drawn, "B");
  font.italicGlyphs.insert_or_assign("A", drawn);
  font.kerningQuarters.insert_or_assign("AB", -3);
  font.kerningQuarters.insert_or_assign("\"\\", 2);
  font.leftBearingQuarters.insert_or_assign("A", 5);
  font.rightBearingQuarters.insert_or_assign("\u00E9", -2);
  font.monospaceShifts.insert_or_assign("B", 1);
  font.designer = "}] \\\" {";
  return font;
}

TEST(DocumentPiecesTest, AFontFileDecodesInPiecesAsItDoesWhole) {
  const PixelFontDocument font = richFont();
  const PixelFontDocument empty = PixelFontDocument("Empty", 8, 11, 2);
  // The document file's form, the library's, and another writer's (no spaces, members in the
  // order it keeps them).
  const std::vector<std::string> texts = {font.sortedJsonText(), font.compactJsonText(), Json::Value(font.toJson()).dump(),
                                          empty.sortedJsonText(), "\xEF\xBB\xBF" + font.compactJsonText() + "\n"};
  // Well-formed files must decode in all 12 ways, also with a byte order mark before the text and
  // a newline after it.
  for (const std::string& text : texts) EXPECT_EQ(agreeingDecodes(text), 12) << text;
}

// The rich font as another writer puts it, with the member of that name written as `value`.
std::string withMember(const std::string& name, const std::string& value) {
  Json::Value tree = richFont().toJson();
  // A placeholder goes through the JSON library and is then replaced in the text, 9 characters
  // with its quotes. This lets value hold what a tree cannot: a repeated key, chosen white space
  // or broken syntax.
  tree[name] = "@value@";
  std::string text = tree.dump();
  return text.replace(text.find("\"@value@\""), 9, value);
}

std::string withGlyphMap(const std::string& glyphs) { return withMember("glyphs", glyphs); }

TEST(DocumentPiecesTest, WhatPiecesCannotDecodeAsTheWholeIsLeftToTheWhole) {
  const std::string a = R"("A":{"width":8,"height":11,"rows":[1,0,0,0,0,0,0,0,0,0,0]})";
  const std::string b = R"("B":{"width":8,"height":11,"rows":[2,0,0,0,0,0,0,0,0,0,0]})";
  // The same key as a with another first row, so that the result tells which of two entries was
  // kept.
  const std::string a2 = R"("A":{"width":8,"height":11,"rows":[4,0,0,0,0,0,0,0,0,0,0]})";
  const std::string base = richFont().compactJsonText();
  // Changes the first occurrence only. The searched text must be in base: replace throws when find
  // gave npos.
  const auto replaced = [&base](const std::string& from, const std::string& to) {
    std::string text = base;
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    bool font;    // whether the whole text is a font
    bool pieces;  // whether it decodes in pieces too (in some of the ways tried)
  };
  // A case with font true and pieces false is a valid file that pieces must turn down in all 12
  // ways, such as a second glyph map. a.substr(3) drops the quoted key A and keeps the colon and
  // the glyph, so another key can be put before it. The NUL case passes a length of 3, because a
  // plain literal would end at the NUL.
  const Case cases[] = {
      {"keys out of order", withGlyphMap("{" + b + "," + a + "}"), true, true},
      {"a key twice, the later one counting", withGlyphMap("{" + a + "," + b + "," + a2 + "}"), true, true},
      {"a key twice in a row", withGlyphMap("{" + a + "," + a2 + "," + b + "}"), true, true},
      {"a key not in its normal form", withGlyphMap("{\"e\u0301\"" + a.substr(3) + "}"), true, false},
      {"white space around the members", withGlyphMap("{ \n" + a + " ,\t" + b + "\r\n }"), true, true},
      {"no members", withGlyphMap("{ }"), true, true},
      {"a comma with no member after it", withGlyphMap("{" + a + ",}"), false, false},
      {"a comma with no member before it", withGlyphMap("{," + a + "}"), false, false},
      {"two commas", withGlyphMap("{" + a + ",," + b + "}"), false, false},
      {"no comma", withGlyphMap("{" + a + " " + b + "}"), false, false},
      {"a bracket that closes nothing", withGlyphMap("{" + a + "]"), false, false},
      {"a glyph that does not decode", withGlyphMap(R"({"A":{"width":8,"height":11,"rows":"x"}})"), false, false},
      {"the glyph map twice", replaced("\"glyphs\":{", "\"glyphs\":{},\"glyphs\":{"), true, false},
      {"a key written with escapes", replaced("\"glyphs\":{", "\"glyph\\u0073\":{},\"glyphs\":{"), true, false},
      {"glyphs that are no map", replaced("\"glyphs\":{", "\"glyphs\":[],\"notAKey\":{"), false, false},
      {"kerning pairs out of order, one twice", withMember("kerningQuarters", R"({"BA":1,"AB":2,"BA":3,"AV":-4})"), true, true},
      {"kerning pairs alike but for their spelling", withMember("kerningQuarters", "{\"\u00E9A\":1,\"e\u0301A\":2}"), true, true},
      {"whole-cell bearings without quarter ones", withMember("leftBearingQuarters", "null"), true, true},
      {"whole-cell bearings that do not read", withMember("leftBearings", R"({"A":1,"B":"x"})"), false, false},
      {"a shift that does not fit", withMember("monospaceShifts", R"({"A":1e40})"), false, false},
      {"something after the document", base + " {}", false, false},
      {"a NUL after the document", base + std::string("\0{}", 3), false, false},
      {"a newer format", replaced("\"formatVersion\":1", "\"formatVersion\":2"), false, false},
      {"a document inside an array", "[" + base + "]", false, false},
      {"a cut-off text", base.substr(0, base.size() - 2), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(whole(c.text).has_value(), c.font);
    // One way that decodes is enough for pieces to be true; the agreement with the whole text is
    // checked inside the call.
    EXPECT_EQ(agreeingDecodes(c.text) > 0, c.pieces);
  }
}

}  // namespace
}  // namespace kadrill
