#pragma once
// Random (version 4) UUIDs, written as upper-case canonical text and read case-insensitively.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kadrill {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static Uuid random();
  // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", any letter case; nullopt for any other form.
  static std::optional<Uuid> parse(std::string_view text);
  std::string string() const;  // upper-case canonical form

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;
};

struct UuidHash {
  std::size_t operator()(const Uuid& uuid) const;
};

}  // namespace kadrill
