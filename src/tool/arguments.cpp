/*
 * Turns a command line into positionals, options and flags, and reads the small number and cell
 * texts that commands take. The one-argument parser pairs names with values and refuses nothing;
 * the overload with rules runs it first, then walks the same arguments again to throw on the first
 * slip. Both walks use the same look-ahead for values, so they must change together. The number
 * readers serve the rule check and the typed accessors alike, so a value that passes its rule also
 * reads later. Cell points and sizes share one splitter that works on whole characters, not bytes.
 */
#include "tool/arguments.h"

#include <cctype>

#include "model/cli_error.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

bool startsWithTwoDashes(std::string_view text) { return text.size() >= 2 && text[0] == '-' && text[1] == '-'; }

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Splits a text at every character (grapheme cluster) for which `isSeparator` holds, the way
// a general split by a predicate does: after `maxSplits` splits the rest stays one piece; empty
// pieces are dropped when `omittingEmpty` is set and then do not count as splits. A separator
// letter that carries a combining mark is another character and does not split.
template <typename Predicate>
std::vector<std::string> splitCharacters(std::string_view text, std::size_t maxSplits, bool omittingEmpty, Predicate isSeparator) {
  std::vector<std::string> pieces;
  std::string piece;
  // A limit of zero has to leave here: the loop tests the limit only after adding a piece, when
  // the count is at least 1, so zero would never match and the text would split without limit.
  if (maxSplits == 0 || text.empty()) {
    if (!text.empty() || !omittingEmpty) pieces.emplace_back(text);
    return pieces;
  }
  std::vector<std::string> characters = Unicode::graphemes(text);
  std::size_t i = 0;
  for (; i < characters.size(); ++i) {
    if (!isSeparator(characters[i])) {
      piece += characters[i];
      continue;
    }
    bool appended = !(piece.empty() && omittingEmpty);
    if (appended) pieces.push_back(piece);
    piece.clear();
    if (appended && pieces.size() == maxSplits) {
      // The break skips the loop's own increment, so the separator is stepped over here; otherwise
      // it would begin the rest.
      ++i;
      break;
    }
  }
  // Separators in the rest are kept: "8x16x2" with one split gives "8" and "16x2".
  for (; i < characters.size(); ++i) piece += characters[i];
  if (!piece.empty() || !omittingEmpty) pieces.push_back(piece);
  return pieces;
}

}  // namespace

// The result points into the caller's text and must not outlive it.
std::string_view trimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> ParsedArguments::stringOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int64_t> ParsedArguments::intOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  // An empty result means either that the option is absent or that its value does not read; the
  // caller cannot tell which.
  return readDecimalInteger(found->second);
}

std::optional<double> ParsedArguments::doubleOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return readDouble(found->second);
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!startsWithTwoDashes(argument)) {
      parsed.positionals.push_back(argument);
      continue;
    }
    std::string name = argument.substr(2);
    // With "--a --b -3", "a" becomes a flag and "b" gets "-3". The value is stepped over so that
    // it does not also become a positional.
    if (i + 1 < arguments.size() && !startsWithTwoDashes(arguments[i + 1])) {
      parsed.options[name] = arguments[i + 1];
      ++i;
    } else {
      parsed.flags.insert(name);
    }
  }
  return parsed;
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::string_view command, Positionals positionals,
                               std::initializer_list<OptionRule> rules) {
  ParsedArguments parsed = parseArguments(arguments);
  const auto ruleFor = [&rules](std::string_view name) -> const OptionRule* {
    for (const OptionRule& rule : rules)
      if (rule.name == name) return &rule;
    return nullptr;
  };
  const auto unknown = [&](const std::string& name) {
    std::string known;
    for (std::size_t index = 0; index < rules.size(); ++index) {
      // Three rules read as "--a, --b and --c": the last name is joined by " and ", those between
      // by a comma.
      if (index > 0) known += index + 1 == rules.size() ? " and " : ", ";
      known += "--" + std::string(rules.begin()[index].name);
    }
    return UsageError("Unknown option \u201C--" + name + "\u201D. " + std::string(command) + " takes " +
                      (known.empty() ? "no options." : known + "."));
  };
  const std::size_t wordsTaken = positionals == Positionals::file ? 1 : 2;
  const std::string_view wordsText = positionals == Positionals::file               ? "one file"
                                     : positionals == Positionals::fileAndCharacter ? "a file and a character"
                                                                                    : "a file and an action";
  std::size_t words = 0;
  // In the order of the arguments, so that the first slip is the one reported.
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (!startsWithTwoDashes(argument)) {
      // A character or a value may begin with one dash ("-", "-2"); a dash and a letter is an
      // option with a dash too few.
      if (argument.size() > 1 && argument[0] == '-' && std::isalpha(static_cast<unsigned char>(argument[1]))) {
        throw UsageError("Unknown option \u201C" + argument + "\u201D: options begin with two dashes, as in \u201C-" + argument +
                         "\u201D.");
      }
      // Only the upper limit is checked; a command line with too few words passes.
      if (++words > wordsTaken) {
        throw UsageError("Unexpected \u201C" + argument + "\u201D: " + std::string(command) + " takes " + std::string(wordsText) +
                         " and its options.");
      }
      continue;
    }
    const std::string name = argument.substr(2);
    const OptionRule* rule = ruleFor(name);
    if (!rule) throw unknown(name);
    const bool hasValue = index + 1 < arguments.size() && !startsWithTwoDashes(arguments[index + 1]);
    if (rule->kind == OptionKind::flag) {
      // A flag directly before a positional is refused, since the first walk has already stored
      // that word as the flag's value. Flags therefore go last or before another option.
      if (hasValue) throw UsageError(argument + " takes no value, but \u201C" + arguments[index + 1] + "\u201D follows it.");
      continue;
    }
    if (!hasValue) throw UsageError(argument + " needs a value.");
    // Moving the index on keeps the value from being counted as a word or refused for a single
    // dash, so a text option can take "-abc".
    const std::string& value = arguments[++index];
    if (rule->kind == OptionKind::integer && !readDecimalInteger(value))
      throw UsageError(argument + " takes a whole number, not \u201C" + value + "\u201D.");
    if (rule->kind == OptionKind::number && !readDouble(value))
      throw UsageError(argument + " takes a number, not \u201C" + value + "\u201D.");
  }
  return parsed;
}

std::optional<std::int64_t> readDecimalInteger(std::string_view text) {
  std::size_t digitsStart = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  // This one comparison refuses both the empty text (0 of 0) and a lone sign (1 of 1).
  if (digitsStart == text.size()) return std::nullopt;
  for (std::size_t i = digitsStart; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return Numbers::parseInt(text);  // refuses what does not fit 64 bits
}

std::optional<double> readDouble(std::string_view text) {
  // strtod itself would skip leading white space, so it is refused before the call.
  if (text.empty() || isCSpace(text.front())) return std::nullopt;
  return Numbers::parseDouble(text);
}

std::pair<std::int64_t, std::int64_t> parseCellPoint(std::string_view text, std::string_view label) {
  std::vector<std::int64_t> numbers;
  for (const std::string& piece : splitCharacters(text, SIZE_MAX, true, [](const std::string& c) { return c == ","; })) {
    std::string_view trimmed = trimSpacesAndTabs(piece);
    if (trimmed.empty()) continue;
    if (auto number = readDecimalInteger(trimmed)) numbers.push_back(*number);
  }
  // "3, a, -4" passes as (3, -4) because "a" was dropped, while "1,2,3" leaves three numbers and
  // throws.
  if (numbers.size() != 2) throw CLIError(std::string(label) + " erwartet x,y");
  return {numbers[0], numbers[1]};
}

std::vector<std::string> parseCellSize(std::string_view text, std::size_t maxSplits, bool omittingEmpty) {
  // Pieces are not trimmed, so "8 x 16" gives "8 " and " 16"; a capital "X" does not split.
  return splitCharacters(text, maxSplits, omittingEmpty, [](const std::string& c) { return c == "x" || c == "\u00D7"; });
}

}  // namespace kadrill
