#pragma once
// JSON text written straight into one string, byte for byte as Json::write() writes a tree: in
// the pretty layout two-space indentation, one member or element per line and "{}" and "[]" for
// empty containers; in the compact one no white space at all; in both, strings escaped alike and
// doubles in the same shortest form. It builds no tree, so writing a large document costs little
// more than its bytes. The caller puts the members of each object in the order wanted.
//
// A writer holds nothing but its own text, so writers on different threads do not meet.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill::Json {

// The order a value's writer puts an object's members in: ascending key order, as a sorted tree
// writes them, or the order the value's own tree form appends them in.
enum class KeyOrder { sorted, declared };

class TextWriter {
 public:
  enum class Layout { pretty, compact };
  explicit TextWriter(Layout layout = Layout::pretty) : compact_(layout == Layout::compact) {}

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
  bool compact_;
  std::string out_;
  std::vector<bool> empty_;  // per open container: nothing written in it yet
  bool afterKey_ = false;
};

// The member names of one kind of object in declared order, with their ascending order worked
// out once, when the program is compiled.
template <std::size_t N>
struct MemberNames {
  std::array<std::string_view, N> declared;
  std::array<std::size_t, N> ascending{};
  constexpr explicit MemberNames(std::array<std::string_view, N> names) : declared(names) {
    for (std::size_t i = 0; i < N; ++i) ascending[i] = i;
    std::sort(ascending.begin(), ascending.end(), [this](std::size_t a, std::size_t b) { return declared[a] < declared[b]; });
  }
};

// One object: `write(member, name)` is called for each member, by its declared index, in the
// order asked for; it writes the key and the value, or nothing for a member left out.
template <std::size_t N, typename Write>
void writeObject(TextWriter& writer, const MemberNames<N>& names, KeyOrder order, Write write) {
  writer.beginObject();
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t member = order == KeyOrder::sorted ? names.ascending[i] : i;
    write(member, names.declared[member]);
  }
  writer.endObject();
}

}  // namespace kadrill::Json
