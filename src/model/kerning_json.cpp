#include "model/kerning_json.h"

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

void writeSortedGroup(Json::PrettyWriter& writer, const KerningGroup& group) {
  writer.beginObject();
  writer.key("id");
  writer.string(group.id.string());
  writer.key("members");
  writer.string(group.members);
  writer.key("name");
  writer.string(group.name);
  writer.key("side");
  writer.string(kerningSideName(group.side));
  writer.endObject();
}

void writeSortedClassPair(Json::PrettyWriter& writer, const KerningClassPair& pair) {
  writer.beginObject();
  writer.key("left");
  writer.string(pair.left);
  writer.key("quarters");
  writer.integer(pair.quarters);
  writer.key("right");
  writer.string(pair.right);
  writer.endObject();
}

KerningGroup decodeGroup(const Json::Reader& reader) {
  KerningGroup group;
  const Json::Reader idValue = reader.required("id");
  const std::optional<Uuid> id = Uuid::parse(idValue.asString());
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

KerningClassPair decodeClassPair(const Json::Reader& reader) {
  KerningClassPair pair;
  pair.left = reader.stringAt("left");
  pair.right = reader.stringAt("right");
  pair.quarters = reader.intAt<std::int64_t>("quarters");
  return pair;
}

}  // namespace kadrill::KerningJson
