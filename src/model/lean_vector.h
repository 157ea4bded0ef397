#pragma once
// A list that costs one null pointer while it is empty, for the parts of a glyph that most glyphs
// never have (paths, shape regions): a large font holds tens of thousands of glyphs, and two empty
// std::vectors would cost each of them 48 bytes. A filled list keeps its items in one
// std::vector on the heap.
//
// The interface is that of the std::vector it stands for, where grids need it, and it reads as
// that vector wherever one is asked for; iterators are plain pointers into the items, valid until
// the list is next changed.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kadrill {

template <typename T>
class LeanVector {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  LeanVector() = default;
  LeanVector(std::vector<T> items) { assign(std::move(items)); }  // NOLINT: stands for a std::vector
  LeanVector(std::initializer_list<T> items) : LeanVector(std::vector<T>(items)) {}
  LeanVector(const LeanVector& other) : items_(other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.items_)) {}
  LeanVector(LeanVector&&) noexcept = default;
  LeanVector& operator=(const LeanVector& other) {
    if (this != &other) items_ = other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.items_);
    return *this;
  }
  LeanVector& operator=(LeanVector&&) noexcept = default;
  LeanVector& operator=(std::vector<T> items) {
    assign(std::move(items));
    return *this;
  }
  LeanVector& operator=(std::initializer_list<T> items) { return *this = std::vector<T>(items); }
  ~LeanVector() = default;

  // The items as a std::vector (an empty one shared by every empty list).
  const std::vector<T>& vector() const { return items_ ? *items_ : empty_(); }
  operator const std::vector<T>&() const { return vector(); }  // NOLINT: stands for a std::vector

  size_type size() const { return items_ ? items_->size() : 0; }
  bool empty() const { return size() == 0; }
  iterator begin() { return items_ ? items_->data() : nullptr; }
  iterator end() { return begin() + size(); }
  const_iterator begin() const { return items_ ? items_->data() : nullptr; }
  const_iterator end() const { return begin() + size(); }
  T& operator[](size_type index) { return (*items_)[index]; }
  const T& operator[](size_type index) const { return (*items_)[index]; }
  const T& at(size_type index) const {
    if (index >= size()) throw std::out_of_range("LeanVector::at: no such index");
    return (*items_)[index];
  }
  T& at(size_type index) {
    if (index >= size()) throw std::out_of_range("LeanVector::at: no such index");
    return (*items_)[index];
  }
  T& front() { return items_->front(); }
  const T& front() const { return items_->front(); }
  T& back() { return items_->back(); }
  const T& back() const { return items_->back(); }

  void clear() { items_.reset(); }
  void push_back(T item) { own().push_back(std::move(item)); }
  template <typename... Args>
  T& emplace_back(Args&&... args) {
    return own().emplace_back(std::forward<Args>(args)...);
  }
  iterator insert(const_iterator position, T item) {
    const auto at = position - begin();
    own().insert(items_->begin() + at, std::move(item));
    return begin() + at;
  }
  iterator erase(const_iterator position) { return erase(position, position + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const auto at = first - begin();
    items_->erase(items_->begin() + at, items_->begin() + (last - begin()));
    if (items_->empty()) {
      items_.reset();
      return nullptr;
    }
    return begin() + at;
  }
  // Erases every item for which the predicate holds; gives how many went.
  template <typename Predicate>
  size_type eraseIf(Predicate predicate) {
    if (!items_) return 0;
    const size_type erased = std::erase_if(*items_, predicate);
    if (items_->empty()) items_.reset();
    return erased;
  }
  void swap(LeanVector& other) noexcept { items_.swap(other.items_); }

  friend bool operator==(const LeanVector& a, const LeanVector& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
  friend bool operator==(const LeanVector& a, const std::vector<T>& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

 private:
  static const std::vector<T>& empty_() {
    static const std::vector<T> none;
    return none;
  }
  void assign(std::vector<T> items) {
    if (items.empty())
      items_.reset();
    else
      items_ = std::make_unique<std::vector<T>>(std::move(items));
  }
  std::vector<T>& own() {
    if (!items_) items_ = std::make_unique<std::vector<T>>();
    return *items_;
  }

  std::unique_ptr<std::vector<T>> items_;  // null when empty
};

}  // namespace kadrill
