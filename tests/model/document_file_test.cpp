/*
 * Pins down how DocumentFile turns bytes into a PixelFontDocument and a document into a file on
 * disk. The decoding tests edit a key or two of a valid JSON tree, dump it to text and check
 * either the document read or the CLIError sentence. The writing tests put files in a scratch
 * folder and read them back as bytes, as a document or through jq. A scoped clock must be alive
 * while a write runs whose date is checked. Encoding and file-system failures are expected under
 * their own exception types, with the earlier file left as it was.
 */
#include "model/document_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "document_files.h"
#include "model/cli_error.h"
#include "model_test_support.h"
#include "platform/date.h"
#include "platform/file_io.h"

namespace kadrill {
namespace {

using testing::jq;
using testing::ScratchFolder;

using test_support::january31;

// The clock is held at a fixed moment while the document is made, so its dates do not depend on
// when the test runs. The tree decodes as it stands; tests erase or overwrite single keys in it.
Json::Value baseDocumentTree() {
  ScopedClock clock(january31);
  return Json::Value(PixelFontDocument("Base", 8, 11, 2).toJson());
}

std::string bytesOf(const Json::Value& object) { return object.dump(); }

// The message of the CLIError that decoding throws.
std::string refusal(std::string_view bytes, std::string_view name = "Pixel.json") {
  try {
    DocumentFile::decode(bytes, name);
  } catch (const CLIError& error) {
    return error.message;
  }
  // ADD_FAILURE marks the test failed without ending it, so a loop over cases goes on to the next
  // one.
  ADD_FAILURE() << "decoded without error: " << bytes;
  return {};
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// A document read from text that still uses the legacy keys, with colours, paths, groups and italics.
PixelFontDocument legacyDocument() {
  Json::Value object = baseDocumentTree();
  // The current key has to go, because kerningPairs is used only when kerningQuarters is absent or
  // null. The pair is in whole cells, so AV -1 becomes -4 quarters.
  object.erase("kerningQuarters");
  object["kerningPairs"] = {{"AV", -1}};
  object["palette"] = Json::Value::array({{{"red", 9}, {"green", 0}, {"blue", 255}, {"alpha", 255}}});
  object["kerningGroups"] =
      Json::Value::array({{{"id", "6f9619ff-8b86-d011-b42d-00c04fc964ff"}, {"name", "round"}, {"members", "oc"}, {"side", "both"}}});
  // An 8 × 11 glyph with one number in rows for each of its 11 rows. Its strokes key is the legacy
  // name of paths, which decoding has to convert.
  object["glyphs"]["A"] = Json::parse(R"({"width":8,"height":11,"rows":[0,24,36,66,66,126,66,66,0,0,0],"colors":{"73":1},)"
                                      R"("strokes":[{"points":[{"x":0,"y":0},{"x":3,"y":3}]}]})");
  object["italicGlyphs"]["A"] = object["glyphs"]["A"];
  object["leftBearingQuarters"] = {{"A", 2}};
  return DocumentFile::decode(bytesOf(object), "legacy.json");
}

TEST(DocumentFileTest, CLIErrorCarriesTheSentence) {
  const CLIError error("“Pixel.json” is not a Kadrill Lab font: nothing.");
  EXPECT_EQ(error.message, "“Pixel.json” is not a Kadrill Lab font: nothing.");
  EXPECT_STREQ(error.what(), error.message.c_str());
  const std::runtime_error& generic = error;
  EXPECT_EQ(std::string(generic.what()), error.message);
}

TEST(DocumentFileTest, WrittenFileIsPrettySortedAndComplete) {
  // The macro may return from the test through GTEST_SKIP, so it stands in the test body itself,
  // before any work.
  KADRILL_REQUIRE_JQ();
  ScratchFolder folder;
  const auto path = folder / "Pixel.json";
  {
    ScopedClock clock(january31);
    DocumentFile::write(legacyDocument(), path.string());
  }
  struct Check {
    const char* label;
    const char* filter;
    const char* expected;
  };
  // Each filter prints one value. jq's keys gives names sorted and keys_unsorted gives them in
  // file order, so equality means the file itself is sorted; as all is true of an empty list, the
  // second check makes sure there were objects to compare. 51 keys are the 52 coding keys less
  // revision. The legacy document shows its conversion here: kerningPairs AV -1 arrives as
  // kerningQuarters -4, strokes as paths.
  const Check checks[] = {
      {"keys ascending in every object", "[.. | objects | keys_unsorted == keys] | all", "true"},
      {"nested objects are there to check", "[.. | objects] | length > 10", "true"},
      {"every key but the uncounted revision", "keys | length", "51"},
      {"date of writing", ".modifiedAt", "\"2025-01-31T09:30:00Z\""},
      {"dates in whole-second UTC",
       "[.createdAt, .modifiedAt] | map(test(\"^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$\")) | all", "true"},
      {"upper-case id", ".id | test(\"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$\")", "true"},
      {"upper-case group id", ".kerningGroups[0].id", "\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""},
      {"no legacy kerning", "has(\"kerningPairs\")", "false"},
      {"kerning in quarters", ".kerningQuarters.AV", "-4"},
      {"no legacy strokes anywhere", "[.. | objects | has(\"strokes\")] | any", "false"},
      {"paths instead", ".glyphs.A.paths | length", "1"},
      {"colours without their id", ".palette | length == 1 and (map(has(\"id\")) | any | not)", "true"},
      {"colour components", ".palette[0] | keys | join(\",\")", "\"alpha,blue,green,red\""},
  };
  for (const Check& check : checks) {
    const std::optional<std::string> out = jq("-c", check.filter, path);
    ASSERT_TRUE(out.has_value()) << check.label;
    EXPECT_EQ(*out, std::string(check.expected) + "\n") << check.label;
  }

  // Pretty-printed: one member per line, indented by nesting, as jq's own pretty form is.
  const std::string text = FileIO::readFile(path);
  const std::optional<std::string> pretty = jq("-S", ".", path);
  ASSERT_TRUE(pretty.has_value());
  // Also counts a last line that lacks its newline, so "a\nb" and "a\nb\n" both give 2 and a
  // missing final newline makes no difference.
  const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n') + (s.empty() || s.back() == '\n' ? 0 : 1); };
  EXPECT_EQ(lines(text), lines(*pretty));
  EXPECT_TRUE(startsWith(text, "{\n  \"columnGaps\": [\n    0.0,\n")) << text.substr(0, 60);
}

TEST(DocumentFileTest, NewerFormatsAreRefusedBeforeAnythingElse) {
  Json::Value brokenButNewer = baseDocumentTree();
  brokenButNewer["gridWidth"] = "wide";
  brokenButNewer["formatVersion"] = 7;
  struct Case {
    std::string bytes;
    std::string message;
  };
  // A version written 2.0 counts as the integer 2 and is reported without its fraction. The
  // largest 64-bit integer must come out digit for digit, which it would not after a trip through
  // double. Missing or mistyped keys beside the version do not matter.
  const Case cases[] = {
      {R"({"formatVersion":3})", "“Pixel.json” was made with a newer version of Kadrill Lab (format 3; this version reads 1)."},
      {R"({"formatVersion":2})", "“Pixel.json” was made with a newer version of Kadrill Lab (format 2; this version reads 1)."},
      {R"({"formatVersion":2.0,"name":5})", "“Pixel.json” was made with a newer version of Kadrill Lab (format 2; this version reads 1)."},
      {R"({"formatVersion":9223372036854775807})",
       "“Pixel.json” was made with a newer version of Kadrill Lab (format 9223372036854775807; this version reads 1)."},
      {bytesOf(brokenButNewer), "“Pixel.json” was made with a newer version of Kadrill Lab (format 7; this version reads 1)."},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.bytes), c.message) << c.bytes;
  EXPECT_EQ(refusal(R"({"formatVersion":4})", "~/Fonts/My Font.json"),
            "“~/Fonts/My Font.json” was made with a newer version of Kadrill Lab (format 4; this version reads 1).");
}

TEST(DocumentFileTest, EverythingElseThatFailsIsNotAFont) {
  struct Case {
    std::string bytes;
    std::string mentions;
  };
  Json::Value missingName = baseDocumentTree();
  missingName.erase("name");
  Json::Value stringVersion = baseDocumentTree();
  stringVersion["formatVersion"] = "2";
  // The glyph key holds an escape sequence. The message has to name the place under glyphs without
  // letting the raw ESC byte through.
  Json::Value brokenGlyph = baseDocumentTree();
  brokenGlyph["glyphs"]["\x1b[2J"] = 5;
  const std::string trailing = ": The file ends with something that is not part of the document.";
  // 1e30 is beyond 64-bit integers and 2.5 has a fraction, so neither counts as a newer version
  // although both exceed 1. The explicit length 4 keeps the NUL and what follows it, where the
  // literal alone would end at the NUL. In the last row the byte order mark in front passes and
  // only the text after the document is refused.
  const Case cases[] = {
      {R"({"formatVersion":1})", "\"id\""},
      {bytesOf(stringVersion), "formatVersion"},
      {R"({"formatVersion":1e30})", "formatVersion"},
      {R"({"formatVersion":2.5})", "formatVersion"},
      {bytesOf(missingName), "\"name\""},
      {bytesOf(brokenGlyph), "glyphs."},
      {"", ""},
      {"[]", ""},
      {"3", ""},
      {"{\"formatVersion\":3", ""},  // cut off: not JSON, so no version is seen
      {"\xff\xfe{}", ""},
      // What follows the document is no part of it, NUL bytes (where a parser stops reading) too.
      {bytesOf(baseDocumentTree()) + std::string(1000, '\0'), trailing},
      {bytesOf(baseDocumentTree()) + std::string("\n\0{}", 4), trailing},
      {bytesOf(baseDocumentTree()) + " {}", trailing},
      {"\xEF\xBB\xBF" + bytesOf(baseDocumentTree()) + "\t\"}\"\n", trailing},
  };
  for (const Case& c : cases) {
    const std::string message = refusal(c.bytes);
    EXPECT_TRUE(startsWith(message, "“Pixel.json” is not a Kadrill Lab font: ")) << message;
    EXPECT_GT(message.size(), std::string("“Pixel.json” is not a Kadrill Lab font: ").size()) << message;
    EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << "control characters reach the terminal";
  }
  // White space may follow, and brackets and quotes inside texts are no end.
  Json::Value tricky = baseDocumentTree();
  // Once dumped, this text holds brackets, backslashes and an escaped quote, so finding the end of
  // the document takes real string and escape handling, not a count of brackets.
  tricky["designer"] = "}] \\\" {";
  EXPECT_EQ(DocumentFile::decode(bytesOf(tricky) + " \r\n\t\n", "Pixel.json").designer, "}] \\\" {");
}

TEST(DocumentFileTest, DeeplyNestedValuesAreReadWithoutExhaustingTheStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  Json::Value object = baseDocumentTree();
  object.erase("designer");
  const std::string clean = object.dump();
  // Dropping the last character, the closing brace, lets one more member be appended. An unknown
  // key is skipped whole, however deep its value.
  const std::string ignored = clean.substr(0, clean.size() - 1) + ",\"notAKey\":" + deep + "}";
  EXPECT_EQ(DocumentFile::decode(ignored, "Pixel.json").name, "Base");
  const std::string wrong = clean.substr(0, clean.size() - 1) + ",\"designer\":" + deep + "}";
  EXPECT_NE(refusal(wrong).find("designer"), std::string::npos);
}

TEST(DocumentFileTest, OldAndMissingFormatVersionsAreRead) {
  ScratchFolder folder;
  struct Case {
    Json::Value version;
    std::int64_t expected;
  };
  // Versions up to 1 are kept as read, 0 and -4 included, and survive a write. Null reads as 1,
  // like the absent key below.
  const Case cases[] = {{0, 0}, {-4, -4}, {1, 1}, {nullptr, 1}};
  for (const Case& c : cases) {
    Json::Value object = baseDocumentTree();
    object["formatVersion"] = c.version;
    const PixelFontDocument doc = DocumentFile::decode(bytesOf(object), "Pixel.json");
    EXPECT_EQ(doc.formatVersion, c.expected);
    DocumentFile::write(doc, (folder / "again.json").string());
    EXPECT_EQ(DocumentFile::decode(FileIO::readFile(folder / "again.json"), "again.json").formatVersion, c.expected);
  }
  Json::Value absent = baseDocumentTree();
  absent.erase("formatVersion");
  EXPECT_EQ(DocumentFile::decode(bytesOf(absent), "Pixel.json").formatVersion, 1);
}

TEST(DocumentFileTest, DecodeReturnsTheRepairedDocumentUnstamped) {
  Json::Value object = baseDocumentTree();
  object["spaceWidth"] = 1000;
  object["modifiedAt"] = "2020-05-01T00:00:00Z";
  // Fixed to a moment other than the stored one: if decode stamped the document, modifiedAt would
  // read 2025.
  ScopedClock clock(january31);
  const PixelFontDocument doc = DocumentFile::decode(bytesOf(object), "Pixel.json");
  EXPECT_EQ(doc.spaceWidth, 256);
  EXPECT_EQ(ISO8601::format(doc.modifiedAt), "2020-05-01T00:00:00Z");
}

TEST(DocumentFileTest, WriteStampsOnlyTheWrittenCopy) {
  ScratchFolder folder;
  const auto path = folder / "Pixel.json";
  const PixelFontDocument doc = legacyDocument();
  const Date before = doc.modifiedAt;
  {
    // The extra 0.9 s is cut off, not rounded up: 09:30:00.9 is written as 09:30:00.
    ScopedClock clock(Date{january31.secondsSince1970 + 0.9});
    DocumentFile::write(doc, path.string());
  }
  EXPECT_EQ(doc.modifiedAt, before);
  const PixelFontDocument back = DocumentFile::decode(FileIO::readFile(path), "Pixel.json");
  EXPECT_EQ(back.modifiedAt, january31);  // to the second
  EXPECT_EQ(back.createdAt, doc.createdAt);
  PixelFontDocument expected = doc;
  expected.modifiedAt = january31;
  EXPECT_EQ(back, expected);
  // Byte for byte the encoder's text of the stamped document.
  PixelFontDocument stamped = doc;
  // The stamp keeps its fraction here, as the encoder drops it when it writes the date.
  stamped.modifiedAt = Date{january31.secondsSince1970 + 0.9};
  EXPECT_EQ(FileIO::readFile(path), DocumentFile::encoder().encode(stamped));
}

TEST(DocumentFileTest, ANumberThatIsNotFiniteRefusesToWriteAndLeavesTheFile) {
  ScratchFolder folder;
  const auto path = folder / "Pixel.json";
  DocumentFile::write(legacyDocument(), path.string());
  const std::string old = FileIO::readFile(path);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // JSON has no way to write NaN or infinity. The cases put them both in single fields and in list
  // entries.
  const std::function<void(PixelFontDocument&)> spoilers[] = {
      [&](PixelFontDocument& d) { d.pixelCoverage = nan; },
      [&](PixelFontDocument& d) { d.outlineWidth = -inf; },
      [&](PixelFontDocument& d) { d.rowBoundaryShifts[3] = nan; },
      [&](PixelFontDocument& d) { d.columnGaps[0] = inf; },
  };
  for (const auto& spoil : spoilers) {
    PixelFontDocument doc = legacyDocument();
    spoil(doc);
    EXPECT_THROW(DocumentFile::write(doc, path.string()), Json::EncodeError);
    EXPECT_EQ(FileIO::readFile(path), old);
  }
  PixelFontDocument doc = legacyDocument();
  doc.cutWidth = nan;
  EXPECT_THROW(DocumentFile::write(doc, (folder / "new.json").string()), Json::EncodeError);
  EXPECT_FALSE(std::filesystem::exists(folder / "new.json"));
}

TEST(DocumentFileTest, FileSystemFailuresComeThroughUnchanged) {
  ScratchFolder folder;
  const auto path = folder / "Pixel.json";
  DocumentFile::write(legacyDocument(), path.string());
  const std::string old = FileIO::readFile(path);
  PixelFontDocument changed = legacyDocument();
  changed.name = "Changed";
  // Makes the write fail at its rename step; the caller must see a FileError, and the old file
  // must still be whole.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  EXPECT_THROW(DocumentFile::write(changed, path.string()), FileError);
  // Clears the injected failure, so the last check fails for its own reason, the missing folder,
  // which write does not create.
  FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
  EXPECT_EQ(FileIO::readFile(path), old);
  EXPECT_THROW(DocumentFile::write(changed, (folder / "no such folder" / "Pixel.json").string()), FileError);
}

}  // namespace
}  // namespace kadrill
