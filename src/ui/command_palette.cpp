#include "ui/command_palette.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/unicode.h"

namespace kadrill {
namespace {

// A text as its user-perceived characters, each in NFC, so that canonically equivalent
// characters compare equal byte for byte: the characters side by side in one string, with the
// end of each.
struct PaletteFoldedText {
  std::string text;
  std::vector<std::uint32_t> ends;

  std::size_t size() const { return ends.size(); }
  std::string_view at(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(begin, ends[i] - begin);
  }
};

PaletteFoldedText paletteCharacters(std::string_view text) {
  PaletteFoldedText out;
  // Plain ASCII without a carriage return is one character per byte, already in NFC.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; })) {
    out.text.assign(text);
    out.ends.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out.ends[i] = static_cast<std::uint32_t>(i + 1);
    return out;
  }
  for (const std::string& cluster : Unicode::graphemes(text)) {
    out.text += Unicode::nfc(cluster);
    out.ends.push_back(static_cast<std::uint32_t>(out.text.size()));
  }
  return out;
}

bool isPaletteWordSeparator(std::string_view character) {
  static const std::array<std::string_view, 7> separators = {" ", "-", "\u2013", "\u2014", "/", "\u00B7", "("};
  return std::find(separators.begin(), separators.end(), character) != separators.end();
}

std::optional<std::int64_t> paletteScore(const PaletteFoldedText& query, const PaletteFoldedText& text) {
  if (query.size() == 0) return 0;
  std::int64_t points = 0;
  std::size_t next = 0;
  std::optional<std::size_t> previousHit;
  for (std::size_t q = 0; q < query.size(); ++q) {
    const std::string_view character = query.at(q);
    std::size_t i = next;
    while (i < text.size() && text.at(i) != character) ++i;
    if (i >= text.size()) return std::nullopt;
    points += (i == 0 || isPaletteWordSeparator(text.at(i - 1))) ? 13 : 1;
    if (previousHit && i == *previousHit + 1) points += 6;
    previousHit = i;
    next = i + 1;
  }
  // The text starts with the whole query: the same characters, so the same bytes cut at the same places.
  if (query.size() <= text.size() && std::equal(query.ends.begin(), query.ends.end(), text.ends.begin()) &&
      text.text.compare(0, query.text.size(), query.text) == 0)
    points += 25;
  return points * 100 - static_cast<std::int64_t>(text.size());
}

}  // namespace

// The folded texts of one scope's commands. Commands share texts (the group, common keywords), so
// each distinct text is folded and kept once.
struct CommandPalette::FoldedScope {
  std::vector<PaletteFoldedText> texts;
  std::vector<std::uint32_t> textsOfCommands;  // each command's title, keywords and group, in turn
  std::vector<std::uint32_t> firstOfCommand;   // where each command's texts start; one more at the end
};

CommandPalette::CommandPalette(QObject* parent) : QObject(parent) {}

void CommandPalette::setPresented(bool presented) {
  if (presented == isPresented_) return;
  isPresented_ = presented;
  emit isPresentedChanged(presented);
}

void CommandPalette::makeDeferred(std::size_t scope) const {
  Held& held = held_[scope];
  if (!held.deferred) return;
  const std::function<std::vector<PaletteCommand>()> make = std::exchange(held.deferred.make, {});
  std::vector<PaletteCommand> made = make();
  std::vector<PaletteCommand>& commands = scopes_[scope].commands;
  commands.insert(commands.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

const std::vector<CommandPalette::Scope>& CommandPalette::scopes() const {
  for (std::size_t s = 0; s < scopes_.size(); ++s) makeDeferred(s);
  return scopes_;
}

std::vector<PaletteCommand> CommandPalette::allCommands() const {
  std::vector<PaletteCommand> all;
  for (const Scope& scope : scopes()) all.insert(all.end(), scope.commands.begin(), scope.commands.end());
  return all;
}

std::optional<PaletteCommand> CommandPalette::firstCommand(std::string_view id) const {
  for (std::size_t s = 0; s < scopes_.size(); ++s) {
    if (held_[s].deferred && id.starts_with(held_[s].deferred.idPrefix)) makeDeferred(s);
    for (const PaletteCommand& command : scopes_[s].commands)
      if (command.id == id) return command;
  }
  return std::nullopt;
}

void CommandPalette::registerScope(const std::string& id, const Uuid& owner, std::vector<PaletteCommand> commands,
                                   DeferredPaletteCommands deferred) {
  const auto present = std::find_if(scopes_.begin(), scopes_.end(), [&](const Scope& scope) { return scope.id == id; });
  if (present != scopes_.end()) {
    Held& held = held_[static_cast<std::size_t>(present - scopes_.begin())];
    // A screen shown again registers the same commands again: their folded texts still hold.
    // Deferred commands are not made to find out.
    const bool sameTexts = !held.deferred && !deferred &&
                           std::equal(present->commands.begin(), present->commands.end(), commands.begin(), commands.end(),
                                      [](const PaletteCommand& a, const PaletteCommand& b) {
                                        return a.title == b.title && a.keywords == b.keywords && a.group == b.group;
                                      });
    present->owner = owner;
    present->commands = std::move(commands);
    held.deferred = std::move(deferred);
    if (!sameTexts) held.folded.reset();
  } else {
    scopes_.push_back(Scope{id, owner, std::move(commands)});
    held_.push_back(Held{std::move(deferred), nullptr});
  }
  emit scopesChanged();
}

void CommandPalette::unregister(const std::string& id, const Uuid& owner) {
  for (std::size_t i = scopes_.size(); i-- > 0;) {
    if (scopes_[i].id != id || scopes_[i].owner != owner) continue;
    scopes_.erase(scopes_.begin() + static_cast<std::ptrdiff_t>(i));
    held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  emit scopesChanged();
}

const CommandPalette::FoldedScope& CommandPalette::folded(std::size_t scope) const {
  Held& held = held_[scope];
  if (held.folded) return *held.folded;
  auto made = std::make_shared<FoldedScope>();
  std::unordered_map<std::string, std::uint32_t> known;
  const auto textIndex = [&](const std::string& text) {
    const auto [found, fresh] = known.try_emplace(text, static_cast<std::uint32_t>(made->texts.size()));
    if (fresh) made->texts.push_back(paletteCharacters(Unicode::searchFolded(text)));
    made->textsOfCommands.push_back(found->second);
  };
  const std::vector<PaletteCommand>& commands = scopes_[scope].commands;
  made->firstOfCommand.reserve(commands.size() + 1);
  for (const PaletteCommand& command : commands) {
    made->firstOfCommand.push_back(static_cast<std::uint32_t>(made->textsOfCommands.size()));
    textIndex(command.title);
    for (const std::string& keyword : command.keywords) textIndex(keyword);
    textIndex(command.group);
  }
  made->firstOfCommand.push_back(static_cast<std::uint32_t>(made->textsOfCommands.size()));
  held.folded = std::move(made);
  return *held.folded;
}

std::vector<const PaletteCommand*> CommandPalette::matches(std::string_view query) const {
  std::vector<const PaletteCommand*> out;
  const PaletteFoldedText folded = paletteCharacters(Unicode::searchFolded(Unicode::trimmed(query)));
  if (folded.size() == 0) {
    scopes();  // every command is listed: all are made
    for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
      for (auto command = scope->commands.rbegin(); command != scope->commands.rend(); ++command) out.push_back(&*command);
    return out;
  }
  std::vector<std::pair<std::int64_t, const PaletteCommand*>> ranked;  // best score, command (in `allCommands` order)
  for (std::size_t s = 0; s < scopes_.size(); ++s) {
    makeDeferred(s);
    const FoldedScope& texts = this->folded(s);
    const std::vector<PaletteCommand>& commands = scopes_[s].commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::optional<std::int64_t> best;
      for (std::uint32_t t = texts.firstOfCommand[i]; t < texts.firstOfCommand[i + 1]; ++t) {
        const std::optional<std::int64_t> score = paletteScore(folded, texts.texts[texts.textsOfCommands[t]]);
        if (score && (!best || *score > *best)) best = score;
      }
      if (best) ranked.emplace_back(*best, &commands[i]);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  out.reserve(ranked.size());
  for (const auto& [points, command] : ranked) out.push_back(command);
  return out;
}

std::vector<PaletteCommand> CommandPalette::results(std::string_view query) const {
  std::vector<PaletteCommand> out;
  for (const PaletteCommand* command : matches(query)) out.push_back(*command);
  return out;
}

std::optional<std::int64_t> CommandPalette::matchScore(std::string_view query, std::string_view text) {
  return paletteScore(paletteCharacters(query), paletteCharacters(text));
}

}  // namespace kadrill
