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

// The folded texts of a family: the texts all members share once, and each member's key. A
// member's title is the folded prefix followed by its folded key, except where folding or the
// characters of the two together differ from the two apart (a key that begins with a mark):
// those titles are folded whole.
struct CommandPalette::FoldedFamily {
  PaletteFoldedText titlePrefix;
  std::vector<PaletteFoldedText> shared;  // the keywords after the key, and the group
  PaletteFoldedText keys;                 // every key's characters, side by side
  std::vector<std::uint32_t> firstOfKey;  // where each key's characters start in `keys`; one more at the end
  std::unordered_map<std::uint32_t, PaletteFoldedText> wholeTitles;

  // The member's key, as characters of its own, in `out`.
  void key(std::uint32_t member, PaletteFoldedText& out) const {
    const std::uint32_t first = firstOfKey[member], last = firstOfKey[member + 1];
    const std::uint32_t begin = first == 0 ? 0 : keys.ends[first - 1];
    out.text.assign(keys.text, begin, (last == 0 ? 0 : keys.ends[last - 1]) - begin);
    out.ends.clear();
    for (std::uint32_t i = first; i < last; ++i) out.ends.push_back(keys.ends[i] - begin);
  }
  // The member's title, as characters, in `out`; `key` holds its key.
  const PaletteFoldedText& title(std::uint32_t member, const PaletteFoldedText& key, PaletteFoldedText& out) const {
    if (const auto whole = wholeTitles.find(member); whole != wholeTitles.end()) return whole->second;
    out.text = titlePrefix.text;
    out.text += key.text;
    out.ends = titlePrefix.ends;
    const auto shift = static_cast<std::uint32_t>(titlePrefix.text.size());
    for (const std::uint32_t end : key.ends) out.ends.push_back(end + shift);
    return out;
  }
};

CommandPalette::CommandPalette(QObject* parent) : QObject(parent) {}

void CommandPalette::setPresented(bool presented) {
  if (presented == isPresented_) return;
  isPresented_ = presented;
  emit isPresentedChanged(presented);
}

const std::vector<std::string>& CommandPalette::familyKeys(std::size_t scope) const {
  Held& held = held_[scope];
  if (!held.keys) held.keys = std::make_shared<const std::vector<std::string>>(held.family ? held.family.keys() : std::vector<std::string>{});
  return *held.keys;
}

void CommandPalette::makeFamily(std::size_t scope) const {
  Held& held = held_[scope];
  if (!held.family) return;
  const std::vector<std::string>& keys = familyKeys(scope);
  std::vector<PaletteCommand>& commands = scopes_[scope].commands;
  commands.reserve(commands.size() + keys.size());
  for (const std::string& key : keys) commands.push_back(held.family.member(key));
  // The members are ordinary commands from now on: their texts are folded with the others'.
  held.family = {};
  held.keys.reset();
  held.folded.reset();
  held.foldedFamily.reset();
}

const std::vector<CommandPalette::Scope>& CommandPalette::scopes() const {
  for (std::size_t s = 0; s < scopes_.size(); ++s) makeFamily(s);
  return scopes_;
}

std::vector<PaletteCommand> CommandPalette::allCommands() const {
  std::vector<PaletteCommand> all;
  for (const Scope& scope : scopes()) all.insert(all.end(), scope.commands.begin(), scope.commands.end());
  return all;
}

std::optional<PaletteCommand> CommandPalette::firstCommand(std::string_view id) const {
  for (std::size_t s = 0; s < scopes_.size(); ++s) {
    for (const PaletteCommand& command : scopes_[s].commands)
      if (command.id == id) return command;
    const PaletteCommandFamily& family = held_[s].family;
    if (!family || !id.starts_with(family.idPrefix)) continue;
    const std::string_view key = id.substr(family.idPrefix.size());
    for (const std::string& member : familyKeys(s))
      if (member == key) return family.member(member);
  }
  return std::nullopt;
}

void CommandPalette::registerScope(const std::string& id, const Uuid& owner, std::vector<PaletteCommand> commands,
                                   PaletteCommandFamily family) {
  const auto present = std::find_if(scopes_.begin(), scopes_.end(), [&](const Scope& scope) { return scope.id == id; });
  if (present != scopes_.end()) {
    Held& held = held_[static_cast<std::size_t>(present - scopes_.begin())];
    // A screen shown again registers the same commands again: their folded texts still hold.
    const bool sameTexts = !held.family && !family &&
                           std::equal(present->commands.begin(), present->commands.end(), commands.begin(), commands.end(),
                                      [](const PaletteCommand& a, const PaletteCommand& b) {
                                        return a.title == b.title && a.keywords == b.keywords && a.group == b.group;
                                      });
    present->owner = owner;
    present->commands = std::move(commands);
    if (!sameTexts) held.folded.reset();
    held.family = std::move(family);
    held.keys.reset();
    held.foldedFamily.reset();
    held.members.clear();
  } else {
    scopes_.push_back(Scope{id, owner, std::move(commands)});
    held_.push_back(Held{std::move(family), nullptr, nullptr, nullptr, {}});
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

const CommandPalette::FoldedFamily& CommandPalette::foldedFamily(std::size_t scope) const {
  Held& held = held_[scope];
  if (held.foldedFamily) return *held.foldedFamily;
  const PaletteCommandFamily& family = held.family;
  const std::vector<std::string>& keys = familyKeys(scope);
  auto made = std::make_shared<FoldedFamily>();
  made->titlePrefix = paletteCharacters(Unicode::searchFolded(family.titlePrefix));
  for (const std::string& keyword : family.keywords) made->shared.push_back(paletteCharacters(Unicode::searchFolded(keyword)));
  made->shared.push_back(paletteCharacters(Unicode::searchFolded(family.group)));
  // A prefix that ends in a space neither changes how its key folds nor takes in the key's first
  // character, unless that character goes on a cluster.
  const bool prefixEndsInSpace = !family.titlePrefix.empty() && family.titlePrefix.back() == ' ';
  made->firstOfKey.reserve(keys.size() + 1);
  made->keys.ends.reserve(keys.size());
  for (std::uint32_t member = 0; member < keys.size(); ++member) {
    made->firstOfKey.push_back(static_cast<std::uint32_t>(made->keys.ends.size()));
    const std::string folded = Unicode::searchFolded(keys[member]);
    const std::vector<char32_t> scalars = Unicode::scalars(folded);
    if (!prefixEndsInSpace || scalars.empty() || Unicode::continuesCluster(scalars.front()))
      made->wholeTitles.emplace(member, paletteCharacters(Unicode::searchFolded(family.titlePrefix + keys[member])));
    const auto base = static_cast<std::uint32_t>(made->keys.text.size());
    made->keys.text += folded;
    if (scalars.size() == 1) {
      made->keys.ends.push_back(static_cast<std::uint32_t>(made->keys.text.size()));  // one scalar is one character
    } else {
      const PaletteFoldedText characters = paletteCharacters(folded);
      for (const std::uint32_t end : characters.ends) made->keys.ends.push_back(base + end);
    }
  }
  made->firstOfKey.push_back(static_cast<std::uint32_t>(made->keys.ends.size()));
  held.foldedFamily = std::move(made);
  return *held.foldedFamily;
}

std::vector<CommandPalette::Found> CommandPalette::search(std::string_view query) const {
  std::vector<Found> out;
  const PaletteFoldedText folded = paletteCharacters(Unicode::searchFolded(Unicode::trimmed(query)));
  if (folded.size() == 0) {
    // Every command, in the exact reverse of `allCommands`.
    for (std::size_t s = scopes_.size(); s-- > 0;) {
      const std::size_t count = scopes_[s].commands.size() + familyKeys(s).size();
      for (std::size_t i = count; i-- > 0;) out.push_back({static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)});
    }
    return out;
  }
  const auto best = [&folded](const PaletteFoldedText& text, std::optional<std::int64_t>& best) {
    const std::optional<std::int64_t> score = paletteScore(folded, text);
    if (score && (!best || *score > *best)) best = score;
  };
  std::vector<std::pair<std::int64_t, Found>> ranked;  // best score, command (in `allCommands` order)
  for (std::size_t s = 0; s < scopes_.size(); ++s) {
    const FoldedScope& texts = this->folded(s);
    const std::vector<PaletteCommand>& commands = scopes_[s].commands;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::optional<std::int64_t> score;
      for (std::uint32_t t = texts.firstOfCommand[i]; t < texts.firstOfCommand[i + 1]; ++t)
        best(texts.texts[texts.textsOfCommands[t]], score);
      if (score) ranked.push_back({*score, {static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(i)}});
    }
    if (!held_[s].family) continue;
    const FoldedFamily& family = foldedFamily(s);
    // The texts every member shares score the same for each.
    std::optional<std::int64_t> shared;
    for (const PaletteFoldedText& text : family.shared) best(text, shared);
    PaletteFoldedText key, title;
    const auto members = static_cast<std::uint32_t>(family.firstOfKey.size() - 1);
    for (std::uint32_t member = 0; member < members; ++member) {
      std::optional<std::int64_t> score = shared;
      family.key(member, key);
      best(family.title(member, key, title), score);
      best(key, score);
      if (score) ranked.push_back({*score, {static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(commands.size() + member)}});
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  out.reserve(ranked.size());
  for (const auto& [points, found] : ranked) out.push_back(found);
  return out;
}

const PaletteCommand& CommandPalette::command(Found found) const {
  const std::vector<PaletteCommand>& commands = scopes_[found.scope].commands;
  if (found.index < commands.size()) return commands[found.index];
  Held& held = held_[found.scope];
  const auto member = static_cast<std::uint32_t>(found.index - commands.size());
  std::unique_ptr<const PaletteCommand>& made = held.members[member];
  if (!made) made = std::make_unique<const PaletteCommand>(held.family.member(familyKeys(found.scope).at(member)));
  return *made;
}

std::vector<const PaletteCommand*> CommandPalette::matches(std::string_view query) const {
  std::vector<const PaletteCommand*> out;
  for (const Found found : search(query)) out.push_back(&command(found));
  return out;
}

std::vector<PaletteCommand> CommandPalette::results(std::string_view query) const {
  std::vector<PaletteCommand> out;
  for (const Found found : search(query)) out.push_back(command(found));
  return out;
}

std::optional<std::int64_t> CommandPalette::matchScore(std::string_view query, std::string_view text) {
  return paletteScore(paletteCharacters(query), paletteCharacters(text));
}

}  // namespace kadrill

#include "moc_command_palette.cpp"
