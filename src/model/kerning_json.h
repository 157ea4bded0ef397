#pragma once
// The JSON objects of a kerning group and a class pair inside a font document. Both are written
// with every key, in field order, and read with every key required: a missing key, null, a value
// of the wrong JSON type, an id that is no UUID or an unknown side fails with the reader's coding
// path and error kind. Other keys are ignored. Class-pair values are read as they stand; the
// document's repair brings them into range.

#include "model/kerning_group.h"
#include "platform/json.h"
#include "platform/json_writer.h"

namespace kadrill::KerningJson {

Json::OrderedValue encodeGroup(const KerningGroup& group);
Json::OrderedValue encodeClassPair(const KerningClassPair& pair);
// The same objects written straight into the text, their keys in either order.
void writeGroup(Json::TextWriter& writer, const KerningGroup& group, Json::KeyOrder order);
void writeClassPair(Json::TextWriter& writer, const KerningClassPair& pair, Json::KeyOrder order);

// Each throws Json::DecodeError.
KerningGroup decodeGroup(const Json::Reader& reader);
KerningClassPair decodeClassPair(const Json::Reader& reader);

}  // namespace kadrill::KerningJson
