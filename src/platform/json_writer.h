#pragma once
// JSON text written straight into one string, byte for byte as Json::write() writes a tree with
// the pretty option: two-space indentation, one member or element per line, "{}" and "[]" for
// empty containers, strings escaped alike and doubles in the same shortest form. It builds no
// tree, so writing a large document costs little more than its bytes. The caller puts the
// members of each object in the order wanted (ascending key order for a sorted text).
//
// A writer holds nothing but its own text, so writers on different threads do not meet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill::Json {

class PrettyWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // A member's key; its value is the next one written.
  void key(std::string_view key);

  // Throws EncodeError on text that is not UTF-8.
  void string(std::string_view text);
  void integer(std::int64_t value);
  void unsignedInteger(std::uint64_t value);
  // Throws EncodeError on NaN and infinities.
  void number(double value);
  void boolean(bool value);
  void null();

  // The text so far; the writer is left empty.
  std::string take() { return std::move(out_); }
  // Room for a text of about this length, taken in large pages when it is large.
  void reserve(std::size_t bytes);

 private:
  void beforeValue();
  void newLine();
  void quoted(std::string_view text);
  std::string out_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

}  // namespace kadrill::Json
