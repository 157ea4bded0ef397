#pragma once
// The ink rows of a glyph: one bit mask per row, read and written as 64-bit values, stored in as
// few bytes per row as the widest value written so far needs (1, 2, 4 or 8). A 16 × 16 glyph takes
// the 32 bytes its ink needs and lives inside the value itself, with no allocation; only grids
// whose rows need more than 32 bytes keep them on the heap. A library holds tens of thousands of
// glyphs per font, so this is most of what a font costs in memory.
//
// The interface is that of the std::vector<std::uint64_t> it stands for, where grids need it.
// Reading a const value gives plain numbers; writing goes through a small reference object
// (rows[y] |= bit), which widens the storage when a value needs more bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace kadrill {

class GridRows {
 public:
  using value_type = std::uint64_t;
  using size_type = std::size_t;

  // A writable row.
  class Reference {
   public:
    operator std::uint64_t() const { return rows_->get(index_); }  // NOLINT: stands for a std::uint64_t&
    Reference& operator=(std::uint64_t value) {
      rows_->set(index_, value);
      return *this;
    }
    Reference& operator=(const Reference& other) { return *this = static_cast<std::uint64_t>(other); }
    Reference& operator|=(std::uint64_t value) { return *this = *this | value; }
    Reference& operator&=(std::uint64_t value) { return *this = *this & value; }
    Reference& operator^=(std::uint64_t value) { return *this = *this ^ value; }
    Reference& operator<<=(int shift) { return *this = *this << shift; }
    Reference& operator>>=(int shift) { return *this = *this >> shift; }
    Reference(const Reference&) = default;
    // Swaps the two rows' values (as std::reverse and std::iter_swap do with vector elements).
    friend void swap(Reference a, Reference b) {
      const std::uint64_t kept = a;
      a = static_cast<std::uint64_t>(b);
      b = kept;
    }

   private:
    friend class GridRows;
    Reference(GridRows* rows, std::size_t index) : rows_(rows), index_(index) {}
    GridRows* rows_;
    std::size_t index_;
  };

  // Iterates the rows as values (const) or as references.
  template <typename Rows, typename Result>
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::uint64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Result;

    Iterator() = default;
    Iterator(Rows* rows, std::size_t index) : rows_(rows), index_(index) {}
    Result operator*() const { return (*rows_)[index_]; }
    Result operator[](difference_type n) const { return (*rows_)[index_ + static_cast<std::size_t>(n)]; }
    Iterator& operator++() { return ++index_, *this; }
    Iterator operator++(int) { return Iterator(rows_, index_++); }
    Iterator& operator--() { return --index_, *this; }
    Iterator operator--(int) { return Iterator(rows_, index_--); }
    Iterator& operator+=(difference_type n) { return index_ += static_cast<std::size_t>(n), *this; }
    Iterator& operator-=(difference_type n) { return index_ -= static_cast<std::size_t>(n), *this; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

   private:
    Rows* rows_ = nullptr;
    std::size_t index_ = 0;
  };
  using const_iterator = Iterator<const GridRows, std::uint64_t>;
  using iterator = Iterator<GridRows, Reference>;

  GridRows() = default;
  explicit GridRows(std::size_t count, std::uint64_t value = 0) { assign(count, value); }
  GridRows(std::initializer_list<std::uint64_t> values) { assignValues(values.begin(), values.end(), values.size()); }
  GridRows(const std::vector<std::uint64_t>& values) { assignValues(values.begin(), values.end(), values.size()); }  // NOLINT
  GridRows(const GridRows& other) { copyFrom(other); }
  GridRows(GridRows&& other) noexcept { takeFrom(other); }
  GridRows& operator=(const GridRows& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }
  GridRows& operator=(GridRows&& other) noexcept {
    if (this != &other) takeFrom(other);
    return *this;
  }
  ~GridRows() = default;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint64_t operator[](std::size_t index) const { return get(index); }
  Reference operator[](std::size_t index) { return Reference(this, index); }
  std::uint64_t front() const { return get(0); }
  std::uint64_t back() const { return get(count_ - 1); }
  Reference front() { return (*this)[0]; }
  Reference back() { return (*this)[count_ - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count_}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, count_}; }

  void clear() { resize(0); }
  void assign(std::size_t count, std::uint64_t value) {
    const std::size_t width = bytesFor(value);
    reset(count, width);
    for (std::size_t index = 0; value != 0 && index < count; ++index) store(index, value);
  }
  void resize(std::size_t count, std::uint64_t value = 0) {
    if (count == count_) return;
    GridRows grown(count, value);
    grown.widen(byteWidth_);
    const std::size_t kept = std::min<std::size_t>(count, count_);
    if (kept > 0) std::memcpy(grown.data(), data(), kept * byteWidth_);
    *this = std::move(grown);
  }
  void push_back(std::uint64_t value) {
    resize(count_ + 1);
    set(count_ - 1, value);
  }
  // A copy as the vector it stands for.
  std::vector<std::uint64_t> values() const { return {begin(), end()}; }

  friend bool operator==(const GridRows& a, const GridRows& b) {
    if (a.count_ != b.count_) return false;
    if (a.byteWidth_ == b.byteWidth_) return std::memcmp(a.data(), b.data(), a.count_ * a.byteWidth_) == 0;
    return std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const GridRows& a, const std::vector<std::uint64_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static constexpr std::size_t inlineBytes = 32;

  static std::size_t bytesFor(std::uint64_t value) {
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFF) return 4;
    return 8;
  }

  std::uint8_t* data() { return heap_ ? heap_.get() : inline_.data(); }
  const std::uint8_t* data() const { return heap_ ? heap_.get() : inline_.data(); }

  std::uint64_t get(std::size_t index) const {
    const std::uint8_t* at = data() + index * byteWidth_;
    switch (byteWidth_) {
      case 1:
        return *at;
      case 2: {
        std::uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
      }
      case 4: {
        std::uint32_t value;
        std::memcpy(&value, at, 4);
        return value;
      }
      default: {
        std::uint64_t value;
        std::memcpy(&value, at, 8);
        return value;
      }
    }
  }
  // Stores a value that fits the present width.
  void store(std::size_t index, std::uint64_t value) {
    std::uint8_t* at = data() + index * byteWidth_;
    switch (byteWidth_) {
      case 1:
        *at = static_cast<std::uint8_t>(value);
        break;
      case 2: {
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(at, &narrow, 2);
        break;
      }
      case 4: {
        const auto narrow = static_cast<std::uint32_t>(value);
        std::memcpy(at, &narrow, 4);
        break;
      }
      default:
        std::memcpy(at, &value, 8);
        break;
    }
  }
  void set(std::size_t index, std::uint64_t value) {
    widen(bytesFor(value));
    store(index, value);
  }
  // Room for `count` zero rows of `width` bytes.
  void reset(std::size_t count, std::size_t width) {
    count_ = static_cast<std::uint32_t>(count);
    byteWidth_ = static_cast<std::uint8_t>(width);
    const std::size_t bytes = count * width;
    if (bytes <= inlineBytes) {
      heap_.reset();
      inline_.fill(0);
    } else {
      heap_ = std::make_unique<std::uint8_t[]>(bytes);  // zeroed
    }
  }
  void widen(std::size_t width) {
    if (width <= byteWidth_) return;
    GridRows wider;
    wider.reset(count_, width);
    for (std::size_t index = 0; index < count_; ++index) wider.store(index, get(index));
    *this = std::move(wider);
  }
  template <typename Iterator>
  void assignValues(Iterator first, Iterator last, std::size_t count) {
    std::size_t width = 1;
    for (Iterator it = first; it != last; ++it) width = std::max(width, bytesFor(*it));
    reset(count, width);
    std::size_t index = 0;
    for (Iterator it = first; it != last; ++it) store(index++, *it);
  }
  void copyFrom(const GridRows& other) {
    count_ = other.count_;
    byteWidth_ = other.byteWidth_;
    inline_ = other.inline_;
    if (other.heap_) {
      const std::size_t bytes = std::size_t{count_} * byteWidth_;
      heap_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
      std::memcpy(heap_.get(), other.heap_.get(), bytes);
    } else {
      heap_.reset();
    }
  }
  void takeFrom(GridRows& other) {
    count_ = other.count_;
    byteWidth_ = other.byteWidth_;
    inline_ = other.inline_;
    heap_ = std::move(other.heap_);
    other.count_ = 0;
    other.byteWidth_ = 1;
  }

  std::array<std::uint8_t, inlineBytes> inline_{};
  std::unique_ptr<std::uint8_t[]> heap_;  // when the rows need more than the inline bytes
  std::uint32_t count_ = 0;
  std::uint8_t byteWidth_ = 1;
};

}  // namespace kadrill
