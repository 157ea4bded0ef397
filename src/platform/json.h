#pragma once
// JSON reading and writing. Trees to build, change and write are nlohmann-json's; a text that is
// only read, such as a font document file, goes through simdjson's parser into a Document, which
// is many times faster and allocates nothing per value. Either way reading keeps the coding path
// of every value and fails with one of four kinds, as the document decoder and the salvage of
// damaged files need: a value of the wrong type, a required value that is null, a missing key, or
// corrupted data (a number that does not fit, a malformed text form, text that is no JSON at
// all). Messages never quote the bytes that were read. Writing refuses NaN and infinities
// instead of writing null.

#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill::Json {

using Value = nlohmann::json;                 // a parsed tree (object keys sorted)
using OrderedValue = nlohmann::ordered_json;  // a tree to write, keys in insertion order

enum class ErrorKind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };
const char* errorKindName(ErrorKind kind);

// Coding path elements are object keys, or "Index N" for array elements.
using CodingPath = std::vector<std::string>;

class DecodeError : public std::runtime_error {
 public:
  DecodeError(ErrorKind kind, CodingPath path, std::string description, std::string missingKey = {});
  ErrorKind kind;
  CodingPath codingPath;
  std::string missingKey;  // the key that was not found, for keyNotFound
  std::string description;
};

class EncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses text; anything that is not one JSON value fails with dataCorrupted and an empty path.
Value parse(std::string_view text);
// Parses text whose top level must be an object; another top level fails with typeMismatch.
Value parseObject(std::string_view text);

class Document;

// One value of a parsed tree or Document together with its coding path. A Reader of a Document
// works out its path only when it fails, so walking a large document copies no paths.
class Reader {
 public:
  explicit Reader(const Value& value, CodingPath path = {});

  CodingPath codingPath() const;
  bool isNull() const;

  // Keyed access; the value must be an object (typeMismatch otherwise).
  bool contains(std::string_view key) const;                    // present, null or not
  bool has(std::string_view key) const;                         // present and not null
  Reader required(std::string_view key) const;                  // keyNotFound when absent, valueNotFound when null
  std::optional<Reader> optional(std::string_view key) const;   // nullopt when absent or null
  std::vector<std::pair<std::string, Reader>> members() const;  // in key order
  // The same members with their keys read in place: each key lives as long as the tree or
  // Document, so a large object's keys are not copied.
  std::vector<std::pair<std::string_view, Reader>> memberViews() const;

  // Array access; the value must be an array (typeMismatch otherwise).
  std::vector<Reader> elements() const;

  // Scalars. Integers must be whole numbers that fit the type (dataCorrupted otherwise);
  // a value of another JSON type fails with typeMismatch, null with valueNotFound.
  bool asBool() const;
  double asDouble() const;
  std::string asString() const;
  template <std::integral T>
  T asInt() const {
    if constexpr (std::is_signed_v<T>) {
      std::int64_t v = asInt64();
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) failDoesNotFit();
      return static_cast<T>(v);
    } else {
      std::uint64_t v = asUInt64();
      if (v > std::numeric_limits<T>::max()) failDoesNotFit();
      return static_cast<T>(v);
    }
  }

  // Shorthands for a required or optional member.
  template <std::integral T>
  T intAt(std::string_view key) const {
    return required(key).asInt<T>();
  }
  template <std::integral T>
  std::optional<T> intIfPresent(std::string_view key) const {
    auto r = optional(key);
    return r ? std::optional<T>(r->asInt<T>()) : std::nullopt;
  }
  bool boolAt(std::string_view key) const { return required(key).asBool(); }
  std::optional<bool> boolIfPresent(std::string_view key) const;
  double doubleAt(std::string_view key) const { return required(key).asDouble(); }
  std::optional<double> doubleIfPresent(std::string_view key) const;
  std::string stringAt(std::string_view key) const { return required(key).asString(); }
  std::optional<std::string> stringIfPresent(std::string_view key) const;

  // Fails at this value's path.
  [[noreturn]] void fail(ErrorKind kind, std::string description) const;
  [[noreturn]] void failCorrupted(std::string description) const { fail(ErrorKind::dataCorrupted, std::move(description)); }

 private:
  std::int64_t asInt64() const;
  std::uint64_t asUInt64() const;
  [[noreturn]] void failDoesNotFit() const;
  [[noreturn]] void failType(const char* expected) const;
  void requireObject() const;
  const char* typeName() const;
  friend class Document;
  friend class Parser;
  struct Tape;
  Reader(const Tape* tape, std::size_t index) : tape_(tape), index_(index) {}
  std::optional<std::size_t> find(std::string_view key) const;  // the value's tape index
  Reader child(std::size_t index, std::string_view key) const;
  template <typename Key>
  std::vector<std::pair<Key, Reader>> membersKeyedBy() const;
  const Value* value_ = nullptr;
  CodingPath path_;
  const Tape* tape_ = nullptr;  // set for a value of a Document, with index_ its place on the tape
  std::size_t index_ = 0;
};

// A text parsed for reading; it accepts exactly the texts parse() accepts and reads them alike:
// the same numbers (a text with a number no 64-bit integer or double holds is read as parse()
// reads it), the last of equal keys, members in ascending key order. Texts nested deeper than
// the fast parser goes are read through parse(), so any depth is read without recursion. The
// Document must outlive the Readers of its values; Readers may be used from several threads.
class Document {
 public:
  // Fails like parse().
  static Document parse(std::string_view text);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  Reader root() const;

 private:
  Document();
  std::unique_ptr<Reader::Tape> tape_;
  std::unique_ptr<Value> tree_;  // when the text went through parse()
};

// Parses one text after another into buffers it keeps, each text read as Document reads it:
// many small texts cost the allocations of the largest once, not one set each.
class Parser {
 public:
  Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser();

  // The text's root, valid until the next parse or the parser's end. Fails like parse().
  Reader parse(std::string_view text);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Adds a member to an object without looking for an equal key first, which operator[] does by
// walking every member: building a map of n distinct keys that way takes n² comparisons. Only for
// keys the caller knows to be distinct (keys of a map, fixed field names).
void appendMember(OrderedValue& object, std::string key, OrderedValue value);

struct WriteOptions {
  bool pretty = false;      // two-space indentation
  bool sortedKeys = false;  // object keys in ascending code-point order
};

// Writes a tree as UTF-8 text; throws EncodeError on a NaN or infinite number.
std::string write(const OrderedValue& value, const WriteOptions& options = {});
std::string write(OrderedValue&& value, const WriteOptions& options = {});  // sorts in place
std::string write(const Value& value, const WriteOptions& options = {});

}  // namespace kadrill::Json
