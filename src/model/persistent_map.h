#pragma once
// A sorted map that is a value type with cheap copies: the entries lie in sorted chunks of at most
// 64, and a spine lists the chunks in order. Copies share the spine, and spines share chunks;
// nothing shared is ever changed. A write copies the spine (one pointer per chunk) and the one
// chunk it touches when another map holds them, and changes them in place when this map is
// their only holder. Equality skips the chunks both maps share, so comparing a map with an
// edited copy of itself costs the chunks that differ, not the entries.
//
// The interface is that of std::map where the glyph tables need it, with one difference: the
// entries cannot be changed through iterators (begin() and find() give const iterators, so
// reading never copies). Change values with operator[], atForWriting(), insert_or_assign() or
// updateEach(). A reference from operator[] or atForWriting() is valid until the map is next changed.
//
// Like std::map and std::vector, a map may be read from many threads at once, and a copy may be
// handed to another thread and changed there while this one is changed here.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kadrill {

template <typename Key, typename Value, typename Compare = std::less<>>
class PersistentMap {
 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<Key, Value>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using key_compare = Compare;
  using reference = const value_type&;
  using const_reference = const value_type&;

  // Chunks split in two when they pass this size, and merge with a neighbour when they fall
  // under a quarter of it.
  static constexpr std::size_t chunkCapacity = 64;

 private:
  using Chunk = std::vector<value_type>;
  using ChunkPointer = std::shared_ptr<Chunk>;
  struct Spine {
    std::vector<ChunkPointer> chunks;  // none empty, in key order
    std::size_t size = 0;
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = PersistentMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const { return (*spine_->chunks[chunk_])[entry_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++entry_ == spine_->chunks[chunk_]->size()) {
        ++chunk_;
        entry_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    const_iterator& operator--() {
      if (entry_ == 0) {
        --chunk_;
        entry_ = spine_->chunks[chunk_]->size();
      }
      --entry_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator before = *this;
      --*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.chunk_ == b.chunk_ && a.entry_ == b.entry_; }

   private:
    friend class PersistentMap;
    const_iterator(const Spine* spine, std::size_t chunk, std::size_t entry) : spine_(spine), chunk_(chunk), entry_(entry) {}
    const Spine* spine_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t entry_ = 0;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using reverse_iterator = const_reverse_iterator;

  PersistentMap() = default;
  explicit PersistentMap(const Compare& compare) : compare_(compare) {}
  PersistentMap(std::initializer_list<value_type> entries) : PersistentMap(entries.begin(), entries.end()) {}
  // Sorted input (another map's entries) fills whole chunks one after another.
  template <typename Iterator>
  PersistentMap(Iterator first, Iterator last) {
    for (; first != last; ++first) emplace(first->first, first->second);
  }

  // ---- reading
  key_compare key_comp() const { return compare_; }
  size_type size() const { return spine_ ? spine_->size : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return const_iterator(spine_.get(), 0, 0); }
  const_iterator end() const { return const_iterator(spine_.get(), chunkCount(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  // The entry at the position in key order, end() from size() on; walks the chunks, not the entries.
  const_iterator nth(size_type position) const {
    for (std::size_t chunk = 0; chunk < chunkCount(); ++chunk) {
      const std::size_t entries = spine_->chunks[chunk]->size();
      if (position < entries) return const_iterator(spine_.get(), chunk, position);
      position -= entries;
    }
    return end();
  }

  template <typename K>
  const_iterator lower_bound(const K& key) const {
    const auto [chunk, entry] = lowerPosition(key);
    return const_iterator(spine_.get(), chunk, entry);
  }
  template <typename K>
  const_iterator upper_bound(const K& key) const {
    const_iterator it = lower_bound(key);
    while (it != end() && !compare_(key, it->first)) ++it;
    return it;
  }
  template <typename K>
  const_iterator find(const K& key) const {
    const const_iterator it = lower_bound(key);
    return it != end() && !compare_(key, it->first) ? it : end();
  }
  template <typename K>
  bool contains(const K& key) const {
    return find(key) != end();
  }
  template <typename K>
  size_type count(const K& key) const {
    return contains(key) ? 1 : 0;
  }
  template <typename K>
  const Value& at(const K& key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("PersistentMap::at: no such key");
    return it->second;
  }

  // ---- writing
  void clear() { spine_.reset(); }
  // The value under the key, inserted value-initialised when absent.
  template <typename K>
  Value& operator[](K&& key) {
    return emplaceAt(std::forward<K>(key), [] { return Value(); }).first;
  }
  // The value under the key, to change; throws std::out_of_range when absent. (Reading goes
  // through std::as_const(map).at(key) or find(), which never copy.)
  template <typename K>
  Value& atForWriting(const K& key) {
    const auto [chunk, entry] = lowerPosition(key);
    if (chunk == chunkCount() || compare_(key, (*spine_->chunks[chunk])[entry].first))
      throw std::out_of_range("PersistentMap::at: no such key");
    return (*ownChunk(chunk))[entry].second;
  }
  template <typename K, typename V>
  std::pair<const_iterator, bool> emplace(K&& key, V&& value) {
    bool made = false;
    Key stored(std::forward<K>(key));
    const auto [chunk, entry] = emplacePosition(
        std::move(stored), [&] { return Value(std::forward<V>(value)); }, made);
    return {const_iterator(spine_.get(), chunk, entry), made};
  }
  template <typename K, typename... Args>
  std::pair<const_iterator, bool> try_emplace(K&& key, Args&&... args) {
    bool made = false;
    const auto [chunk, entry] = emplacePosition(
        Key(std::forward<K>(key)), [&] { return Value(std::forward<Args>(args)...); }, made);
    return {const_iterator(spine_.get(), chunk, entry), made};
  }
  // The hint is not needed: a key past the last one is found as fast.
  template <typename K, typename V>
  const_iterator emplace_hint(const_iterator, K&& key, V&& value) {
    return emplace(std::forward<K>(key), std::forward<V>(value)).first;
  }
  std::pair<const_iterator, bool> insert(const value_type& entry) { return emplace(entry.first, entry.second); }
  template <typename K, typename V>
  std::pair<const_iterator, bool> insert_or_assign(K&& key, V&& value) {
    bool made = false;
    Value given(std::forward<V>(value));
    const auto [chunk, entry] = emplacePosition(
        Key(std::forward<K>(key)), [&] { return given; }, made);
    if (!made) (*ownChunk(chunk))[entry].second = std::move(given);
    return {const_iterator(spine_.get(), chunk, entry), made};
  }
  template <typename K, typename V>
  const_iterator insert_or_assign(const_iterator, K&& key, V&& value) {
    return insert_or_assign(std::forward<K>(key), std::forward<V>(value)).first;
  }
  // The value of the entry at the iterator, to change (valid until the map is next changed).
  Value& writableValue(const_iterator position) { return (*ownChunk(position.chunk_))[position.entry_].second; }
  template <typename K>
  size_type erase(const K& key) {
    const auto [chunk, entry] = lowerPosition(key);
    if (chunk == chunkCount() || compare_(key, (*spine_->chunks[chunk])[entry].first)) return 0;
    eraseAt(chunk, entry);
    return 1;
  }
  // Erases the entry and gives the one after it.
  const_iterator erase(const_iterator position) {
    const auto [chunk, entry] = eraseAt(position.chunk_, position.entry_);
    return const_iterator(spine_.get(), chunk, entry);
  }
  // Calls change(key, value&) for every entry in order, after making every chunk this map's own.
  template <typename Change>
  void updateEach(Change change) {
    for (std::size_t chunk = 0; chunk < chunkCount(); ++chunk)
      for (value_type& entry : *ownChunk(chunk)) change(static_cast<const Key&>(entry.first), entry.second);
  }
  // Erases every entry for which the predicate (key, value) holds; gives how many went.
  template <typename Predicate>
  size_type eraseIf(Predicate predicate) {
    size_type erased = 0;
    for (const_iterator it = begin(); it != end();) {
      if (predicate(it->first, it->second)) {
        it = erase(it);
        ++erased;
      } else {
        ++it;
      }
    }
    return erased;
  }

  // ---- comparing
  // Whether the maps hold the same entries in the same order, by the given test of two entries;
  // chunks the two maps share are taken as equal without a look (the test must hold for an entry
  // and itself).
  template <typename EntryEqual>
  static bool equal(const PersistentMap& a, const PersistentMap& b, EntryEqual entryEqual) {
    if (a.spine_ == b.spine_) return true;
    if (a.size() != b.size()) return false;
    std::size_t chunkA = 0, entryA = 0, chunkB = 0, entryB = 0;
    const std::size_t chunks = a.chunkCount();
    while (chunkA < chunks) {
      const Chunk& x = *a.spine_->chunks[chunkA];
      const Chunk& y = *b.spine_->chunks[chunkB];
      if (entryA == 0 && entryB == 0 && &x == &y) {
        ++chunkA;
        ++chunkB;
        continue;
      }
      if (!entryEqual(x[entryA], y[entryB])) return false;
      if (++entryA == x.size()) ++chunkA, entryA = 0;
      if (++entryB == y.size()) ++chunkB, entryB = 0;
    }
    return true;
  }
  friend bool operator==(const PersistentMap& a, const PersistentMap& b) {
    return equal(a, b, [](const value_type& x, const value_type& y) { return x == y; });
  }
  // Whether the two maps are one stored value (a copy that neither has changed since).
  bool sharesStorageWith(const PersistentMap& other) const { return spine_ == other.spine_; }

  // Calls visit(before, after) for the entries of the two maps that do not lie in storage both
  // share, paired by key and in key order: `before` points into `a`, `after` into `b`, and one of
  // them is null where only one map holds the key. Entries of a shared chunk are passed over
  // unseen, so two copies of one map cost the chunks their edits copied. Gives up once more than
  // `limit` entries were looked at, and gives false then (the visits made stand).
  template <typename Visit>
  static bool forEachDifference(const PersistentMap& a, const PersistentMap& b, std::size_t limit, Visit visit) {
    if (a.spine_ == b.spine_) return true;
    const std::size_t chunksA = a.chunkCount(), chunksB = b.chunkCount();
    std::size_t chunkA = 0, entryA = 0, chunkB = 0, entryB = 0, looked = 0;
    const auto nextA = [&] {
      if (++entryA == a.spine_->chunks[chunkA]->size()) ++chunkA, entryA = 0;
    };
    const auto nextB = [&] {
      if (++entryB == b.spine_->chunks[chunkB]->size()) ++chunkB, entryB = 0;
    };
    while (chunkA < chunksA || chunkB < chunksB) {
      const value_type* x = chunkA < chunksA ? &(*a.spine_->chunks[chunkA])[entryA] : nullptr;
      const value_type* y = chunkB < chunksB ? &(*b.spine_->chunks[chunkB])[entryB] : nullptr;
      if (x == y) {  // one chunk, at one place in both: the rest of it is shared
        ++chunkA, ++chunkB;
        entryA = entryB = 0;
        continue;
      }
      if (++looked > limit) return false;
      if (y == nullptr || (x != nullptr && a.compare_(x->first, y->first))) {
        visit(x, static_cast<const value_type*>(nullptr));
        nextA();
      } else if (x == nullptr || a.compare_(y->first, x->first)) {
        visit(static_cast<const value_type*>(nullptr), y);
        nextB();
      } else {
        visit(x, y);
        nextA();
        nextB();
      }
    }
    return true;
  }

 private:
  std::size_t chunkCount() const { return spine_ ? spine_->chunks.size() : 0; }

  // The first entry whose key is not less than the key, as (chunk, entry); (chunkCount(), 0) when none.
  template <typename K>
  std::pair<std::size_t, std::size_t> lowerPosition(const K& key) const {
    if (!spine_) return {0, 0};
    const std::vector<ChunkPointer>& chunks = spine_->chunks;
    // The first chunk whose last key is not less than the key holds the position.
    const auto chunk =
        std::partition_point(chunks.begin(), chunks.end(), [&](const ChunkPointer& c) { return compare_(c->back().first, key); });
    if (chunk == chunks.end()) return {chunks.size(), 0};
    const auto entry =
        std::partition_point((*chunk)->begin(), (*chunk)->end(), [&](const value_type& e) { return compare_(e.first, key); });
    return {static_cast<std::size_t>(chunk - chunks.begin()), static_cast<std::size_t>(entry - (*chunk)->begin())};
  }

  // The spine, as this map's own.
  Spine& ownSpine() {
    if (!spine_) {
      spine_ = std::make_shared<Spine>();
    } else if (spine_.use_count() != 1) {
      spine_ = std::make_shared<Spine>(*spine_);
    }
    return *spine_;
  }
  // The chunk, as this map's own (and so the spine too).
  Chunk* ownChunk(std::size_t chunk) {
    Spine& spine = ownSpine();
    ChunkPointer& pointer = spine.chunks[chunk];
    if (pointer.use_count() != 1) pointer = std::make_shared<Chunk>(*pointer);
    return pointer.get();
  }

  template <typename Make>
  std::pair<std::size_t, std::size_t> emplacePosition(Key key, Make make, bool& made) {
    auto [chunk, entry] = lowerPosition(key);
    if (chunk < chunkCount() && !compare_(key, (*spine_->chunks[chunk])[entry].first)) {
      made = false;
      return {chunk, entry};
    }
    made = true;
    Spine& spine = ownSpine();
    if (spine.chunks.empty()) {
      spine.chunks.push_back(std::make_shared<Chunk>());
      chunk = 0;
      entry = 0;
    } else if (chunk == spine.chunks.size()) {  // past the last key: the end of the last chunk,
      chunk = spine.chunks.size() - 1;          // or a new chunk after it when that one is full
      entry = spine.chunks[chunk]->size();
      if (entry == chunkCapacity) {
        spine.chunks.push_back(std::make_shared<Chunk>());
        ++chunk;
        entry = 0;
      }
    }
    Chunk* target = ownChunk(chunk);
    target->emplace(target->begin() + static_cast<std::ptrdiff_t>(entry), std::move(key), make());
    ++spine.size;
    if (target->size() > chunkCapacity) {
      const std::size_t half = target->size() / 2;
      auto upper = std::make_shared<Chunk>(std::make_move_iterator(target->begin() + static_cast<std::ptrdiff_t>(half)),
                                           std::make_move_iterator(target->end()));
      target->erase(target->begin() + static_cast<std::ptrdiff_t>(half), target->end());
      spine.chunks.insert(spine.chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
      if (entry >= half) {
        ++chunk;
        entry -= half;
      }
    }
    return {chunk, entry};
  }

  template <typename K, typename Make>
  std::pair<Value&, bool> emplaceAt(K&& key, Make make) {
    bool made = false;
    const auto [chunk, entry] = emplacePosition(Key(std::forward<K>(key)), make, made);
    return {(*ownChunk(chunk))[entry].second, made};
  }

  // Erases one entry; gives the position of the entry after it.
  std::pair<std::size_t, std::size_t> eraseAt(std::size_t chunk, std::size_t entry) {
    Chunk* target = ownChunk(chunk);
    Spine& spine = *spine_;
    target->erase(target->begin() + static_cast<std::ptrdiff_t>(entry));
    --spine.size;
    if (spine.size == 0) {
      spine_.reset();
      return {0, 0};
    }
    if (target->empty()) {
      spine.chunks.erase(spine.chunks.begin() + static_cast<std::ptrdiff_t>(chunk));
      return {chunk, 0};
    }
    // A small chunk joins the next one when both fit in one.
    if (target->size() < chunkCapacity / 4 && chunk + 1 < spine.chunks.size() &&
        target->size() + spine.chunks[chunk + 1]->size() <= chunkCapacity) {
      const Chunk& next = *spine.chunks[chunk + 1];
      target->insert(target->end(), next.begin(), next.end());
      spine.chunks.erase(spine.chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1);
    }
    if (entry == target->size()) return {chunk + 1, 0};
    return {chunk, entry};
  }

  std::shared_ptr<Spine> spine_;  // null when empty
  [[no_unique_address]] Compare compare_;
};

}  // namespace kadrill
