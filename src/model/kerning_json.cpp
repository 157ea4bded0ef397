/*
 * Converts kerning groups and class pairs to and from JSON, as a value tree or straight into a
 * text writer. The key names are spelled out separately in the encoder, the writer and the decoder
 * of each type, so a renamed key must change in all three. A group's side travels as its name,
 * which kerningSideNamed turns back on reading.
 */
#include "model/kerning_json.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace kadrill::KerningJson {

Json::OrderedValue encodeGroup(const KerningGroup& group) {
  Json::OrderedValue out = Json::OrderedValue::object();
  out["id"] = group.id.string();
  out["name"] = group.name;
  out["members"] = group.members;
  out["side"] = std::string(kerningSideName(group.side));
  return out;
}

Json::OrderedValue encodeClassPair(const KerningClassPair& pair) {
  Json::OrderedValue out = Json::OrderedValue::object();
  out["left"] = pair.left;
  out["right"] = pair.right;
  out["quarters"] = pair.quarters;
  return out;
}

void writeGroup(Json::TextWriter& writer, const KerningGroup& group, Json::KeyOrder order) {
  // The position in this list is the `member` number the switch below tests, so reordering the
  // names means renumbering the cases. The number, not the order of the calls, picks the value.
  static constexpr Json::MemberNames<4> members({"id", "name", "members", "side"});
  Json::writeObject(writer, members, order, [&](std::size_t member, std::string_view name) {
    writer.key(name);
    switch (member) {
      case 0:
        writer.string(group.id.string());
        break;
      case 1:
        writer.string(group.name);
        break;
      case 2:
        writer.string(group.members);
        break;
      // Takes member 3, the side.
      default:
        writer.string(kerningSideName(group.side));
        break;
    }
  });
}

void writeClassPair(Json::TextWriter& writer, const KerningClassPair& pair, Json::KeyOrder order) {
  static constexpr Json::MemberNames<3> members({"left", "right", "quarters"});
  Json::writeObject(writer, members, order, [&](std::size_t member, std::string_view name) {
    writer.key(name);
    // Only the quarters are a number; members 0 and 1 are texts.
    if (member == 2) {
      writer.integer(pair.quarters);
    } else {
      writer.string(member == 0 ? pair.left : pair.right);
    }
  });
}

KerningGroup decodeGroup(const Json::Reader& reader) {
  // The group starts with a random id, which the parsed one replaces.
  KerningGroup group;
  const Json::Reader idValue = reader.required("id");
  const std::optional<Uuid> id = Uuid::parse(idValue.asString());
  // This has to throw, because the next line dereferences the optional; the same holds for the
  // side below.
  if (!id) idValue.failCorrupted("Attempted to decode UUID from invalid UUID string.");
  group.id = *id;
  group.name = reader.stringAt("name");
  group.members = reader.stringAt("members");
  const Json::Reader sideValue = reader.required("side");
  const std::optional<KerningSide> side = kerningSideNamed(sideValue.asString());
  if (!side) sideValue.failCorrupted("Cannot initialize KerningSide from invalid String value.");
  group.side = *side;
  return group;
}

// Neither side is checked here for being one character or a reference to an existing group.
KerningClassPair decodeClassPair(const Json::Reader& reader) {
  KerningClassPair pair;
  pair.left = reader.stringAt("left");
  pair.right = reader.stringAt("right");
  pair.quarters = reader.intAt<std::int64_t>("quarters");
  return pair;
}

}  // namespace kadrill::KerningJson
