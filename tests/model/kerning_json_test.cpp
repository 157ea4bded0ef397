/*
 * Checks that kerning groups and class pairs are written to JSON as exact text, come back
 * unchanged, and report a bad value by kind and path. The writing tests compare whole strings,
 * which fixes key order and spelling; the round trip feeds that text through Json::parse and a
 * Json::Reader back into the decoder. Failures come from one table whose rows go through
 * failureOf, which picks the group or class pair decoder and hands back the error it threw.
 */
#include "model/kerning_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace kadrill;
using Json::ErrorKind;

namespace {

const char* const groupId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

KerningGroup sampleGroup() {
  KerningGroup group;
  // Dereferenced without a check, so groupId has to stay a text that Uuid::parse accepts.
  group.id = *Uuid::parse(groupId);
  group.name = "diagonal";
  group.members = "AVW";
  group.side = KerningSide::right;
  return group;
}

Json::DecodeError failureOf(const std::string& text, bool group) {
  // Parsing stands outside the try: whatever it throws leaves this function instead of being
  // returned as a decoder's failure.
  const Json::Value value = Json::parse(text);
  try {
    // The reader starts two steps deep, so every expected path begins with these steps and a bad
    // field only adds its own key.
    const Json::Reader reader(value, {"kerningGroups", "Index 0"});
    if (group) {
      KerningJson::decodeGroup(reader);
    } else {
      KerningJson::decodeClassPair(reader);
    }
  } catch (const Json::DecodeError& e) {
    return e;
  }
  // Reached only when the decoder accepted the text. The error returned next just satisfies the
  // return type; its empty path matches no row either.
  ADD_FAILURE() << "read without error: " << text;
  return Json::DecodeError(ErrorKind::dataCorrupted, {}, "");
}

}  // namespace

TEST(KerningJson, WritesEveryKeyInFieldOrder) {
  EXPECT_EQ(Json::write(KerningJson::encodeGroup(sampleGroup())),
            R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"diagonal","members":"AVW","side":"right"})");
  // Empty texts still get their keys, and so does a quarters of 0 below: nothing is left out for
  // being a default.
  KerningGroup empty = sampleGroup();
  empty.name.clear();
  empty.members.clear();
  empty.side = KerningSide::both;
  EXPECT_EQ(Json::write(KerningJson::encodeGroup(empty)),
            R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"","members":"","side":"both"})");
  EXPECT_EQ(Json::write(KerningJson::encodeClassPair({"T", "@diagonal", -3})), R"({"left":"T","right":"@diagonal","quarters":-3})");
  EXPECT_EQ(Json::write(KerningJson::encodeClassPair({"@a", "@b", 0})), R"({"left":"@a","right":"@b","quarters":0})");
}

TEST(KerningJson, RoundTripsEverySideAndAnyText) {
  for (KerningSide side : allKerningSides) {
    KerningGroup group = sampleGroup();
    group.side = side;
    group.name = "e\xCC\x81 x";          // decomposed é and a space: kept as stored
    group.members = "AA V\xE2\x80\x94";  // repeats, a space and an em dash
    const KerningGroup back = KerningJson::decodeGroup(Json::Reader(Json::parse(Json::write(KerningJson::encodeGroup(group)))));
    EXPECT_EQ(back, group);
    // std::string compares bytes, so this pins the exact spelling whatever the group's own
    // equality accepts.
    EXPECT_EQ(back.name, group.name);  // not normalised on the way
    EXPECT_EQ(back.members, group.members);
  }
  const KerningClassPair pair{"@h", "A", -6};
  EXPECT_EQ(KerningJson::decodeClassPair(Json::Reader(Json::parse(Json::write(KerningJson::encodeClassPair(pair))))), pair);
}

TEST(KerningJson, ReadingIgnoresOtherKeysAndKeepsOutOfRangeValues) {
  const KerningGroup group = KerningJson::decodeGroup(
      Json::Reader(Json::parse(R"({"extra":[1],"side":"left","members":"O","name":"round","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})")));
  // The id was given in lower case and still equals the upper-case one.
  EXPECT_EQ(group.id, *Uuid::parse(groupId));
  EXPECT_EQ(group.side, KerningSide::left);
  EXPECT_EQ(group.name, "round");
  EXPECT_EQ(group.members, "O");
  // 40 comes back as 40, neither clamped nor refused.
  EXPECT_EQ(KerningJson::decodeClassPair(Json::Reader(Json::parse(R"({"left":"A","right":"@g","quarters":40,"note":"x"})"))).quarters, 40);
}

TEST(KerningJson, ReadingFailsWithPathAndKind) {
  struct Case {
    const char* json;
    bool group;
    ErrorKind kind;
    std::vector<std::string> path;
  };
  // A missing key is reported at the object that lacks it, so its path ends at "Index 0"; a value
  // that is present but bad adds its key. Null gives valueNotFound and a wrong JSON type
  // typeMismatch. The right type with an unusable value gives dataCorrupted: 1.5 is a number but
  // not a whole one, "Left" a string but not a side name.
  const Case cases[] = {
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"g","members":"A"})",
       true,
       ErrorKind::keyNotFound,
       {"kerningGroups", "Index 0"}},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"g","members":"A","side":"middle"})",
       true,
       ErrorKind::dataCorrupted,
       {"kerningGroups", "Index 0", "side"}},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"g","members":"A","side":"Left"})",
       true,
       ErrorKind::dataCorrupted,
       {"kerningGroups", "Index 0", "side"}},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"g","members":"A","side":3})",
       true,
       ErrorKind::typeMismatch,
       {"kerningGroups", "Index 0", "side"}},
      {R"({"id":"not-a-uuid","name":"g","members":"A","side":"left"})", true, ErrorKind::dataCorrupted, {"kerningGroups", "Index 0", "id"}},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":null,"members":"A","side":"left"})",
       true,
       ErrorKind::valueNotFound,
       {"kerningGroups", "Index 0", "name"}},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"g","members":["A"],"side":"left"})",
       true,
       ErrorKind::typeMismatch,
       {"kerningGroups", "Index 0", "members"}},
      {R"(["g"])", true, ErrorKind::typeMismatch, {"kerningGroups", "Index 0"}},
      {R"({"left":"T","right":"@g"})", false, ErrorKind::keyNotFound, {"kerningGroups", "Index 0"}},
      {R"({"left":"T","right":"@g","quarters":"3"})", false, ErrorKind::typeMismatch, {"kerningGroups", "Index 0", "quarters"}},
      {R"({"left":"T","right":"@g","quarters":1.5})", false, ErrorKind::dataCorrupted, {"kerningGroups", "Index 0", "quarters"}},
      {R"({"left":null,"right":"@g","quarters":1})", false, ErrorKind::valueNotFound, {"kerningGroups", "Index 0", "left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Json::DecodeError error = failureOf(c.json, c.group);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.codingPath, c.path);
  }
}
