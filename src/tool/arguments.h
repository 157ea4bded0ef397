#pragma once
// The command line's option parser and the readers of the small texts that commands take: a
// cell point "x,y" and a cell size "w×h".

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kadrill {

struct ParsedArguments {
  std::vector<std::string> positionals;        // neither an option name nor its value, in order
  std::map<std::string, std::string> options;  // name (without "--") to its value, the last one wins
  std::set<std::string> flags;                 // names given without a value

  // The accessors read `options` only: a name given only as a flag is absent to them, and so is
  // a value that does not read as the number asked for.
  std::optional<std::string> stringOption(const std::string& name) const;
  std::optional<std::int64_t> intOption(const std::string& name) const;
  std::optional<double> doubleOption(const std::string& name) const;
};

// One walk over the arguments: "--name value" is an option unless the next argument begins with
// "--" too (or there is none), in which case "--name" is a flag. A value may begin with a single
// dash ("-2", "-0.5", "-").
ParsedArguments parseArguments(const std::vector<std::string>& arguments);

// What a command takes under one option name.
enum class OptionKind {
  text,     // any value
  integer,  // a value that readDecimalInteger reads
  number,   // a value that readDouble reads
  flag,     // no value
};
struct OptionRule {
  std::string_view name;  // without its dashes
  OptionKind kind;
};

// A command line that does not fit the command's options. It ends the program with status 64,
// "Error: " and the message, which names the option.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The words a command takes besides its options, in order.
enum class Positionals {
  file,              // the document (or the BDF file of `import`)
  fileAndCharacter,  // the document and a character
  fileAndAction,     // the document and a transform's name
};

// parseArguments, then every word held against the command's rules, so that a typing slip is
// never taken for the default: an option the command does not know, a flag given a value, an
// option given without one, a number that does not read, an option written with one dash
// ("-size") and a word beyond those the command takes are each a UsageError naming the word.
ParsedArguments parseArguments(const std::vector<std::string>& arguments, std::string_view command, Positionals positionals,
                               std::initializer_list<OptionRule> rules);

// A whole decimal integer: an optional sign and one or more ASCII digits, nothing else, within
// the 64-bit signed range.
std::optional<std::int64_t> readDecimalInteger(std::string_view text);
// A whole number by strtod's rules in the C locale; no leading white space, nothing behind it.
std::optional<double> readDouble(std::string_view text);

// The text without the spaces and tabs at its two ends.
std::string_view trimSpacesAndTabs(std::string_view text);

// Reads "x,y": pieces between commas, trimmed of spaces and tabs; pieces that are empty or do not
// read as integers are dropped; exactly two must remain. Otherwise throws a CLIError
// "<label> erwartet x,y" (the label is the option as written, dashes included).
std::pair<std::int64_t, std::int64_t> parseCellPoint(std::string_view text, std::string_view label);

// Splits a cell size at every "x" and every "×" (U+00D7): after `maxSplits` splits the rest stays
// one piece; empty pieces are dropped when `omittingEmpty` is set and then do not count as splits.
std::vector<std::string> parseCellSize(std::string_view text, std::size_t maxSplits = std::numeric_limits<std::size_t>::max(),
                                       bool omittingEmpty = true);

}  // namespace kadrill
