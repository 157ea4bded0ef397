/*
 * Finds, reads and edits texts in a list cut into chunks, using a running total per chunk to turn
 * an index into a chunk and an offset. `chunks_` and `ends_` run in parallel, so every edit that
 * adds, drops or resizes a chunk also corrects `ends_` from that chunk onwards. Edits inside a
 * chunk first go through `changing`, which decides whether it may be altered in place. No chunk is
 * left empty after an edit, and iteration and `lowerBound` rely on that.
 */
#include "model/character_list.h"

#include <algorithm>
#include <stdexcept>

namespace kadrill {

// Up to 256 characters keep the given vector whole; more are cut into full chunks and a remainder,
// so 600 give ends 256, 512, 600.
CharacterList::CharacterList(std::vector<std::string> characters) {
  if (characters.size() <= chunkCapacity) {
    if (characters.empty()) return;
    chunks_.push_back(std::make_shared<Chunk>());
    chunks_.back()->items = std::move(characters);
    ends_.push_back(chunks_.back()->items.size());
    return;
  }
  chunks_.reserve((characters.size() + chunkCapacity - 1) / chunkCapacity);
  for (std::size_t from = 0; from < characters.size(); from += chunkCapacity) {
    const std::size_t to = std::min(characters.size(), from + chunkCapacity);
    auto chunk = std::make_shared<Chunk>();
    chunk->items.assign(std::make_move_iterator(characters.begin() + static_cast<std::ptrdiff_t>(from)),
                        std::make_move_iterator(characters.begin() + static_cast<std::ptrdiff_t>(to)));
    chunks_.push_back(std::move(chunk));
    ends_.push_back(to);
  }
}

// Unchecked: the index must be below the size.
const std::string& CharacterList::operator[](std::size_t index) const {
  const std::size_t chunk = chunkOf(index);
  return chunks_[chunk]->items[index - chunkStart(chunk)];
}

const std::string& CharacterList::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("CharacterList::at");
  return (*this)[index];
}

CharacterList::const_iterator CharacterList::iteratorAt(std::size_t index) const {
  if (index >= size()) return end();
  const std::size_t chunk = chunkOf(index);
  return {this, chunk, index - chunkStart(chunk)};
}

// The first end greater than the index marks the chunk: with ends 256 and 512, index 255 gives
// chunk 0 and 256 gives chunk 1. An index at the size would give one past the last chunk, so
// callers rule it out first.
std::size_t CharacterList::chunkOf(std::size_t index) const {
  return static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), index) - ends_.begin());
}

std::vector<std::string>& CharacterList::changing(std::size_t chunk) {
  std::shared_ptr<Chunk>& held = chunks_[chunk];
  // Alone with it and no memo made from it: changed in place (a list being built).
  if (held.use_count() == 1 && !held->memo) return held->items;
  // A `std::once_flag` cannot be reset, so a chunk with a memo is replaced even when this list
  // alone holds it.
  auto fresh = std::make_shared<Chunk>();
  if (held.use_count() == 1) {
    fresh->items = std::move(held->items);
  } else {
    fresh->items = held->items;
  }
  held = std::move(fresh);
  return held->items;
}

void CharacterList::push_back(std::string character) {
  if (chunks_.empty() || chunks_.back()->items.size() >= chunkCapacity) {
    chunks_.push_back(std::make_shared<Chunk>());
    // The new chunk's end starts equal to its start; the increment below then counts its first
    // character.
    ends_.push_back(size());
  }
  changing(chunks_.size() - 1).push_back(std::move(character));
  ++ends_.back();
}

void CharacterList::insert(std::size_t index, std::string character) {
  if (index > size()) throw std::out_of_range("CharacterList::insert");
  if (index == size()) return push_back(std::move(character));
  const std::size_t chunk = chunkOf(index);
  std::vector<std::string>& items = changing(chunk);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(index - chunkStart(chunk)), std::move(character));
  // `chunkStart(chunk)` reads the end before this chunk, so it stays right after the shift.
  for (std::size_t i = chunk; i < ends_.size(); ++i) ++ends_[i];
  if (items.size() <= chunkCapacity) return;
  // Split in halves: the back half goes to a chunk of its own after this one.
  auto back = std::make_shared<Chunk>();
  // 257 characters split into 128 and 129.
  const auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
  back->items.assign(std::make_move_iterator(middle), std::make_move_iterator(items.end()));
  items.erase(middle, items.end());
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk + 1), std::move(back));
  // `items` lives in the chunk, not the spine, so it is still valid here. The old end now belongs
  // to the back half: {257} becomes {128, 257}.
  ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(chunk), chunkStart(chunk) + items.size());
}

void CharacterList::erase(std::size_t index) {
  if (index >= size()) throw std::out_of_range("CharacterList::erase");
  const std::size_t chunk = chunkOf(index);
  // A chunk's last character takes the whole chunk with it, so nothing is copied.
  if (chunks_[chunk]->items.size() == 1) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(chunk));
  } else {
    std::vector<std::string>& items = changing(chunk);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index - chunkStart(chunk)));
  }
  // If the chunk was dropped, its position now holds the next one's end: erasing index 3 from ends
  // 3, 4, 9 leaves 3, 8.
  for (std::size_t i = chunk; i < ends_.size(); ++i) --ends_[i];
}

// Chunks are joined as they stand, never merged, so short ones may lie mid-list.
void CharacterList::append(const CharacterList& other) {
  const std::size_t before = size();
  chunks_.insert(chunks_.end(), other.chunks_.begin(), other.chunks_.end());
  for (const std::size_t end : other.ends_) ends_.push_back(before + end);
}

// With chunks [a, c] and [e, g], the value d skips the first chunk and gives 2.
std::size_t CharacterList::lowerBound(std::string_view value, const std::function<bool(std::string_view, std::string_view)>& less) const {
  // The first chunk whose last character is not before the value holds the place (or the end).
  const auto chunk = std::partition_point(chunks_.begin(), chunks_.end(), [&](const std::shared_ptr<Chunk>& c) { return less(c->items.back(), value); });
  if (chunk == chunks_.end()) return size();
  const std::vector<std::string>& items = (*chunk)->items;
  const auto place = std::partition_point(items.begin(), items.end(), [&](const std::string& c) { return less(c, value); });
  return chunkStart(static_cast<std::size_t>(chunk - chunks_.begin())) + static_cast<std::size_t>(place - items.begin());
}

std::size_t CharacterList::sharedChunks(const CharacterList& other) const {
  std::size_t shared = 0;
  for (const std::shared_ptr<Chunk>& chunk : chunks_)
    shared += static_cast<std::size_t>(std::count(other.chunks_.begin(), other.chunks_.end(), chunk));
  return shared;
}

bool operator==(const CharacterList& a, const CharacterList& b) {
  if (a.size() != b.size()) return false;
  CharacterList::const_iterator i = a.begin(), j = b.begin();
  // The lists may be cut differently, so each iterator crosses chunk boundaries on its own; equal
  // sizes keep both in range.
  while (i != a.end()) {
    // A chunk both hold, from its start in both: equal without a look at its characters.
    if (i.offset_ == 0 && j.offset_ == 0 && a.chunks_[i.chunk_] == b.chunks_[j.chunk_]) {
      // The offset is already 0, so this lands on the next chunk's start or on `end()`.
      ++i.chunk_;
      ++j.chunk_;
      continue;
    }
    if (*i != *j) return false;
    ++i;
    ++j;
  }
  return true;
}

bool operator==(const CharacterList& a, const std::vector<std::string>& b) {
  // The size test comes first because `std::equal` is given no end for `a`.
  return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
}

}  // namespace kadrill
