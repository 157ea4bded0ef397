#pragma once
// The sfnt wrapper: offset table, table records, 4-byte aligned table data, checksums and the
// whole-file checksum adjustment in `head`.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec.h"

namespace kadrill::Sfnt {

struct TableEntry {
  TableEntry(std::string tag, Bytes data) : tag(std::move(tag)), data(std::move(data)) {}
  TableEntry(std::string tag, std::vector<Bytes> pieces) : tag(std::move(tag)), pieces(std::move(pieces)) {}

  std::string tag;  // exactly four ASCII characters
  Bytes data;       // unpadded
  // A table may come instead as pieces, joined in order with nothing between them (data is then
  // empty): a large font's glyph outlines go into the file straight from the records they were
  // written to, rather than being joined into one table first and so held twice more.
  std::vector<Bytes> pieces;
};

// Sum of the bytes as big-endian 32-bit words, the last word filled with zero bytes, modulo 2^32.
std::uint32_t tableChecksum(const Bytes& bytes);
// The same sum over the pieces joined in order.
std::uint32_t tableChecksum(const std::vector<Bytes>& pieces);

// Joins the tables, in the given order, into one sfnt file; with a "head" table, writes its
// checkSumAdjustment so that the whole file sums to 0xB1B0AFBA.
Bytes assembleSfnt(std::vector<TableEntry> tables);

}  // namespace kadrill::Sfnt
