#pragma once
// The editor's undo history: whole snapshots, at most `limit` in each list, oldest first. A push
// ends the redo chain; taking an entry for undo or redo leaves the other list to the caller,
// which records the inverse of what it applied.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kadrill {

template <typename T>
struct UndoStack {
  std::int64_t limit = 200;
  std::vector<T> undoEntries;
  std::vector<T> redoEntries;

  // Appends the state before a change; drops the oldest beyond the limit; empties redo.
  void push(T entry) {
    append(undoEntries, std::move(entry));
    redoEntries.clear();
  }
  bool canUndo() const { return !undoEntries.empty(); }
  bool canRedo() const { return !redoEntries.empty(); }
  // The newest undo (redo) entry, removed; only when there is one.
  T takeUndo() { return takeLast(undoEntries); }
  T takeRedo() { return takeLast(redoEntries); }
  // Records the inverse of an applied entry without touching the other list.
  void recordRedo(T inverse) { append(redoEntries, std::move(inverse)); }
  void recordUndo(T inverse) { append(undoEntries, std::move(inverse)); }
  // Drops the newest undo entry, if any; redo is left alone.
  void discardLast() {
    if (!undoEntries.empty()) undoEntries.pop_back();
  }
  // Empties both lists; the limit stays.
  void clear() {
    undoEntries.clear();
    redoEntries.clear();
  }

  friend bool operator==(const UndoStack&, const UndoStack&) = default;

 private:
  void append(std::vector<T>& list, T entry) {
    list.push_back(std::move(entry));
    const std::size_t keep = limit > 0 ? static_cast<std::size_t>(limit) : 0;
    if (list.size() > keep) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - keep));
  }
  static T takeLast(std::vector<T>& list) {
    T entry = std::move(list.back());
    list.pop_back();
    return entry;
  }
};

}  // namespace kadrill
