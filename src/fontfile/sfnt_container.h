#pragma once
// The sfnt wrapper: offset table, table records, 4-byte aligned table data, checksums and the
// whole-file checksum adjustment in `head`.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codec.h"

namespace kadrill::Sfnt {

struct TableEntry {
  std::string tag;  // exactly four ASCII characters
  Bytes data;       // unpadded
};

// Sum of the bytes as big-endian 32-bit words, the last word filled with zero bytes, modulo 2^32.
std::uint32_t tableChecksum(const Bytes& bytes);

// Joins the tables, in the given order, into one sfnt file; with a "head" table, writes its
// checkSumAdjustment so that the whole file sums to 0xB1B0AFBA.
Bytes assembleSfnt(std::vector<TableEntry> tables);

}  // namespace kadrill::Sfnt
