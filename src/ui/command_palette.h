#pragma once
// The one registry of the commands the screens on show offer. Each screen holds one scope of
// commands while it is shown (PaletteRegistration); the palette sheet searches them with
// `results`, the menus look commands up by id with `firstCommand`, and the main window shows the
// sheet while `isPresented` is true. A scope may end with a family of commands alike but for their
// key (one per glyph): a search scores their texts without making them, and a member is made
// when something reads it. Main thread only.

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/uuid.h"
#include "ui/palette_command.h"

namespace kadrill {

class CommandPalette : public QObject {
  Q_OBJECT

 public:
  struct Scope {
    std::string id;
    Uuid owner;  // the registration that holds the scope
    // Every command of the scope, its family's members included once made (scopes() makes them).
    std::vector<PaletteCommand> commands;
  };
  // One result: the command at `index` of a scope, counting its own commands, then its family's.
  struct Found {
    std::uint32_t scope = 0;
    std::uint32_t index = 0;
    friend bool operator==(const Found&, const Found&) = default;
  };

  explicit CommandPalette(QObject* parent = nullptr);

  bool isPresented() const { return isPresented_; }
  void setPresented(bool presented);

  // The scopes in the order they were added: a replaced scope keeps its place, a removed one
  // that comes back goes to the end. No two share an id. Makes every family's members.
  const std::vector<Scope>& scopes() const;

  // The commands of all scopes, the scopes in order and each scope's commands in its own order.
  std::vector<PaletteCommand> allCommands() const;
  // The first of those commands with the id, as the menus look it up. Makes at most the one member
  // of a family with that id.
  std::optional<PaletteCommand> firstCommand(std::string_view id) const;

  // Adds the scope, or takes over the scope of that id in place with the new owner and commands.
  // The family's members follow `commands`; its keys are asked for when first needed.
  void registerScope(const std::string& id, const Uuid& owner, std::vector<PaletteCommand> commands, PaletteCommandFamily family = {});
  // Removes the scope of that id only while it still belongs to `owner`.
  void unregister(const std::string& id, const Uuid& owner);

  // The commands matching the query, best first; equal scores keep `allCommands` order. A query
  // that is blank once trimmed lists every command in the exact reverse of `allCommands`. A
  // command's score is the best of its title, keywords and group, each folded like the query
  // (case and diacritics ignored). The folded texts of a scope are made the first time a query
  // needs them and kept until the scope is registered again.
  std::vector<PaletteCommand> results(std::string_view query) const;
  // The same results, by place, with nothing made.
  std::vector<Found> search(std::string_view query) const;
  // The command at that place, a family's member made the first time it is asked for. Valid until
  // the scopes next change (scopesChanged) or a read makes every member (scopes(), allCommands()).
  const PaletteCommand& command(Found found) const;
  // The results as pointers, valid as long as `command`'s.
  std::vector<const PaletteCommand*> matches(std::string_view query) const;

  // The fuzzy score of a folded query against a folded text, or nothing when the text does not
  // hold the query's characters in order. Characters are grapheme clusters compared by canonical
  // equivalence. Each query character takes the earliest position after the previous hit (greedy,
  // no other alignment is tried) and is worth 13 at the text's start or after a word separator,
  // else 1, plus 6 when it directly follows the previous hit; a text that starts with the whole
  // query earns 25 more. The score is points × 100 − the text's character count.
  static std::optional<std::int64_t> matchScore(std::string_view query, std::string_view text);

 signals:
  void isPresentedChanged(bool presented);
  // After every registerScope and unregister call, also one that changed nothing.
  void scopesChanged();

 private:
  struct FoldedScope;
  struct FoldedFamily;
  // What the palette keeps of each scope beside scopes_.
  struct Held {
    PaletteCommandFamily family;  // empty once its members are in the scope's commands
    std::shared_ptr<const std::vector<std::string>> keys;  // the family's, once asked for
    // The folded search texts; empty until a query needs them.
    std::shared_ptr<const FoldedScope> folded;
    std::shared_ptr<const FoldedFamily> foldedFamily;
    // The members made for reads, by index among the family's; never moved once made.
    std::unordered_map<std::uint32_t, std::unique_ptr<const PaletteCommand>> members;
  };
  // The family's keys, asked for once; none without a family.
  const std::vector<std::string>& familyKeys(std::size_t scope) const;
  // Appends every member of the scope's family to its commands.
  void makeFamily(std::size_t scope) const;
  const FoldedScope& folded(std::size_t scope) const;
  const FoldedFamily& foldedFamily(std::size_t scope) const;

  bool isPresented_ = false;
  // Mutable: reading makes a family's members.
  mutable std::vector<Scope> scopes_;
  mutable std::vector<Held> held_;
};

}  // namespace kadrill
