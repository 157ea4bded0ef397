#pragma once
// A list of characters (texts) that is a value type with cheap copies, for the character lists of
// a font's sections, which run to tens of thousands for a large font: the characters lie in chunks
// of at most `chunkCapacity`, and a spine lists the chunks in order. Copies share the chunks, and
// nothing shared is ever changed: an insertion or a removal copies the spine (a pointer per chunk)
// and the one chunk it touches, so a list carried forward from another by one key shares all of
// its other chunks with it. Equality skips the chunks both lists share.
//
// Reads as the std::vector it stands for where the lists' readers need it: size, index, iteration,
// equality. Like std::vector, a list may be read from many threads at once.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill {

class CharacterList {
 public:
  using value_type = std::string;
  using size_type = std::size_t;

  // A chunk splits in two when an insertion takes it past this size.
  static constexpr std::size_t chunkCapacity = 256;

  // Something worked out from one chunk's characters alone (an index over them): made the first
  // time it is asked for and kept with the chunk, so that every list sharing the chunk shares it
  // and a change makes it again for the one chunk it copied.
  struct ChunkMemo {
    virtual ~ChunkMemo() = default;
  };

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const_iterator() = default;
    reference operator*() const { return list_->chunks_[chunk_]->items[offset_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++offset_ == list_->chunks_[chunk_]->items.size()) {
        ++chunk_;
        offset_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.chunk_ == b.chunk_ && a.offset_ == b.offset_; }
    // How many characters lie from b to a (iterators of one list).
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index()) - static_cast<difference_type>(b.index());
    }
    // The index of the character it stands at (the size at the end).
    std::size_t index() const { return list_->chunkStart(chunk_) + offset_; }

   private:
    friend class CharacterList;
    friend bool operator==(const CharacterList& a, const CharacterList& b);
    const_iterator(const CharacterList* list, std::size_t chunk, std::size_t offset) : list_(list), chunk_(chunk), offset_(offset) {}
    const CharacterList* list_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t offset_ = 0;
  };
  using iterator = const_iterator;

  CharacterList() = default;
  CharacterList(std::vector<std::string> characters);  // NOLINT: stands for the vector it holds
  CharacterList(std::initializer_list<std::string> characters) : CharacterList(std::vector<std::string>(characters)) {}

  std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  bool empty() const { return ends_.empty(); }
  const std::string& operator[](std::size_t index) const;
  // The character at the index; throws std::out_of_range past the end.
  const std::string& at(std::size_t index) const;
  const std::string& front() const { return chunks_.front()->items.front(); }
  const std::string& back() const { return chunks_.back()->items.back(); }
  const_iterator begin() const { return {this, 0, 0}; }
  const_iterator end() const { return {this, chunks_.size(), 0}; }
  // The iterator at the index (end() at the size).
  const_iterator iteratorAt(std::size_t index) const;
  std::vector<std::string> toVector() const { return {begin(), end()}; }

  void push_back(std::string character);
  // Before the character at the index (at the end for the size).
  void insert(std::size_t index, std::string character);
  void erase(std::size_t index);
  // The other list's characters after these, its chunks shared.
  void append(const CharacterList& other);

  // The index of the first character that `less` does not order before the value, the characters
  // being ordered by it (a binary search: over the chunks by their last character, then within one).
  std::size_t lowerBound(std::string_view value, const std::function<bool(std::string_view, std::string_view)>& less) const;

  // The chunks, in order, and where each begins.
  std::size_t chunkCount() const { return chunks_.size(); }
  const std::vector<std::string>& chunk(std::size_t index) const { return chunks_[index]->items; }
  std::size_t chunkStart(std::size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
  // The chunk's memo of this kind, made by `make` from its characters the first time any list
  // holding the chunk asks. One kind of memo per chunk: every caller asks for the same kind.
  template <typename Memo>
  const Memo& chunkMemo(std::size_t index, const std::function<std::unique_ptr<Memo>(const std::vector<std::string>&)>& make) const {
    const Chunk& chunk = *chunks_[index];
    std::call_once(chunk.memoMade, [&] { chunk.memo = make(chunk.items); });
    return static_cast<const Memo&>(*chunk.memo);
  }
  // How many of this list's chunks the other list holds too (the same chunk, not an equal copy).
  std::size_t sharedChunks(const CharacterList& other) const;

  friend bool operator==(const CharacterList& a, const CharacterList& b);
  friend bool operator==(const CharacterList& a, const std::vector<std::string>& b);

 private:
  struct Chunk {
    std::vector<std::string> items;  // never empty
    mutable std::once_flag memoMade;
    mutable std::unique_ptr<ChunkMemo> memo;
  };
  // The chunk that holds the index.
  std::size_t chunkOf(std::size_t index) const;
  // The chunk ready to be changed: a fresh one with its characters (moved when no other list
  // holds it), so that a memo made from the old characters never stays with the new ones.
  std::vector<std::string>& changing(std::size_t chunk);

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::vector<std::size_t> ends_;  // one past each chunk's last character
};

}  // namespace kadrill
