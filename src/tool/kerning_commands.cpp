// Kerning pairs and kerning groups: the commands `kern` and `group` and their MCP twins
// `set_kerning` and `set_kerning_group`.

#include <algorithm>
#include <cmath>

#include "fontfile/font_issue.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "platform/unicode.h"
#include "tool/arguments.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {
namespace {

// Expects the name without its "@". Canonical equality lets a composed and a decomposed spelling
// find the same group. Groups may share a name, and then the first in the list is returned. The
// pointer leads into the document's vector, so it must not be used after groups are added or
// removed.
const KerningGroup* groupNamed(const PixelFontDocument& document, std::string_view name) {
  for (const KerningGroup& group : document.kerningGroups) {
    if (Unicode::canonicallyEqual(group.name, name)) return &group;
  }
  return nullptr;
}

// Finds one particular group even when several share a name, and even after the vector has grown
// and moved its elements.
const KerningGroup* groupWithId(const PixelFontDocument& document, const Uuid& id) {
  for (const KerningGroup& group : document.kerningGroups) {
    if (group.id == id) return &group;
  }
  return nullptr;
}

// A side of a kerning pair (a character or a group reference) as the command line shows it.
std::string shownSide(const std::string& side) { return shownKey(side, Surface::commandLine); }

// Tabs separate the three columns. The division is done in double to keep the fraction: -6
// quarters are -1.5 cells.
std::string kerningLine(const std::string& sides, std::int64_t quarters) {
  return sides + "\t" + std::to_string(quarters) + " quarters\t(" + decimalText(static_cast<double>(quarters) / 4.0) + " cells)";
}

}  // namespace

// Throws for the first side that refers to a group the document does not have, the left one before
// the right. Sides that do not begin with "@" are not looked up.
void checkKerningSides(const PixelFontDocument& document, const std::pair<std::string, std::string>& sides, Surface surface) {
  const bool command = surface == Surface::commandLine;
  for (const std::string* side : {&sides.first, &sides.second}) {
    // rfind with position 0 only tests the start of the text. The "@" is cut off because
    // groupNamed compares bare names.
    if (side->rfind('@', 0) == 0 && !groupNamed(document, std::string_view(*side).substr(1))) {
      throw CLIError("There is no group " + *side + " \u2014 " +
                     (command ? "create it with \u201Cgroup\u201D" : "create it with set_kerning_group first"));
    }
  }
}

// Callers run this after checkKerningSides, and skip it for the value 0 so that a misplaced pair
// can still be removed. The pair is passed as typed and serves only for the message.
void checkGroupSides(const PixelFontDocument& document, const std::string& pair, const std::pair<std::string, std::string>& sides,
                     Surface surface) {
  const bool command = surface == Surface::commandLine;
  // The font file and the atlas take a group only on the side it is kept for; elsewhere the pair
  // would be stored and listed and do nothing.
  if (const auto misplaced = document.misplacedKerningGroup(sides.first, sides.second)) {
    const std::string kept(kerningSideName(misplaced->group.side));
    // A group kept for the left but written second gives "right" here, and the advice is then to
    // set its side to right or both.
    const std::string there = misplaced->rightPosition ? "right" : "left";
    throw CLIError(misplaced->group.reference() + " is kept for the " + kept + " side of a pair; in \u201C" + pair +
                   "\u201D it stands on the " + there + ", where it would do nothing. Set its side to " + there + " or both with " +
                   (command ? "\u201Cgroup --side\u201D." : "set_kerning_group."));
  }
}

// One cell is four quarters, rounded to the nearest with halves away from zero: 0.3 cells become 1
// quarter, 0.625 become 3 and -0.625 become -3. Anything nearer to zero than an eighth of a cell
// becomes 0.
std::optional<std::int64_t> quartersFromCells(double cells) {
  // An infinite or undefined spacing is no number of quarters: it counts as unreadable.
  if (!std::isfinite(cells)) return std::nullopt;
  // The document keeps at most ±32 quarters; far beyond that the count saturates instead of
  // overflowing the conversion.
  constexpr double limit = 9007199254740992.0;  // 2^53, every whole double up to it is exact
  // The clamp has to come before the rounding. The product may itself become infinite, as 1e308
  // times 4 does, and is still brought back to the limit.
  return static_cast<std::int64_t>(std::llround(std::clamp(cells * 4.0, -limit, limit)));
}

namespace {

// The value the document holds for the pair, as its kerning reads it: a plain pair under its two
// characters, a pair with a group side in the last class pair of those sides.
std::optional<std::int64_t> storedQuarters(const PixelFontDocument& document, const std::pair<std::string, std::string>& sides) {
  // With no group on either side the map's key is the two characters joined, "AV" for A and V.
  if (sides.first.rfind('@', 0) != 0 && sides.second.rfind('@', 0) != 0) {
    const auto found = document.kerningQuarters.find(sides.first + sides.second);
    if (found == document.kerningQuarters.end()) return std::nullopt;
    return found->second;
  }
  // The loop runs on after a match, so a later entry overrides an earlier one: 2 followed by 5 for
  // the same sides gives 5.
  std::optional<std::int64_t> quarters;
  for (const KerningClassPair& pair : document.kerningClassPairs) {
    if (Unicode::canonicallyEqual(pair.left, sides.first) && Unicode::canonicallyEqual(pair.right, sides.second)) quarters = pair.quarters;
  }
  return quarters;
}

}  // namespace

// Looks the pair up before and after the change, so the result tells what the document holds and
// not what was asked for. A pair counts as removed only if it had a value before and has none now;
// taking away a pair that was never there is not reported as a removal.
StoredKerning setKerning(PixelFontDocument& document, const std::string& path, const std::pair<std::string, std::string>& sides,
                         std::int64_t quarters) {
  const bool present = storedQuarters(document, sides).has_value();
  document.setKerningEntry(quarters, sides.first, sides.second);
  writeDocument(document, path);
  // Read back because the document may keep less than was asked, as it limits the value.
  StoredKerning stored{storedQuarters(document, sides)};
  stored.removed = present && !stored.quarters;
  return stored;
}

// A pair without a stored value is reported as 0. The same -6 quarters appear as quarters on the
// command line and as -1.5 cells for the tool.
std::string kerningReport(const std::string& pair, const StoredKerning& stored, Surface surface) {
  const std::int64_t quarters = stored.quarters.value_or(0);
  std::string report = pair + ": ";
  report += surface == Surface::commandLine ? std::to_string(quarters) + " quarters"
                                            : decimalText(static_cast<double>(quarters) / 4.0) + " cells";
  if (stored.removed) report += ", the pair was removed";
  return report;
}

// Members are converted one at a time, so each is shown in its own visible form.
std::string groupLine(const KerningGroup& group) {
  std::string members;
  for (const std::string& member : group.memberList()) members += shownKey(member, Surface::commandLine);
  return group.reference() + "\t" + std::string(kerningSideName(group.side)) + "\t" + members;
}

// Keeps the user's own spelling of the pair unless a side has to be shown differently from how it
// is stored.
std::string pairText(const std::string& spec, const std::pair<std::string, std::string>& sides) {
  const std::string left = shownSide(sides.first);
  const std::string right = shownSide(sides.second);
  if (left == sides.first && right == sides.second) return spec;
  // A spec equal to both sides joined was typed without a space, like "AV", and is rebuilt that
  // way. "T @diagonal" differs from "T@diagonal", so it gets its space back.
  return spec == sides.first + sides.second ? left + right : left + " " + right;
}

// Lists plain pairs first, then pairs with groups, then the groups themselves.
std::vector<std::string> kerningListing(const PixelFontDocument& document) {
  std::vector<std::string> lines;
  std::vector<KerningPair> pairs = document.kerningPairs();
  for (const KerningPair& pair : pairs) lines.push_back(kerningLine(shownSide(pair.left) + shownSide(pair.right), pair.value));
  // A copy is sorted because the order in the document matters: storedQuarters lets the last of
  // several equal entries win. The stable sort keeps such entries in their stored order here too.
  std::vector<KerningClassPair> classPairs = document.kerningClassPairs;
  std::stable_sort(classPairs.begin(), classPairs.end(), [](const KerningClassPair& a, const KerningClassPair& b) {
    // Ordered by the left side, and by the right side only where the left ones are equal.
    int left = Unicode::canonicalCompare(a.left, b.left);
    return left != 0 ? left < 0 : Unicode::canonicalCompare(a.right, b.right) < 0;
  });
  for (const KerningClassPair& pair : classPairs)
    lines.push_back(kerningLine(shownSide(pair.left) + " " + shownSide(pair.right), pair.quarters));
  for (const KerningGroup& group : document.kerningGroups) lines.push_back(groupLine(group));
  // Stands after the groups, as a font can have groups and still no pairs.
  if (pairs.empty() && classPairs.empty()) lines.push_back("No kerning pairs");
  return lines;
}

// Lets users write "@diagonal" or "diagonal" for the same group. Only one "@" is dropped.
std::string groupNameOf(const std::string& name) { return name.rfind('@', 0) == 0 ? name.substr(1) : name; }

// Expects the name without "@", as groupNameOf returns it. The name returned is the caller's,
// since existing must not be read once the group is gone from the vector. Where groups share the
// name, the first one goes.
std::string removeGroup(PixelFontDocument& document, const std::string& path, const std::string& name) {
  const KerningGroup* existing = groupNamed(document, name);
  if (!existing) throw CLIError("There is no group @" + name);
  document.removeKerningGroup(existing->id);
  writeDocument(document, path);
  return name;
}

namespace {

// "a", "a and b", "a, b and c".
std::string listedWithAnd(const std::vector<std::string>& items) {
  std::string out;
  // The test for the first item precedes the one for the last, so a single item gets no "and".
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return out;
}

std::string shownMembers(const std::string& members, Surface surface) {
  std::string shown;
  // Split by graphemes, so a member made of several code points is shown as one key.
  for (const std::string& member : Unicode::graphemes(members)) shown += shownKey(member, surface);
  return shown;
}

// Why a change of the group is refused: the pairs it would leave doing nothing, and the groups it
// would leave without members.
std::string strandingRefusal(const PixelFontDocument& document, const PixelFontDocument::KerningGroupsChange& effect,
                             const KerningGroup& group, Surface surface) {
  // Works on the document as it stands after the change in memory, since the tests for empty
  // groups below ask what the change would leave. The caller has made sure that at least one pair
  // is stranded.
  const bool command = surface == Surface::commandLine;
  std::vector<std::string> pairs;
  for (const KerningClassPair& pair : effect.stranded)
    pairs.push_back("\u201C" + shownKey(pair.left, surface) + " " + shownKey(pair.right, surface) + "\u201D");
  constexpr std::size_t shownPairs = 8;
  const std::string named = FontIssue::shortList(pairs, shownPairs);
  const std::string those = pairs.size() == 1 ? "that pair" : "those pairs";
  // The group itself was emptied, so giving back members of other groups would not help: the way
  // out is to remove the pairs, alone or with the group.
  if (group.members.empty()) {
    return group.reference() + " would have no members left, so " + named + " would do nothing. Remove " + those +
           " first, or remove the group together with its pairs (" +
           (command ? "\u201Cgroup --remove\u201D" : "set_kerning_group with remove") + ").";
  }
  std::vector<std::string> emptied;
  std::vector<std::string> emptiedGroups;
  for (const PixelFontDocument::KerningGroupsChange::Taken& taken : effect.taken) {
    // The change records a group by its reference, so it is compared with reference(), which
    // includes the "@", and not with the bare name.
    const bool empty = std::any_of(document.kerningGroups.begin(), document.kerningGroups.end(), [&](const KerningGroup& other) {
      return Unicode::canonicallyEqual(other.reference(), taken.group) && other.members.empty();
    });
    // A group that lost members but still has some keeps its pairs working and is not named as a
    // cause.
    if (!empty) continue;
    emptied.push_back(taken.group + " (" + shownMembers(taken.members, surface) + ")");
    emptiedGroups.push_back(taken.group);
  }
  // Groups read from a file may share a name, so a pair may stand for another group than the one
  // that changed: the sentence then names the pairs alone.
  if (emptied.empty()) return "The change of " + group.reference() + " would leave " + named + " doing nothing. Remove " + those + " first.";
  return group.reference() + " would take the last members of " + listedWithAnd(emptied) + ", so " + named + " would do nothing. Remove " +
         those + " first, or leave " + (emptied.size() == 1 ? emptiedGroups.front() : std::string("each of those groups")) +
         " at least one of its members.";
}

}  // namespace

// Applies the change in memory, asks what it did compared with the earlier state, and writes only
// if no pair was left without effect. A refusal can leave the passed document already changed
// while the file is not written, so callers must not go on to save it. A group that does not exist
// is created, even when neither members nor side is given.
ChangedGroup changeGroup(PixelFontDocument& document, const std::string& path, const GroupChange& change, Surface surface) {
  // Must be taken before the first change, as kerningGroupsChangeSince measures against it.
  const PixelFontDocument before = document;
  const std::string name = groupNameOf(change.name);
  // The group is followed by its id and not by a pointer, which push_back below could invalidate.
  Uuid id;
  if (const KerningGroup* existing = groupNamed(document, name)) {
    id = existing->id;
    if (change.side) {
      // A side that leaves one of the group's pairs on the other side would make it do nothing.
      PixelFontDocument changed = document;
      // Tried on a copy first, so a refused side leaves the real document alone.
      changed.setKerningGroupSide(*change.side, id);
      for (const KerningClassPair& pair : changed.kerningClassPairs) {
        const auto misplaced = changed.misplacedKerningGroup(pair.left, pair.right);
        // Only a misplacement of the group being changed blocks the change; one reported for
        // another group is passed over.
        if (!misplaced || misplaced->group.id != id) continue;
        throw CLIError(misplaced->group.reference() + " stands on the " + (misplaced->rightPosition ? "right" : "left") + " in \u201C" +
                       shownSide(pair.left) + " " + shownSide(pair.right) + "\u201D, where a group kept for the " +
                       std::string(kerningSideName(*change.side)) +
                       " side would do nothing. Remove that pair first, or keep the side both.");
      }
      document.setKerningGroupSide(*change.side, id);
    }
    // Members left out stay as they are, while an empty text takes them all away and may strand
    // pairs, which is tested below.
    if (change.members) document.setKerningGroupMembers(*change.members, id);
  } else {
    KerningGroup group;
    // The name is cleaned and made unique, so it can differ from the one asked for. Callers
    // therefore report the group that is returned.
    group.name = PixelFontDocument::uniqueKerningGroupName(document.kerningGroups, KerningGroup::cleanName(name));
    group.side = change.side.value_or(KerningSide::both);
    id = group.id;
    // The group has to be in the document before its members are set, because they are assigned by
    // id. Using the same call as for an existing group means members taken from other groups are
    // recorded the same way.
    document.kerningGroups.push_back(group);
    document.setKerningGroupMembers(change.members.value_or(""), id);
  }
  // The id was either found or just added above, so the lookup is dereferenced without a test.
  const KerningGroup& changed = *groupWithId(document, id);
  const PixelFontDocument::KerningGroupsChange effect = document.kerningGroupsChangeSince(before, id);
  // The last point at which the change can be refused; the write follows directly.
  if (!effect.stranded.empty()) throw CLIError(strandingRefusal(document, effect, changed, surface));
  writeDocument(document, path);
  ChangedGroup result{changed, {}};
  for (const PixelFontDocument::KerningGroupsChange::Taken& taken : effect.taken)
    result.moved.push_back(shownMembers(taken.members, surface) + " moved from " + taken.group + " to " + changed.reference());
  return result;
}

}  // namespace Operations

int commandKern(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "kern", Positionals::file,
                                          {{"pair", OptionKind::text}, {"quarters", OptionKind::integer}, {"cells", OptionKind::number}});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  const std::string& path = parsed.positionals[0];
  PixelFontDocument document = loadDocumentForChange(path);
  auto pair = parsed.stringOption("pair");
  // Without --pair the command only lists: it returns before any change or write.
  if (!pair) {
    printLines(Operations::kerningListing(document));
    return 0;
  }
  auto sides = KerningGroup::splitPairSpec(*pair);
  if (!sides) throw CLIError("--pair needs two characters (\"AV\") or two tokens separated by a space (\"T @diagonal\")");
  std::optional<std::int64_t> quarters = parsed.intOption("quarters");
  // --quarters wins when both options are given. A --cells value that is not finite yields no
  // quarters and ends in the same message as giving neither.
  if (!quarters) {
    if (auto cells = parsed.doubleOption("cells")) quarters = Operations::quartersFromCells(*cells);
  }
  if (!quarters) throw CLIError("give --quarters or --cells");
  // Run for the value 0 as well, so even a removal must name groups that exist.
  Operations::checkKerningSides(document, *sides, Operations::Surface::commandLine);
  // A pair that does nothing may still be taken away.
  if (*quarters != 0) Operations::checkGroupSides(document, *pair, *sides, Operations::Surface::commandLine);
  const Operations::StoredKerning stored = Operations::setKerning(document, path, *sides, *quarters);
  printLine(Operations::kerningReport(Operations::pairText(*pair, *sides), stored, Operations::Surface::commandLine));
  return 0;
}

int commandGroup(const CommandArguments& arguments) {
  ParsedArguments parsed =
      parseArguments(arguments, "group", Positionals::file,
                     {{"name", OptionKind::text}, {"members", OptionKind::text}, {"side", OptionKind::text}, {"remove", OptionKind::flag}});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  const std::string& path = parsed.positionals[0];
  PixelFontDocument document = loadDocumentForChange(path);
  auto name = parsed.stringOption("name");
  // Without --name the groups are listed, whatever other options were given.
  if (!name) {
    if (document.kerningGroups.empty()) printLine("No groups");
    for (const KerningGroup& group : document.kerningGroups) printLine(Operations::groupLine(group));
    return 0;
  }
  // Comes before members and side are read, so those have no effect together with --remove.
  if (parsed.flags.count("remove")) {
    printLine("@" + Operations::removeGroup(document, path, Operations::groupNameOf(*name)) + " removed");
    return 0;
  }
  Operations::GroupChange change{*name, parsed.stringOption("members"), std::nullopt};
  if (auto side = parsed.stringOption("side")) {
    // An unknown word gives no value, which further on would look like a side left out, so it has
    // to be refused here.
    change.side = kerningSideNamed(*side);
    if (!change.side) throw UsageError("--side is left, right or both");
  }
  const Operations::ChangedGroup changed = Operations::changeGroup(document, path, change, Operations::Surface::commandLine);
  printLine(Operations::groupLine(changed.group));
  // Characters that other groups lost go out as notices, apart from the line that describes the
  // changed group.
  for (const std::string& line : changed.moved) printNotice(line);
  return 0;
}

namespace MCPService {

Object setKerning(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string pair = stringArgument(arguments, "pair");
  auto sides = KerningGroup::splitPairSpec(pair);
  if (!sides) {
    throw CLIError("\u201Cpair\u201D needs two characters (\"AV\") or two tokens separated by a space (\"T @diagonal\")");
  }
  // The range matches what the document keeps: 8 cells are 32 quarters.
  double cells = numberArgument(arguments, "cells", std::nullopt, -8, 8);
  Operations::checkKerningSides(document, *sides, Operations::Surface::tool);
  // Dereferenced without a test because the range above leaves only finite numbers, for which
  // quartersFromCells returns a value.
  const std::int64_t quarters = *Operations::quartersFromCells(cells);
  if (quarters != 0) Operations::checkGroupSides(document, pair, *sides, Operations::Surface::tool);
  const Operations::StoredKerning stored = Operations::setKerning(document, path, *sides, quarters);
  return textContent(Operations::kerningReport(pair, stored, Operations::Surface::tool));
}

Object setKerningGroup(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string name = stringArgument(arguments, "name");
  // Removal is settled first, so members and side sent along with it are not looked at.
  if (isTrue(arguments, "remove")) {
    return textContent("@" + Operations::removeGroup(document, path, Operations::groupNameOf(name)) + " removed");
  }
  Operations::GroupChange change{name, optionalString(arguments, "members"), std::nullopt};
  if (auto side = optionalString(arguments, "side")) {
    change.side = kerningSideNamed(*side);
    if (!change.side) throw CLIError("\u201Cside\u201D is left, right or both");
  }
  const auto shown = [](const KerningGroup& group) {
    return group.reference() + " (" + std::string(kerningSideName(group.side)) +
           "): " + (group.members.empty() ? std::string("empty") : group.members);
  };
  // Without members and side the call only reads: it creates nothing and writes nothing.
  if (!change.members && !change.side) {
    const std::string groupName = Operations::groupNameOf(name);
    const KerningGroup* existing = Operations::groupNamed(document, groupName);
    if (!existing) throw CLIError("There is no group @" + groupName);
    return textContent(shown(*existing));
  }
  const Operations::ChangedGroup changed = Operations::changeGroup(document, path, change, Operations::Surface::tool);
  // The group as it now stands comes first, followed by one line for each group that lost members
  // to it.
  std::vector<std::string> lines{shown(changed.group)};
  lines.insert(lines.end(), changed.moved.begin(), changed.moved.end());
  return textContent(joinLines(lines));
}

}  // namespace MCPService
}  // namespace kadrill
