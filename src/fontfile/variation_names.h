#pragma once
// The names a variable build adds to the naming table ('name'), each under the ID that the axis
// records of 'fvar' and 'STAT', the named instances of 'fvar' and the axis values of 'STAT' refer
// to: the axes' names first, then the names of the positions on them.

#include <array>
#include <cstdint>
#include <string_view>

namespace kadrill::VariationNames {

// Name IDs from 256 up, the first a font may use for its own names.
enum NameID : std::uint16_t {
  weight = 256,       // the wght axis
  width = 257,        // the wdth axis
  slant = 258,        // the slnt axis
  light = 259,        // wght 100
  regular = 260,      // every axis at its default
  black = 261,        // wght 900
  italic = 262,       // leaning forwards, at the negative end of the slant axis
  blackItalic = 263,  // wght 900 and italic
  condensed = 264,    // the narrowest width
  expanded = 265,     // the widest width
  backslant = 266,    // leaning backwards, at the positive end of the slant axis
  outline = 267,      // the OTLN axis
  hairline = 268,     // the thinnest outline
};

struct Name {
  NameID id;
  std::string_view text;
};

// Every name, in the order the naming table lists them.
inline constexpr std::array<Name, 13> all = {{
    {weight, "Weight"},
    {width, "Width"},
    {slant, "Slant"},
    {light, "Light"},
    {regular, "Regular"},
    {black, "Black"},
    {italic, "Italic"},
    {blackItalic, "Black Italic"},
    {condensed, "Condensed"},
    {expanded, "Expanded"},
    {backslant, "Backslant"},
    {outline, "Outline"},
    {hairline, "Hairline"},
}};

}  // namespace kadrill::VariationNames
