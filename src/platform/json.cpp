#include "platform/json.h"

#include <algorithm>
#include <cmath>

namespace kadrill::Json {
namespace {

const char* typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::object: return "a dictionary";
    case Value::value_t::array: return "an array";
    case Value::value_t::string: return "a string";
    case Value::value_t::boolean: return "a bool";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "a number";
    default: return "an unknown value";
  }
}

CodingPath extend(const CodingPath& path, std::string element) {
  CodingPath out = path;
  out.push_back(std::move(element));
  return out;
}

template <typename Tree>
void checkFinite(const Tree& value) {
  switch (value.type()) {
    case Tree::value_t::number_float:
      if (!std::isfinite(value.template get<double>())) throw EncodeError("Unable to encode a number that is not finite.");
      break;
    case Tree::value_t::object:
    case Tree::value_t::array:
      for (const auto& element : value) checkFinite(element);
      break;
    default: break;
  }
}

}  // namespace

const char* errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::typeMismatch: return "typeMismatch";
    case ErrorKind::valueNotFound: return "valueNotFound";
    case ErrorKind::keyNotFound: return "keyNotFound";
    case ErrorKind::dataCorrupted: return "dataCorrupted";
  }
  return "dataCorrupted";
}

DecodeError::DecodeError(ErrorKind k, CodingPath path, std::string desc, std::string missing)
    : std::runtime_error(desc), kind(k), codingPath(std::move(path)), missingKey(std::move(missing)), description(std::move(desc)) {}

Value parse(std::string_view text) {
  Value out = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) throw DecodeError(ErrorKind::dataCorrupted, {}, "The given data was not valid JSON.");
  return out;
}

Value parseObject(std::string_view text) {
  Value out = parse(text);
  if (!out.is_object())
    throw DecodeError(ErrorKind::typeMismatch, {}, std::string("Expected to decode a dictionary but found ") + typeName(out) + " instead.");
  return out;
}

Reader::Reader(const Value& value, CodingPath path) : value_(&value), path_(std::move(path)) {}

void Reader::fail(ErrorKind kind, std::string description) const { throw DecodeError(kind, path_, std::move(description)); }

void Reader::failType(const char* expected) const {
  if (value_->is_null()) fail(ErrorKind::valueNotFound, std::string("Expected ") + expected + " value but found null instead.");
  fail(ErrorKind::typeMismatch, std::string("Expected to decode ") + expected + " but found " + typeName(*value_) + " instead.");
}

void Reader::failDoesNotFit() const { fail(ErrorKind::dataCorrupted, "Parsed JSON number does not fit the expected integer type."); }

void Reader::requireObject() const {
  if (!value_->is_object()) failType("a dictionary");
}

bool Reader::contains(std::string_view key) const {
  requireObject();
  return value_->find(key) != value_->end();
}

bool Reader::has(std::string_view key) const {
  requireObject();
  auto it = value_->find(key);
  return it != value_->end() && !it->is_null();
}

Reader Reader::required(std::string_view key) const {
  requireObject();
  auto it = value_->find(key);
  if (it == value_->end())
    throw DecodeError(ErrorKind::keyNotFound, path_, "No value associated with key \"" + std::string(key) + "\".", std::string(key));
  if (it->is_null())
    throw DecodeError(ErrorKind::valueNotFound, extend(path_, std::string(key)), "Expected a value but found null instead.");
  return Reader(*it, extend(path_, std::string(key)));
}

std::optional<Reader> Reader::optional(std::string_view key) const {
  requireObject();
  auto it = value_->find(key);
  if (it == value_->end() || it->is_null()) return std::nullopt;
  return Reader(*it, extend(path_, std::string(key)));
}

std::vector<std::pair<std::string, Reader>> Reader::members() const {
  requireObject();
  std::vector<std::pair<std::string, Reader>> out;
  out.reserve(value_->size());
  for (auto it = value_->begin(); it != value_->end(); ++it) out.emplace_back(it.key(), Reader(it.value(), extend(path_, it.key())));
  return out;
}

std::vector<Reader> Reader::elements() const {
  if (!value_->is_array()) failType("an array");
  std::vector<Reader> out;
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) out.emplace_back((*value_)[i], extend(path_, "Index " + std::to_string(i)));
  return out;
}

bool Reader::asBool() const {
  if (!value_->is_boolean()) failType("a bool");
  return value_->get<bool>();
}

double Reader::asDouble() const {
  if (!value_->is_number()) failType("a number");
  return value_->get<double>();
}

std::string Reader::asString() const {
  if (!value_->is_string()) failType("a string");
  return value_->get<std::string>();
}

std::int64_t Reader::asInt64() const {
  if (!value_->is_number()) failType("a number");
  if (value_->is_number_integer() && !value_->is_number_unsigned()) return value_->get<std::int64_t>();
  if (value_->is_number_unsigned()) {
    auto v = value_->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) failDoesNotFit();
    return static_cast<std::int64_t>(v);
  }
  double d = value_->get<double>();
  // Whole numbers written with a fraction or exponent ("3.0", "1e2") read as integers.
  if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) failDoesNotFit();
  return static_cast<std::int64_t>(d);
}

std::uint64_t Reader::asUInt64() const {
  if (!value_->is_number()) failType("a number");
  if (value_->is_number_unsigned()) return value_->get<std::uint64_t>();
  if (value_->is_number_integer()) {
    auto v = value_->get<std::int64_t>();
    if (v < 0) failDoesNotFit();
    return static_cast<std::uint64_t>(v);
  }
  double d = value_->get<double>();
  if (!std::isfinite(d) || d != std::trunc(d) || d < 0 || d >= 1.8446744073709552e19) failDoesNotFit();
  return static_cast<std::uint64_t>(d);
}

std::optional<bool> Reader::boolIfPresent(std::string_view key) const {
  auto r = optional(key);
  return r ? std::optional<bool>(r->asBool()) : std::nullopt;
}
std::optional<double> Reader::doubleIfPresent(std::string_view key) const {
  auto r = optional(key);
  return r ? std::optional<double>(r->asDouble()) : std::nullopt;
}
std::optional<std::string> Reader::stringIfPresent(std::string_view key) const {
  auto r = optional(key);
  return r ? std::optional<std::string>(r->asString()) : std::nullopt;
}

void appendMember(OrderedValue& object, std::string key, OrderedValue value) {
  object.get_ref<OrderedValue::object_t&>().emplace_back(std::move(key), std::move(value));
}

namespace {

// Puts every object's members in ascending key order, in place; of equal keys the first stays.
// Far cheaper than copying the tree into sorted maps: arrays and scalars are not touched.
void sortMembers(OrderedValue& value) {
  if (value.is_array()) {
    for (OrderedValue& element : value) sortMembers(element);
    return;
  }
  if (!value.is_object()) return;
  auto& object = value.get_ref<OrderedValue::object_t&>();
  for (auto& member : object) sortMembers(member.second);
  // The map's own operator[] takes a key; index the vector beneath it.
  std::vector<std::pair<const std::string, OrderedValue>>& members = object;
  bool ascending = true;
  for (std::size_t i = 1; i < members.size() && ascending; ++i) ascending = members[i - 1].first < members[i].first;
  if (ascending) return;
  std::vector<std::size_t> order(members.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto byKey = [&members](std::size_t a, std::size_t b) { return members[a].first < members[b].first; };
  std::stable_sort(order.begin(), order.end(), byKey);
  OrderedValue::object_t sorted;
  sorted.reserve(members.size());
  for (std::size_t i : order) {
    if (!sorted.empty() && sorted.back().first == members[i].first) continue;
    sorted.emplace_back(members[i].first, std::move(members[i].second));
  }
  object = std::move(sorted);
}

std::string dump(const OrderedValue& value, const WriteOptions& options) {
  return value.dump(options.pretty ? 2 : -1, ' ', false, OrderedValue::error_handler_t::strict);
}

}  // namespace

std::string write(OrderedValue&& value, const WriteOptions& options) {
  checkFinite(value);
  if (options.sortedKeys) sortMembers(value);
  return dump(value, options);
}

std::string write(const OrderedValue& value, const WriteOptions& options) {
  if (!options.sortedKeys) {
    checkFinite(value);
    return dump(value, options);
  }
  return write(OrderedValue(value), options);
}

std::string write(const Value& value, const WriteOptions& options) {
  checkFinite(value);
  return value.dump(options.pretty ? 2 : -1, ' ', false, Value::error_handler_t::strict);
}

}  // namespace kadrill::Json
