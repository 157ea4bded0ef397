#include "ui/command_palette.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/unicode.h"

namespace kadrill {
namespace {

// A text as its user-perceived characters, each in NFC, so that canonically equivalent
// characters compare equal byte for byte.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> clusters = Unicode::graphemes(text);
  for (std::string& cluster : clusters) cluster = Unicode::nfc(cluster);
  return clusters;
}

bool isWordSeparator(const std::string& character) {
  static const std::array<std::string_view, 7> separators = {" ", "-", "\u2013", "\u2014", "/", "\u00B7", "("};
  return std::find(separators.begin(), separators.end(), character) != separators.end();
}

std::optional<std::int64_t> score(const std::vector<std::string>& query, const std::vector<std::string>& text) {
  if (query.empty()) return 0;
  std::int64_t points = 0;
  std::size_t next = 0;
  std::optional<std::size_t> previousHit;
  for (const std::string& character : query) {
    const auto hit = std::find(text.begin() + static_cast<std::ptrdiff_t>(std::min(next, text.size())), text.end(), character);
    if (hit == text.end()) return std::nullopt;
    const auto i = static_cast<std::size_t>(hit - text.begin());
    points += (i == 0 || isWordSeparator(text[i - 1])) ? 13 : 1;
    if (previousHit && i == *previousHit + 1) points += 6;
    previousHit = i;
    next = i + 1;
  }
  if (query.size() <= text.size() && std::equal(query.begin(), query.end(), text.begin())) points += 25;
  return points * 100 - static_cast<std::int64_t>(text.size());
}

}  // namespace

CommandPalette::CommandPalette(QObject* parent) : QObject(parent) {}

void CommandPalette::setPresented(bool presented) {
  if (presented == isPresented_) return;
  isPresented_ = presented;
  emit isPresentedChanged(presented);
}

std::vector<PaletteCommand> CommandPalette::allCommands() const {
  std::vector<PaletteCommand> all;
  for (const Scope& scope : scopes_) all.insert(all.end(), scope.commands.begin(), scope.commands.end());
  return all;
}

void CommandPalette::registerScope(const std::string& id, const Uuid& owner, std::vector<PaletteCommand> commands) {
  const auto present = std::find_if(scopes_.begin(), scopes_.end(), [&](const Scope& scope) { return scope.id == id; });
  if (present != scopes_.end()) {
    present->owner = owner;
    present->commands = std::move(commands);
  } else {
    scopes_.push_back(Scope{id, owner, std::move(commands)});
  }
  emit scopesChanged();
}

void CommandPalette::unregister(const std::string& id, const Uuid& owner) {
  std::erase_if(scopes_, [&](const Scope& scope) { return scope.id == id && scope.owner == owner; });
  emit scopesChanged();
}

std::vector<PaletteCommand> CommandPalette::results(std::string_view query) const {
  std::vector<PaletteCommand> all = allCommands();
  const std::vector<std::string> folded = characters(Unicode::searchFolded(Unicode::trimmed(query)));
  if (folded.empty()) {
    std::reverse(all.begin(), all.end());
    return all;
  }
  std::vector<std::pair<std::int64_t, std::size_t>> ranked;  // best score, position in `all`
  for (std::size_t i = 0; i < all.size(); ++i) {
    const PaletteCommand& command = all[i];
    std::optional<std::int64_t> best;
    const auto consider = [&](const std::string& text) {
      const std::optional<std::int64_t> s = score(folded, characters(Unicode::searchFolded(text)));
      if (s && (!best || *s > *best)) best = s;
    };
    consider(command.title);
    for (const std::string& keyword : command.keywords) consider(keyword);
    consider(command.group);
    if (best) ranked.emplace_back(*best, i);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<PaletteCommand> out;
  out.reserve(ranked.size());
  for (const auto& [points, i] : ranked) out.push_back(std::move(all[i]));
  return out;
}

std::optional<std::int64_t> CommandPalette::matchScore(std::string_view query, std::string_view text) {
  return score(characters(query), characters(text));
}

}  // namespace kadrill
