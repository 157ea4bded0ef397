#include "library/deletions_file.h"

#include <nlohmann/json.hpp>

#include "library/font_store.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace kadrill::DeletionsFile {

std::optional<std::vector<std::pair<Uuid, Date>>> decode(std::string_view bytes) {
  Json::Value root;
  try {
    root = Json::parse(bytes);
  } catch (const Json::DecodeError&) {
    return std::nullopt;
  }
  // The shape is checked whole before any element is taken: one member that is not a string
  // anywhere makes the file count as empty.
  if (!root.is_array()) return std::nullopt;
  for (const auto& element : root) {
    if (!element.is_object()) return std::nullopt;
    for (const auto& member : element) {
      if (!member.is_string()) return std::nullopt;
    }
  }

  std::vector<std::pair<Uuid, Date>> accepted;
  for (const auto& element : root) {
    auto id = element.find("id");
    if (id == element.end()) continue;
    auto uuid = Uuid::parse(id->get_ref<const std::string&>());
    if (!uuid) continue;
    auto at = element.find("at");
    if (at == element.end()) continue;
    auto date = ISO8601::parse(at->get_ref<const std::string&>());
    if (!date) continue;
    accepted.emplace_back(*uuid, *date);
  }
  return accepted;
}

std::string encode(const Tombstones& tombstones) {
  Json::OrderedValue list = Json::OrderedValue::array();
  for (const auto& [id, at] : tombstones) {
    Json::OrderedValue element = Json::OrderedValue::object();
    element["id"] = id.string();
    element["at"] = ISO8601::format(at);
    list.push_back(std::move(element));
  }
  return Json::write(list);
}

std::optional<std::string> readBytes(const std::filesystem::path& directory) {
  try {
    // Read as every file of the library folder is: a FIFO, a link or an outsized file there is
    // unreadable rather than a wait or a read without end.
    return FontStore::readLibraryFile(directory / fileName);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

void load(const std::filesystem::path& directory, Tombstones& tombstones) {
  load(directory, tombstones, [] {});
}

bool save(const std::filesystem::path& directory, const Tombstones& tombstones) {
  try {
    FileIO::writeAtomically(directory / fileName, encode(tombstones));
    return true;
  } catch (const std::exception&) {
    // Dates come from our own clock and ids are fixed text, so only the write can fail; the
    // list stays in memory and the next change writes it whole again.
    return false;
  }
}

}  // namespace kadrill::DeletionsFile
