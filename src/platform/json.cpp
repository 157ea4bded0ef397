#include "platform/json.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/memory_advice.h"

namespace kadrill::Json {
namespace {

const char* typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::object:
      return "a dictionary";
    case Value::value_t::array:
      return "an array";
    case Value::value_t::string:
      return "a string";
    case Value::value_t::boolean:
      return "a bool";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      return "a number";
    default:
      return "an unknown value";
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
    default:
      break;
  }
}

}  // namespace

const char* errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::typeMismatch:
      return "typeMismatch";
    case ErrorKind::valueNotFound:
      return "valueNotFound";
    case ErrorKind::keyNotFound:
      return "keyNotFound";
    case ErrorKind::dataCorrupted:
      return "dataCorrupted";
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

// ---- Documents: simdjson's tape
//
// simdjson writes a parsed text as a tape of 64-bit words, one per scalar or container end (and
// a second word holding the value of a number), with the type in the top byte. A container's
// opening word holds the index just past its closing word, so a value is skipped in one step;
// a string's word holds the offset of its length and bytes in the string buffer.

struct Reader::Tape {
  simdjson::dom::document document;
  const std::uint64_t* words = nullptr;
  const std::uint8_t* strings = nullptr;

  char type(std::size_t i) const { return static_cast<char>(words[i] >> 56); }
  std::uint64_t payload(std::size_t i) const { return words[i] & 0x00FF'FFFF'FFFF'FFFFull; }
  // The index of the value after the one at i.
  std::size_t after(std::size_t i) const {
    switch (type(i)) {
      case '{':
      case '[':
        return static_cast<std::uint32_t>(words[i]);
      case 'l':
      case 'u':
      case 'd':
        return i + 2;
      default:
        return i + 1;
    }
  }
  std::string_view string(std::size_t i) const {
    const std::uint8_t* at = strings + payload(i);
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }
  template <typename T>
  T number(std::size_t i) const {
    T out;
    std::memcpy(&out, &words[i + 1], sizeof out);
    return out;
  }
  // The key of each member of the object at i, with the index of its value, in text order.
  template <typename Visit>
  void forEachMember(std::size_t i, Visit visit) const {
    for (std::size_t j = i + 1; type(j) != '}'; j = after(j + 1)) visit(string(j), j + 1);
  }
  template <typename Visit>
  void forEachElement(std::size_t i, Visit visit) const {
    std::size_t position = 0;
    for (std::size_t j = i + 1; type(j) != ']'; j = after(j)) visit(position++, j);
  }

  // Parses the text onto this tape, whose document and the parser have room for it, from
  // `padded`, which has room for the text and the padding simdjson reads past its end. False when
  // simdjson refuses what parse() reads otherwise (integers beyond 64 bits, which parse() takes as
  // doubles, and nesting deeper than its stack): it fails without naming the place, and parse()
  // gives the verdict and the tree.
  bool parse(simdjson::dom::parser& parser, std::string_view json, char* padded) {
    std::memcpy(padded, json.data(), json.size());
    std::memset(padded + json.size(), 0, simdjson::SIMDJSON_PADDING);
    simdjson::dom::element root;
    if (parser.parse_into_document(document, padded, json.size(), /*realloc_if_needed=*/false).get(root)) return false;
    words = document.tape.get();
    strings = document.string_buf.get();
    return true;
  }
};

Document::Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

namespace {

// A text without its UTF-8 byte order mark, which parse() skips.
std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

}  // namespace

Document Document::parse(std::string_view text) {
  Document out;
  const std::string_view json = withoutByteOrderMark(text);
  auto tape = std::make_unique<Reader::Tape>();
  simdjson::dom::parser parser;  // its working buffers go when it does; the document stays
  // The parser's buffers are sized by the text and filled once: a large text gets them in large
  // pages (each is at least as long as the length advised). A text too large for simdjson, or
  // empty, is left to parse().
  if (json.empty() || parser.allocate(json.size()) != simdjson::SUCCESS || tape->document.allocate(json.size()) != simdjson::SUCCESS) {
    out.tree_ = std::make_unique<Value>(Json::parse(text));
    return out;
  }
  MemoryAdvice::preferLargePages(parser.implementation->structural_indexes.get(), json.size() * sizeof(std::uint32_t));
  MemoryAdvice::preferLargePages(tape->document.tape.get(), json.size() * sizeof(std::uint64_t));
  MemoryAdvice::preferLargePages(tape->document.string_buf.get(), json.size() * 5 / 3);
  const std::unique_ptr<char[]> padded(new char[json.size() + simdjson::SIMDJSON_PADDING]);
  MemoryAdvice::preferLargePages(padded.get(), json.size());
  if (tape->parse(parser, json, padded.get())) {
    out.tape_ = std::move(tape);
    return out;
  }
  out.tree_ = std::make_unique<Value>(Json::parse(text));
  return out;
}

// ---- Parser

struct Parser::State {
  simdjson::dom::parser parser;
  Reader::Tape tape;
  std::unique_ptr<char[]> padded;
  std::size_t room = 0;  // what the parser, the document and the padded copy have room for
  std::unique_ptr<Value> tree;
};

Parser::Parser() : state_(std::make_unique<State>()) {}
Parser::~Parser() = default;

Reader Parser::parse(std::string_view text) {
  State& state = *state_;
  state.tree.reset();
  const std::string_view json = withoutByteOrderMark(text);
  if (!json.empty() && json.size() > state.room) {
    // Room to grow into, so that texts of about one size allocate once.
    const std::size_t room = std::max(json.size(), state.room * 2);
    state.room = 0;
    state.padded.reset(new char[room + simdjson::SIMDJSON_PADDING]);
    if (state.parser.allocate(room) == simdjson::SUCCESS && state.tape.document.allocate(room) == simdjson::SUCCESS) state.room = room;
  }
  if (!json.empty() && json.size() <= state.room && state.tape.parse(state.parser, json, state.padded.get())) return Reader(&state.tape, 1);
  state.tree = std::make_unique<Value>(Json::parse(text));
  return Reader(*state.tree);
}

Reader Document::root() const {
  if (tree_) return Reader(*tree_);
  return Reader(tape_.get(), 1);  // word 0 is the root word
}

// ---- Reader

Reader::Reader(const Value& value, CodingPath path) : value_(&value), path_(std::move(path)) {}

CodingPath Reader::codingPath() const {
  if (!tape_) return path_;
  // Down from the root to this value, through the container that holds it at each level.
  CodingPath out;
  const Tape& tape = *tape_;
  std::size_t at = 1;
  while (at != index_) {
    std::size_t next = at;
    if (tape.type(at) == '{') {
      tape.forEachMember(at, [&](std::string_view key, std::size_t value) {
        if (value <= index_ && index_ < tape.after(value)) {
          out.emplace_back(key);
          next = value;
        }
      });
    } else {
      tape.forEachElement(at, [&](std::size_t position, std::size_t value) {
        if (value <= index_ && index_ < tape.after(value)) {
          out.push_back("Index " + std::to_string(position));
          next = value;
        }
      });
    }
    at = next;
  }
  return out;
}

const char* Reader::typeName() const {
  if (!tape_) return Json::typeName(*value_);
  switch (tape_->type(index_)) {
    case 'n':
      return "null";
    case '{':
      return "a dictionary";
    case '[':
      return "an array";
    case '"':
      return "a string";
    case 't':
    case 'f':
      return "a bool";
    default:
      return "a number";
  }
}

bool Reader::isNull() const { return tape_ ? tape_->type(index_) == 'n' : value_->is_null(); }

void Reader::fail(ErrorKind kind, std::string description) const { throw DecodeError(kind, codingPath(), std::move(description)); }

void Reader::failType(const char* expected) const {
  if (isNull()) fail(ErrorKind::valueNotFound, std::string("Expected ") + expected + " value but found null instead.");
  fail(ErrorKind::typeMismatch, std::string("Expected to decode ") + expected + " but found " + typeName() + " instead.");
}

void Reader::failDoesNotFit() const { fail(ErrorKind::dataCorrupted, "Parsed JSON number does not fit the expected integer type."); }

void Reader::requireObject() const {
  if (tape_ ? tape_->type(index_) != '{' : !value_->is_object()) failType("a dictionary");
}

std::optional<std::size_t> Reader::find(std::string_view key) const {
  // Of equal keys the last counts, as in a parsed tree.
  std::optional<std::size_t> found;
  tape_->forEachMember(index_, [&](std::string_view name, std::size_t value) {
    if (name == key) found = value;
  });
  return found;
}

Reader Reader::child(std::size_t index, std::string_view key) const {
  if (tape_) return Reader(tape_, index);
  return Reader(*value_, extend(path_, std::string(key)));
}

bool Reader::contains(std::string_view key) const {
  requireObject();
  if (tape_) return find(key).has_value();
  return value_->find(key) != value_->end();
}

bool Reader::has(std::string_view key) const {
  const std::optional<Reader> value = optional(key);
  return value.has_value();
}

Reader Reader::required(std::string_view key) const {
  requireObject();
  std::optional<Reader> value;
  if (tape_) {
    if (const std::optional<std::size_t> index = find(key)) value = Reader(tape_, *index);
  } else if (auto it = value_->find(key); it != value_->end()) {
    value = Reader(*it, extend(path_, std::string(key)));
  }
  if (!value)
    throw DecodeError(ErrorKind::keyNotFound, codingPath(), "No value associated with key \"" + std::string(key) + "\".", std::string(key));
  if (value->isNull()) throw DecodeError(ErrorKind::valueNotFound, value->codingPath(), "Expected a value but found null instead.");
  return *value;
}

std::optional<Reader> Reader::optional(std::string_view key) const {
  requireObject();
  if (tape_) {
    const std::optional<std::size_t> index = find(key);
    if (!index || tape_->type(*index) == 'n') return std::nullopt;
    return Reader(tape_, *index);
  }
  auto it = value_->find(key);
  if (it == value_->end() || it->is_null()) return std::nullopt;
  return Reader(*it, extend(path_, std::string(key)));
}

template <typename Key>
std::vector<std::pair<Key, Reader>> Reader::membersKeyedBy() const {
  requireObject();
  std::vector<std::pair<Key, Reader>> out;
  if (!tape_) {
    out.reserve(value_->size());
    for (auto it = value_->begin(); it != value_->end(); ++it) out.emplace_back(it.key(), Reader(it.value(), extend(path_, it.key())));
    return out;
  }
  std::size_t count = 0;
  tape_->forEachMember(index_, [&count](std::string_view, std::size_t) { ++count; });
  out.reserve(count);
  bool ascending = true;
  tape_->forEachMember(index_, [&](std::string_view key, std::size_t value) {
    if (!out.empty() && !(std::string_view(out.back().first) < key)) ascending = false;
    out.emplace_back(key, Reader(tape_, value));
  });
  if (ascending) return out;
  // Key order, and of equal keys only the last, as in a parsed tree.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<Key, Reader>> unique;
  unique.reserve(out.size());
  for (auto& member : out) {
    if (!unique.empty() && unique.back().first == member.first) {
      unique.back() = std::move(member);
    } else {
      unique.push_back(std::move(member));
    }
  }
  return unique;
}

std::vector<std::pair<std::string, Reader>> Reader::members() const { return membersKeyedBy<std::string>(); }

std::vector<std::pair<std::string_view, Reader>> Reader::memberViews() const { return membersKeyedBy<std::string_view>(); }

std::vector<Reader> Reader::elements() const {
  std::vector<Reader> out;
  if (tape_) {
    if (tape_->type(index_) != '[') failType("an array");
    std::size_t count = 0;
    tape_->forEachElement(index_, [&count](std::size_t, std::size_t) { ++count; });
    out.reserve(count);
    tape_->forEachElement(index_, [&](std::size_t, std::size_t value) { out.push_back(Reader(tape_, value)); });
    return out;
  }
  if (!value_->is_array()) failType("an array");
  out.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) out.emplace_back((*value_)[i], extend(path_, "Index " + std::to_string(i)));
  return out;
}

bool Reader::asBool() const {
  if (tape_) {
    const char type = tape_->type(index_);
    if (type != 't' && type != 'f') failType("a bool");
    return type == 't';
  }
  if (!value_->is_boolean()) failType("a bool");
  return value_->get<bool>();
}

double Reader::asDouble() const {
  if (tape_) {
    switch (tape_->type(index_)) {
      case 'l':
        return static_cast<double>(tape_->number<std::int64_t>(index_));
      case 'u':
        return static_cast<double>(tape_->number<std::uint64_t>(index_));
      case 'd':
        return tape_->number<double>(index_);
      default:
        failType("a number");
    }
  }
  if (!value_->is_number()) failType("a number");
  return value_->get<double>();
}

std::string Reader::asString() const {
  if (tape_) {
    if (tape_->type(index_) != '"') failType("a string");
    return std::string(tape_->string(index_));
  }
  if (!value_->is_string()) failType("a string");
  return value_->get<std::string>();
}

std::int64_t Reader::asInt64() const {
  double d = 0;
  if (tape_) {
    switch (tape_->type(index_)) {
      case 'l':
        return tape_->number<std::int64_t>(index_);
      case 'u': {
        const auto v = tape_->number<std::uint64_t>(index_);
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) failDoesNotFit();
        return static_cast<std::int64_t>(v);
      }
      case 'd':
        d = tape_->number<double>(index_);
        break;
      default:
        failType("a number");
    }
  } else {
    if (!value_->is_number()) failType("a number");
    if (value_->is_number_integer() && !value_->is_number_unsigned()) return value_->get<std::int64_t>();
    if (value_->is_number_unsigned()) {
      auto v = value_->get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) failDoesNotFit();
      return static_cast<std::int64_t>(v);
    }
    d = value_->get<double>();
  }
  // Whole numbers written with a fraction or exponent ("3.0", "1e2") read as integers.
  if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) failDoesNotFit();
  return static_cast<std::int64_t>(d);
}

std::uint64_t Reader::asUInt64() const {
  double d = 0;
  if (tape_) {
    switch (tape_->type(index_)) {
      case 'u':
        return tape_->number<std::uint64_t>(index_);
      case 'l': {
        const auto v = tape_->number<std::int64_t>(index_);
        if (v < 0) failDoesNotFit();
        return static_cast<std::uint64_t>(v);
      }
      case 'd':
        d = tape_->number<double>(index_);
        break;
      default:
        failType("a number");
    }
  } else {
    if (!value_->is_number()) failType("a number");
    if (value_->is_number_unsigned()) return value_->get<std::uint64_t>();
    if (value_->is_number_integer()) {
      auto v = value_->get<std::int64_t>();
      if (v < 0) failDoesNotFit();
      return static_cast<std::uint64_t>(v);
    }
    d = value_->get<double>();
  }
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
