#pragma once
// A sparse cell map of a glyph: cell key → byte, ordered by key, so that iteration (and anything
// written from it) goes by ascending key, row by row. Most glyphs have no styles, cuts or colours,
// so an empty map is one null pointer (a LeanVector); the entries of a filled one lie in one
// sorted array.
//
// The interface is that of the std::map it stands for, where grids need it; iterators are plain
// pointers into the array, valid until the map is next changed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/lean_vector.h"

namespace kadrill {

class CellMap {
 public:
  using key_type = std::int64_t;
  using mapped_type = std::uint8_t;
  using value_type = std::pair<std::int64_t, std::uint8_t>;
  using size_type = std::size_t;
  using iterator = value_type*;
  using const_iterator = const value_type*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  CellMap() = default;
  CellMap(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) insert(entry);
  }

  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  iterator lower_bound(key_type key) { return std::lower_bound(begin(), end(), key, keyLess); }
  const_iterator lower_bound(key_type key) const { return std::lower_bound(begin(), end(), key, keyLess); }
  iterator upper_bound(key_type key) { return std::upper_bound(begin(), end(), key, lessKey); }
  const_iterator upper_bound(key_type key) const { return std::upper_bound(begin(), end(), key, lessKey); }
  iterator find(key_type key) {
    const iterator it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  const_iterator find(key_type key) const {
    const const_iterator it = lower_bound(key);
    return it != end() && it->first == key ? it : end();
  }
  bool contains(key_type key) const { return find(key) != end(); }
  size_type count(key_type key) const { return contains(key) ? 1 : 0; }
  const mapped_type& at(key_type key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("CellMap::at: no such key");
    return it->second;
  }

  void clear() { entries_.clear(); }
  mapped_type& operator[](key_type key) { return try_emplace(key).first->second; }
  std::pair<iterator, bool> try_emplace(key_type key, mapped_type value = 0) {
    const iterator at = lower_bound(key);
    if (at != end() && at->first == key) return {at, false};
    return {entries_.insert(at, value_type(key, value)), true};
  }
  std::pair<iterator, bool> emplace(key_type key, mapped_type value) { return try_emplace(key, value); }
  std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }
  iterator insert(const_iterator, const value_type& entry) { return insert(entry).first; }
  iterator emplace_hint(const_iterator, key_type key, mapped_type value) { return try_emplace(key, value).first; }
  std::pair<iterator, bool> insert_or_assign(key_type key, mapped_type value) {
    auto [it, made] = try_emplace(key, value);
    it->second = value;
    return {it, made};
  }
  size_type erase(key_type key) {
    const const_iterator it = find(key);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }
  // Erases the entry and gives the one after it.
  iterator erase(const_iterator position) { return entries_.erase(position); }
  // Erases every entry for which the predicate holds; gives how many went.
  template <typename Predicate>
  size_type eraseIf(Predicate predicate) {
    return entries_.eraseIf(predicate);
  }
  void swap(CellMap& other) noexcept { entries_.swap(other.entries_); }

  friend bool operator==(const CellMap& a, const CellMap& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

 private:
  static bool keyLess(const value_type& entry, key_type key) { return entry.first < key; }
  static bool lessKey(key_type key, const value_type& entry) { return key < entry.first; }

  LeanVector<value_type> entries_;  // one null pointer when empty, as most glyphs' maps are
};

}  // namespace kadrill
