#pragma once
// The kerning lookup tables of documents, built once per state of their kerning and shared by
// every reader: a line of text drawn after every stroke finds the group tables ready instead of
// building them anew. A state is one stored kerning map (copies of a document share it until
// either changes it) with equal groups and class pairs, so an edit of the kerning makes a new
// entry and an edit of anything else finds the old one. The tables hold the document's pair map
// itself, so an edit of the plain pairs takes the group tables of the state before it and costs
// what the edit changed, however many pairs the font has.
//
// Thread-safe: the tables are immutable once made and handed out as shared pointers.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "model/kerning_group.h"
#include "model/pixel_font_document.h"

namespace kadrill {

class KerningTablesCache {
 public:
  // The states kept: the fonts on screen at once, and the one before the latest edit of each.
  static constexpr std::size_t sharedLimit = 8;
  explicit KerningTablesCache(std::size_t limit = sharedLimit) : limit_(limit) {}
  static KerningTablesCache& shared();

  // The document's tables; the empty tables when it has no pairs and no class pairs.
  std::shared_ptr<const KerningLookupTables> tables(const PixelFontDocument& font);
  // How many times tables were built (instrumentation).
  std::size_t builds() const;

 private:
  struct Entry {
    TextKeyedMap<std::int64_t> pairs;  // shares the documents' storage
    std::vector<KerningGroup> groups;
    std::vector<KerningClassPair> classPairs;
    std::shared_ptr<const KerningLookupTables> tables;
  };
  std::size_t limit_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::size_t builds_ = 0;
};

}  // namespace kadrill
