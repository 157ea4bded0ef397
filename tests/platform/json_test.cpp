#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kadrill;
using Json::ErrorKind;

namespace {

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
  auto bad = decodeFailure([] { Json::parse("{\"secret\": tru"); });
  EXPECT_EQ(bad.kind, ErrorKind::dataCorrupted);
  EXPECT_TRUE(bad.codingPath.empty());
  EXPECT_EQ(std::string(bad.what()).find("secret"), std::string::npos);

  auto array = decodeFailure([] { Json::parseObject("[1, 2]"); });
  EXPECT_EQ(array.kind, ErrorKind::typeMismatch);
  EXPECT_TRUE(array.codingPath.empty());
  EXPECT_NO_THROW(Json::parseObject("{}"));
}

TEST(Json, FailureKindsCarryTheCodingPath) {
  auto doc = Json::parseObject(R"({"a": {"list": [1, "x", null]}, "n": null, "big": 300, "frac": 1.5, "whole": 3.0})");
  Json::Reader root(doc);
  auto list = root.required("a").required("list").elements();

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
  EXPECT_EQ(decodeFailure([&] { root.required("a").required("missing"); }).missingKey, "missing");
  EXPECT_EQ(root.intAt<int>("whole"), 3);
  EXPECT_FALSE(root.optional("n").has_value());
  EXPECT_FALSE(root.intIfPresent<int>("absent").has_value());
}

TEST(Json, IntegerRanges) {
  auto doc = Json::parseObject(R"({"max": 18446744073709551615, "neg": -1, "over": 18446744073709551616})");
  Json::Reader root(doc);
  EXPECT_EQ(root.intAt<std::uint64_t>("max"), 18446744073709551615ull);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::int64_t>("max"); }).kind, ErrorKind::dataCorrupted);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::uint64_t>("neg"); }).kind, ErrorKind::dataCorrupted);
  EXPECT_EQ(decodeFailure([&] { root.intAt<std::uint64_t>("over"); }).kind, ErrorKind::dataCorrupted);
}

TEST(Json, WritingRefusesNonFiniteNumbersAndSortsKeysOnRequest) {
  Json::OrderedValue v;
  v["b"] = 1;
  v["a"] = 0.5;
  EXPECT_EQ(Json::write(v), R"({"b":1,"a":0.5})");
  EXPECT_EQ(Json::write(v, {.pretty = false, .sortedKeys = true}), R"({"a":0.5,"b":1})");
  v["c"] = std::nan("");
  EXPECT_THROW(Json::write(v), Json::EncodeError);
  Json::OrderedValue nested;
  nested["x"] = Json::OrderedValue::array({1.0, INFINITY});
  EXPECT_THROW(Json::write(nested), Json::EncodeError);
}
