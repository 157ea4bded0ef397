/*
 * Turns the tombstones and the sync memory into one JSON array and back. On reading, load gets the
 * bytes from readBytes and hands the same bytes to decode and to decodeMemory; both pass them
 * through parseList, which judges the shape of the whole, then pick their own elements by the
 * member "id" or "font" and skip what does not read. On writing, save lets encode gather the
 * memory's separate maps into one object per font before the file is replaced.
 */
#include "library/deletions_file.h"

#include <nlohmann/json.hpp>

#include "library/library_file.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill::DeletionsFile {
namespace {

// The parsed file when its shape holds, checked whole before any element is taken: one member
// that is not a string anywhere makes the file count as empty.
std::optional<Json::Value> parseList(std::string_view bytes) {
  Json::Value root;
  try {
    root = Json::parse(bytes);
  } catch (const Json::DecodeError&) {
    return std::nullopt;
  }
  if (!root.is_array()) return std::nullopt;
  // An empty array passes both loops and comes back as a list without elements, which callers can
  // tell from the nullopt of a refused file.
  for (const auto& element : root) {
    if (!element.is_object()) return std::nullopt;
    for (const auto& member : element) {
      if (!member.is_string()) return std::nullopt;
    }
  }
  return root;
}

// The pointer leads into the parsed tree, so it holds only while that tree lives. get_ref throws
// on a value that is not a string, so elements must have passed parseList first.
const std::string* member(const Json::Value& element, const char* name) {
  auto found = element.find(name);
  return found == element.end() ? nullptr : &found->get_ref<const std::string&>();
}

// An absent member and one whose text does not parse both give nullopt; the callers treat the two
// alike.
std::optional<Date> dateMember(const Json::Value& element, const char* name) {
  const std::string* text = member(element, name);
  return text ? ISO8601::parse(*text) : std::nullopt;
}

std::optional<std::uint64_t> fingerprintMember(const Json::Value& element, const char* name) {
  const std::string* text = member(element, name);
  return text ? fingerprintFromText(*text) : std::nullopt;
}

std::optional<std::int64_t> countMember(const Json::Value& element, const char* name) {
  const std::string* text = member(element, name);
  return text ? countFromText(*text) : std::nullopt;
}

}  // namespace

// A fingerprint is written as 16 hexadecimal digits.
std::string fingerprintText(std::uint64_t fingerprint) { return Numbers::format("%016llx", static_cast<unsigned long long>(fingerprint)); }

// Takes exactly the width fingerprintText writes, in either letter case. Sixteen digits of 4 bits
// fill the 64 bits exactly, so the shift loses nothing: "00000000000000ff" gives 15, then 15 * 16
// + 15 = 255.
std::optional<std::uint64_t> fingerprintFromText(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// A count is written in decimal digits, at most 18 of them (no count comes near).
std::string countText(std::int64_t count) { return std::to_string(count); }

std::optional<std::int64_t> countFromText(std::string_view text) {
  // Eighteen nines are still below the largest int64 (about 9.22e18), so the loop cannot overflow.
  // A sign is refused as a non-digit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::vector<std::pair<Uuid, Date>>> decode(std::string_view bytes) {
  auto root = parseList(bytes);
  if (!root) return std::nullopt;
  std::vector<std::pair<Uuid, Date>> accepted;
  for (const auto& element : *root) {
    const std::string* id = member(element, "id");
    if (!id) continue;
    auto uuid = Uuid::parse(*id);
    if (!uuid) continue;
    auto date = dateMember(element, "at");
    if (!date) continue;
    accepted.emplace_back(*uuid, *date);
  }
  return accepted;
}

SyncMemory decodeMemory(std::string_view bytes) {
  SyncMemory memory;
  auto root = parseList(bytes);
  if (!root) return memory;
  for (const auto& element : *root) {
    const std::string* font = member(element, "font");
    auto id = font ? Uuid::parse(*font) : std::nullopt;
    if (!id) continue;
    // Clears what an earlier element of the same font set, so that members of two elements never
    // mix. The deletion needs its own erase because forgetState leaves it alone.
    memory.forgetState(*id);
    memory.deleted.erase(*id);
    if (auto base = dateMember(element, "base")) memory.bases[*id] = *base;
    if (auto revision = countMember(element, "baseRevision")) memory.baseRevisions[*id] = *revision;
    if (auto fingerprint = fingerprintMember(element, "baseFingerprint")) memory.baseFingerprints[*id] = *fingerprint;
    if (auto taken = fingerprintMember(element, "taken")) memory.taken[*id] = *taken;
    // The fingerprint and the date must both read, or the exchange is dropped whole. A missing
    // count becomes 0, matching encode, which leaves a zero out.
    if (auto exchanged = fingerprintMember(element, "exchanged"); exchanged && dateMember(element, "exchangedDate"))
      memory.exchanged[*id] =
          SyncMemory::Exchanged{*dateMember(element, "exchangedDate"), countMember(element, "exchangedRevision").value_or(0), *exchanged,
                                member(element, "exchangedBy") && *member(element, "exchangedBy") == "taking"};
    if (auto deleted = dateMember(element, "deleted")) {
      const std::string* name = member(element, "name");
      // Decides which date "deleted" holds. With "deleted" 10:05 and "deletedState" 09:00, basedOn
      // is 09:00 and at is 10:05; with "deleted" 10:05 alone, basedOn is 10:05 and at stays empty.
      const std::optional<Date> state = dateMember(element, "deletedState");
      memory.deleted[*id] =
          SyncMemory::Deleted{state.value_or(*deleted), name ? *name : std::string(), countMember(element, "deletedRevision").value_or(0),
                              fingerprintMember(element, "deletedFingerprint"), state ? std::optional<Date>(*deleted) : std::nullopt};
    }
  }
  return memory;
}

std::string encode(const Tombstones& tombstones, const SyncMemory& memory) {
  Json::OrderedValue list = Json::OrderedValue::array();
  for (const auto& [id, at] : tombstones) {
    Json::OrderedValue element = Json::OrderedValue::object();
    element["id"] = id.string();
    element["at"] = ISO8601::format(at);
    list.push_back(std::move(element));
  }
  // Keyed by font, so that a font found in several of the memory's maps still gets one element,
  // and the final loop runs in id order.
  std::map<Uuid, Json::OrderedValue> known;
  auto elementOf = [&known](const Uuid& id) -> Json::OrderedValue& {
    // Only the first map that mentions a font creates its object and writes "font"; later calls
    // return the same object to add to.
    auto [element, added] = known.try_emplace(id, Json::OrderedValue::object());
    if (added) element->second["font"] = id.string();
    return element->second;
  };
  for (const auto& [id, base] : memory.bases) elementOf(id)["base"] = ISO8601::format(base);
  for (const auto& [id, revision] : memory.baseRevisions) elementOf(id)["baseRevision"] = countText(revision);
  for (const auto& [id, fingerprint] : memory.baseFingerprints) elementOf(id)["baseFingerprint"] = fingerprintText(fingerprint);
  for (const auto& [id, taken] : memory.taken) elementOf(id)["taken"] = fingerprintText(taken);
  for (const auto& [id, exchanged] : memory.exchanged) {
    Json::OrderedValue& element = elementOf(id);
    element["exchanged"] = fingerprintText(exchanged.fingerprint);
    element["exchangedDate"] = ISO8601::format(exchanged.date);
    if (exchanged.revision > 0) element["exchangedRevision"] = countText(exchanged.revision);
    if (exchanged.taken) element["exchangedBy"] = "taking";
  }
  for (const auto& [id, deleted] : memory.deleted) {
    Json::OrderedValue& element = elementOf(id);
    // The moment of the deletion is what a reader of the file looks for under "deleted".
    element["deleted"] = ISO8601::format(deleted.at.value_or(deleted.basedOn));
    // Left out when the moment is unknown, so that decodeMemory takes "deleted" back as basedOn
    // and leaves at empty.
    if (deleted.at) element["deletedState"] = ISO8601::format(deleted.basedOn);
    // A name that is not UTF-8 would keep the whole list from being written.
    element["name"] = Unicode::isValidUTF8(deleted.name) ? deleted.name : std::string();
    // A count of 0 means not counted and is left out; decodeMemory puts the 0 back.
    if (deleted.revision > 0) element["deletedRevision"] = countText(deleted.revision);
    if (deleted.fingerprint) element["deletedFingerprint"] = fingerprintText(*deleted.fingerprint);
  }
  for (auto& [id, element] : known) list.push_back(std::move(element));
  return Json::write(list);
}

std::optional<std::string> readBytes(const std::filesystem::path& directory) {
  try {
    // Read as every file of the library folder is: a FIFO, a link or an outsized file there is
    // unreadable rather than a wait or a read without end.
    return readLibraryFile(directory / fileName);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

void load(const std::filesystem::path& directory, Tombstones& tombstones) {
  // The callback does nothing, and the overload called here drops the memory it reads, so only the
  // tombstones reach the caller.
  load(directory, tombstones, [] {});
}

bool save(const std::filesystem::path& directory, const Tombstones& tombstones, const SyncMemory& memory, bool durable) {
  try {
    // The text is complete before writeAtomically starts, so an exception from encode leaves the
    // earlier file untouched and also ends in false.
    FileIO::writeAtomically(directory / fileName, encode(tombstones, memory), FileIO::WriteOptions{.durable = durable});
    return true;
  } catch (const std::exception&) {
    // Dates come from our own clock, ids are fixed text and names UTF-8, so only the write can
    // fail; the list stays in memory and the next change writes it whole again.
    return false;
  }
}

}  // namespace kadrill::DeletionsFile
