/*
 * Checks JSON reading and writing through four routes: parsed trees, documents, a reusable parser
 * and two writers. Readers walk from a root through keys and elements, gathering a coding path
 * that a failure then carries, so many tests compare an error's kind and path rather than its
 * message. Trees, documents and the parser are held to the same results for equal keys, extreme
 * numbers and malformed text. The streaming writer is compared with the tree writer's pretty
 * output, and both must refuse non-finite numbers.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/json_writer.h"

using namespace kadrill;
using Json::ErrorKind;

namespace {

// Returns a copy of the error, so it outlives the handler. If nothing is thrown, ADD_FAILURE marks
// the test failed but lets it go on, and the placeholder gives the caller something to compare. An
// exception of another type passes through to the test framework.
Json::DecodeError decodeFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Json::DecodeError& e) {
    return e;
  }
  ADD_FAILURE() << "no DecodeError";
  return Json::DecodeError(ErrorKind::dataCorrupted, {}, "");
}

}  // namespace

TEST(Json, ParseRefusesBadTextAndNonObjectsWithoutQuotingTheBytes) {
  // The text breaks off inside a literal, after a key that must not turn up in the message.
  auto bad = decodeFailure([] { Json::parse("{\"secret\": tru"); });
  EXPECT_EQ(bad.kind, ErrorKind::dataCorrupted);
  EXPECT_TRUE(bad.codingPath.empty());
  EXPECT_EQ(std::string(bad.what()).find("secret"), std::string::npos);

  // The text is valid JSON, so the error is a type mismatch rather than corrupted data. The path
  // is empty because the root itself has the wrong type.
  auto array = decodeFailure([] { Json::parseObject("[1, 2]"); });
  EXPECT_EQ(array.kind, ErrorKind::typeMismatch);
  EXPECT_TRUE(array.codingPath.empty());
  EXPECT_NO_THROW(Json::parseObject("{}"));
}

TEST(Json, FailureKindsCarryTheCodingPath) {
  auto doc = Json::parseObject(R"({"a": {"list": [1, "x", null]}, "n": null, "big": 300, "frac": 1.5, "whole": 3.0})");
  Json::Reader root(doc);
  // Elements keep the path they were reached by and add a zero-based index, so the string "x" is
  // reported at a, list, Index 1.
  auto list = root.required("a").required("list").elements();

  // The lambdas capture by reference and run in the loop below, so the document and its readers
  // must still be alive there. For a missing key the path ends at the object that was searched.
  struct Case {
    std::function<void()> read;
    ErrorKind kind;
    Json::CodingPath path;
  } cases[] = {
      {[&] { list[1].asInt<int>(); }, ErrorKind::typeMismatch, {"a", "list", "Index 1"}},
      {[&] { list[2].asInt<int>(); }, ErrorKind::valueNotFound, {"a", "list", "Index 2"}},
      {[&] { root.required("a").required("missing"); }, ErrorKind::keyNotFound, {"a"}},
      {[&] { root.required("n"); }, ErrorKind::valueNotFound, {"n"}},
      {[&] { root.required("big").asInt<std::uint8_t>(); }, ErrorKind::dataCorrupted, {"big"}},
      {[&] { root.required("frac").asInt<int>(); }, ErrorKind::dataCorrupted, {"frac"}},
      {[&] { root.required("a").asString(); }, ErrorKind::typeMismatch, {"a"}},
  };
  for (const auto& c : cases) {
    auto e = decodeFailure(c.read);
    EXPECT_EQ(e.kind, c.kind) << e.what();
    EXPECT_EQ(e.codingPath, c.path) << e.what();
  }
  // The absent key is not part of the path, so it is checked through its own field.
  EXPECT_EQ(decodeFailure([&] { root.required("a").required("missing"); }).missingKey, "missing");
  // 3.0 has no fractional part and reads as the integer 3, while 1.5 above is refused.
  EXPECT_EQ(root.intAt<int>("whole"), 3);
  // An optional read takes null as no value; the required read of the same key above fails with
  // valueNotFound.
  EXPECT_FALSE(root.optional("n").has_value());
  EXPECT_FALSE(root.intIfPresent<int>("absent").has_value());
}

TEST(Json, IntegerRanges) {
  // "over" is 2^64, one more than "max", the largest unsigned 64-bit value. Parsing accepts it,
  // and the failure comes when it is read as an integer, so it is neither wrapped nor clamped.
  auto doc = Json::parseObject(R"({"max": 18446744073709551615, "neg": -1, "over": 18446744073709551616})");
  Json::Reader root(doc);
  EXPECT_EQ(root.intAt<std::uint64_t>("max"), 18446744073709551615ull);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::int64_t>("max"); }).kind, ErrorKind::dataCorrupted);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::uint64_t>("neg"); }).kind, ErrorKind::dataCorrupted);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::uint64_t>("over"); }).kind, ErrorKind::dataCorrupted);
}

TEST(Json, WritingRefusesNonFiniteNumbersAndSortsKeysOnRequest) {
  // Keys keep their insertion order, so b goes in first to make the sorted output differ from the
  // default.
  Json::OrderedValue v;
  v["b"] = 1;
  v["a"] = 0.5;
  EXPECT_EQ(Json::write(v), R"({"b":1,"a":0.5})");
  EXPECT_EQ(Json::write(v, {.pretty = false, .sortedKeys = true}), R"({"a":0.5,"b":1})");
  v["c"] = std::nan("");
  EXPECT_THROW(Json::write(v), Json::EncodeError);
  // The infinity sits in an array inside an object, so a check of top-level values alone would
  // miss it.
  Json::OrderedValue nested;
  nested["x"] = Json::OrderedValue::array({1.0, INFINITY});
  EXPECT_THROW(Json::write(nested), Json::EncodeError);
}

// A Document accepts what parse() accepts, reads equal keys and numbers alike, and names the
// same place when a value fails.
TEST(Json, DocumentsReadTextsAsParsedTreesDo) {
  // The NUL case gives its length, since a plain literal would end at the NUL. 1e-400 underflows
  // and is accepted, whereas 1e400 in the refused list overflows. The 2000 nested arrays go deeper
  // than simdjson's default limit of 1024.
  const std::string accepted[] = {
      "{}",
      "\xEF\xBB\xBF{\"a\": 1}",
      std::string("{}\0", 3),
      "[1, 2.5, -0, 1e-400, 18446744073709551615]",
      "{\"n\": 123456789012345678901234567890}",  // beyond 64 bits: a double
      std::string(2000, '[') + std::string(2000, ']'),
      "\"\\ud83d\\ude00\\u0000\"",
      " \t\r\n7 ",
  };
  for (const std::string& text : accepted) {
    EXPECT_NO_THROW(Json::parse(text)) << text;
    EXPECT_NO_THROW(Json::Document::parse(text)) << text;
  }
  // A byte order mark alone holds no value, and a form feed is not JSON whitespace. The surrogate
  // cases are a low half alone and a high half followed by an ordinary letter.
  const std::string refused[] = {"",         "\xEF\xBB\xBF", "{",   "[1,]", "01", "1e400", "\"\\udc00\"", "\"\\ud800x\"",
                                 "\"\xff\"", "\"a\x01\"",    "{}x", "\f{}"};
  for (const std::string& text : refused) {
    const Json::DecodeError error = decodeFailure([&] { Json::Document::parse(text); });
    EXPECT_EQ(error.kind, ErrorKind::dataCorrupted) << text;
    EXPECT_EQ(error.description, "The given data was not valid JSON.") << text;
  }

  const Json::Document document = Json::Document::parse(R"({"b": [0, {"k": 1, "k": "two"}], "a": 1, "b2": 3.0})");
  const Json::Reader root = document.root();
  // Members come in key order, not text order: b, a, b2 is read as a, b, b2.
  std::vector<std::string> keys;
  for (const auto& [key, value] : root.members()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "b2"}));
  // Keys read in place come in the same order, of equal keys the last, as from a tree.
  const Json::Value tree = Json::parse(R"({"b": 1, "a": 2, "b": 3, "c": 4})");
  const Json::Document tape = Json::Document::parse(R"({"b": 1, "a": 2, "b": 3, "c": 4})");
  for (const Json::Reader& reader : {Json::Reader(tree), tape.root()}) {
    std::vector<std::pair<std::string, int>> views;
    for (const auto& [key, value] : reader.memberViews()) views.emplace_back(key, value.asInt<int>());
    EXPECT_EQ(views, (std::vector<std::pair<std::string, int>>{{"a", 2}, {"b", 3}, {"c", 4}}));
  }
  const Json::Reader k = root.required("b").elements()[1].required("k");
  EXPECT_EQ(k.asString(), "two");  // the last of equal keys
  EXPECT_EQ(root.intAt<int>("b2"), 3);
  // Reading k as an integer fails because the later "two" replaced 1; had the first value won,
  // this would succeed.
  const Json::DecodeError wrong = decodeFailure([&] { k.asInt<int>(); });
  EXPECT_EQ(wrong.kind, ErrorKind::typeMismatch);
  EXPECT_EQ(wrong.codingPath, (Json::CodingPath{"b", "Index 1", "k"}));
  const Json::DecodeError missing = decodeFailure([&] { root.required("b").elements()[1].required("z"); });
  EXPECT_EQ(missing.kind, ErrorKind::keyNotFound);
  EXPECT_EQ(missing.codingPath, (Json::CodingPath{"b", "Index 1"}));
  EXPECT_EQ(missing.missingKey, "z");
}

// A parser used again reads each text as a Document reads it, whatever it parsed before.
TEST(Json, AParserReadsOneTextAfterAnotherAsADocumentDoes) {
  // One parser serves the whole test, so the order of the steps matters: large, small, failing and
  // valid texts follow one another on the same state.
  Json::Parser parser;
  std::string large = "{";
  // Builds {"0":[0],"1":[1],...}, with a comma before every member but the first.
  for (int i = 0; i < 2000; ++i) large += (i ? ",\"" : "\"") + std::to_string(i) + "\":[" + std::to_string(i) + "]";
  large += "}";
  EXPECT_EQ(parser.parse(large).required("1999").elements()[0].asInt<int>(), 1999);
  // A smaller text on the same buffers reads its own values, keys and failures.
  const Json::Reader small = parser.parse(R"({"b": [0, {"k": "two"}], "a": 1, "b": [0, {"k": 5}]})");
  // The reads through this reader come before the next parse, which uses the same buffers again.
  std::vector<std::string> keys;
  for (const auto& [key, value] : small.memberViews()) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(small.required("b").elements()[1].intAt<int>("k"), 5);  // the last of equal keys
  // The previous text held 5 at this same place, so a leftover value would read as an integer and
  // no error would be thrown.
  const Json::DecodeError wrong =
      decodeFailure([&] { parser.parse(R"({"b": [0, {"k": "two"}]})").required("b").elements()[1].intAt<int>("k"); });
  EXPECT_EQ(wrong.codingPath, (Json::CodingPath{"b", "Index 1", "k"}));
  // What simdjson leaves to a tree reads as from a Document, and the next text is parsed again.
  EXPECT_DOUBLE_EQ(parser.parse("{\"n\": 123456789012345678901234567890}").doubleAt("n"), 1.2345678901234568e29);
  EXPECT_NO_THROW(parser.parse(std::string(2000, '[') + std::string(2000, ']')));
  EXPECT_EQ(parser.parse("\xEF\xBB\xBF{\"a\": 3}").intAt<int>("a"), 3);
  for (const std::string text : {"", "[1,]", "{}x", "\"\xff\""}) {
    const Json::DecodeError error = decodeFailure([&] { parser.parse(text); });
    EXPECT_EQ(error.kind, ErrorKind::dataCorrupted) << text;
    EXPECT_EQ(error.description, "The given data was not valid JSON.") << text;
  }
  // Refused texts must not spoil the parser for the next valid one.
  EXPECT_EQ(parser.parse(R"({"a": [4]})").required("a").elements()[0].asInt<int>(), 4);
}

// The pretty writer writes what a tree writes pretty-printed.
TEST(Json, TextWriterWritesAsTheTreeWriter) {
  // The calls follow the document's structure: in an object a key comes before its value, and each
  // begin needs its end.
  Json::TextWriter writer;
  writer.beginObject();
  writer.key("empty object");
  writer.beginObject();
  writer.endObject();
  writer.key("empty list");
  writer.beginArray();
  writer.endArray();
  writer.key("list");
  writer.beginArray();
  // The smallest 64-bit integer is written as a subtraction because 9223372036854775808 does not
  // fit a signed 64-bit literal before the minus is applied.
  writer.integer(-9223372036854775807 - 1);
  writer.unsignedInteger(18446744073709551615ull);
  writer.number(0.1);
  writer.number(-0.0);
  writer.number(1e300);
  writer.number(2.5e-7);
  writer.boolean(true);
  writer.null();
  writer.beginObject();
  writer.key("x");
  writer.string("quote \" backslash \\ controls \x01\x1f\b\f\n\r\t del \x7f é 😀");
  writer.endObject();
  writer.endArray();
  writer.endObject();
  // Members are added in the order the writer emitted them, since the texts are compared exactly
  // and this tree keeps insertion order.
  Json::OrderedValue ordered = Json::OrderedValue::object();
  ordered["empty object"] = Json::OrderedValue::object();
  ordered["empty list"] = Json::OrderedValue::array();
  ordered["list"] = Json::OrderedValue::array({-9223372036854775807 - 1,
                                               18446744073709551615ull,
                                               0.1,
                                               -0.0,
                                               1e300,
                                               2.5e-7,
                                               true,
                                               nullptr,
                                               {{"x", "quote \" backslash \\ controls \x01\x1f\b\f\n\r\t del \x7f é 😀"}}});
  EXPECT_EQ(writer.take(), Json::write(ordered, {.pretty = true}));

  Json::TextWriter refusing;
  EXPECT_THROW(refusing.number(std::nan("")), Json::EncodeError);
  // These bytes would decode to U+D800, and those on the next line to U+110000, one past the last
  // code point.
  EXPECT_THROW(refusing.string("\xed\xa0\x80"), Json::EncodeError);      // a surrogate
  EXPECT_THROW(refusing.string("\xf4\x90\x80\x80"), Json::EncodeError);  // above U+10FFFF
}
