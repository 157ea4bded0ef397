// The colour, tilt and gaps sections of the font settings form without widgets: their texts, the
// byte rule of a picked colour, and that an operation which changes nothing never reaches the
// binding (whoever holds it: not only the library store drops such writes).

#include <gtest/gtest.h>

#include <QColor>
#include <string>
#include <vector>

#include "screens/font_settings/gaps_section.h"
#include "screens/font_settings/palette_section.h"
#include "screens/font_settings/tilt_section.h"

using namespace kadrill;
using namespace kadrill::font_settings;

namespace {

// A document behind a binding that counts its writes.
struct Held {
  // Five columns and seven rows give six column gaps and eight row boundaries, the sizes the index
  // cases and the final comparisons rely on.
  PixelFontDocument document{"Test Sans", 5, 7, 1};
  int writes = 0;

  FontStore::Binding binding() {
    FontStore::Binding b;
    // The getter hands out a copy and the setter is the only way back, so every change an
    // operation makes shows up in the count. The binding points at this object and is valid only
    // while it lives.
    b.get = [this] { return document; };
    b.set = [this](const PixelFontDocument& value) {
      document = value;
      ++writes;
    };
    return b;
  }
};

}  // namespace

TEST(FontSettingsSectionRules, PressesThatChangeNothingNeverWrite) {
  // No palette entry has this id, so removing or colouring it finds nothing to change.
  const Uuid gone = Uuid::random();
  struct Case {
    const char* what;
    std::function<void(const FontStore::Binding&)> press;
  };
  // Index 8 is just past the last of the eight row boundaries, and a gap of 0 is already at its
  // lower end; such presses must return before calling the setter.
  for (const Case& c : {
           Case{"Straight on straight rows", [](const auto& b) { applyTiltPreset(b, TiltPreset::straight); }},
           Case{"None without gaps", [](const auto& b) { applyGapPreset(b, GapPreset::none); }},
           Case{"shift of a boundary past the end", [](const auto& b) { incrementBoundaryShift(b, 8); }},
           Case{"gap decrement at 0", [](const auto& b) { decrementGap(b, GapAxis::rows, 3); }},
           Case{"gap of a line past the end", [](const auto& b) { incrementGap(b, GapAxis::rows, 8); }},
           Case{"removing an entry that is gone", [&](const auto& b) { removeColour(b, gone); }},
           Case{"colouring an entry that is gone",
                [&](const auto& b) {
                  setSlotColour(b, gone, ColourComponents{1, 0, 0, 1});
                }},
       }) {
    // A fresh holder for each case keeps one press from affecting the next.
    Held plain;
    c.press(plain.binding());
    EXPECT_EQ(plain.writes, 0) << c.what << " on a new font";
  }
  Held ends;
  // The values are put on the ends of their ranges directly, 2 and -2 for shifts and 2 for a gap,
  // so each step below has no room left.
  ends.document.rowBoundaryShifts[1] = 2;
  ends.document.rowBoundaryShifts[2] = -2;
  ends.document.columnGaps[1] = 2;
  incrementBoundaryShift(ends.binding(), 1);
  decrementBoundaryShift(ends.binding(), 2);
  incrementGap(ends.binding(), GapAxis::columns, 1);
  EXPECT_EQ(ends.writes, 0) << "steps past the ends";

  // Straight after a tilt, and None after gaps, write once each and date the font.
  ends.document.modifiedAt = Date{1'000'000};
  applyTiltPreset(ends.binding(), TiltPreset::straight);
  applyGapPreset(ends.binding(), GapPreset::none);
  // Nothing was written before these presses, so two means one write for the rows and one for the
  // gaps.
  EXPECT_EQ(ends.writes, 2);
  EXPECT_GT(ends.document.modifiedAt, (Date{1'000'000}));
  EXPECT_EQ(ends.document.rowBoundaryShifts, std::vector<double>(8, 0.0));
  EXPECT_EQ(ends.document.columnGaps, std::vector<double>(6, 0.0));
}

TEST(FontSettingsSectionRules, PickedComponentsBecomeBytes) {
  struct Case {
    double component;
    int byte;
  };
  // The rule is component × 255, rounded and clamped: 2 / 510 gives exactly 1, 0.5 gives 127.5 and
  // rounds up to 128, and -0.1 is held at 0.
  for (const Case& c : {Case{0.5, 128}, Case{1.2, 255}, Case{-0.1, 0}, Case{0, 0}, Case{1, 255}, Case{0.8, 204}, Case{2.0 / 510, 1},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    // Red and alpha receive the same input, which shows that transparency follows the same byte
    // rule as the colour channels.
    const PixelColor colour = fromColor(ColourComponents{c.component, 0, 0, c.component});
    EXPECT_EQ(colour.red, c.byte) << c.component;
    EXPECT_EQ(colour.alpha, c.byte) << c.component;
  }
  const PixelColor black = fromColor(std::nullopt);
  EXPECT_EQ(black.hexString(), "#000000") << "a colour without an sRGB form is opaque black";
  // Two conversions of equal components get different ids, since palette entries are told apart by
  // id and not by their colour.
  EXPECT_NE(fromColor(ColourComponents{}).id, fromColor(ColourComponents{}).id);

  // The well reads bytes over 255, and a vanished entry as fully transparent.
  PixelFontDocument font("A", 5, 7, 1);
  font.palette = {PixelColor(255, 204, 0, 128)};
  // The way back divides by 255: 204 / 255 is 0.8, and an alpha of 128 stays 128 / 255 instead of
  // returning to 0.5.
  EXPECT_EQ(slotColour(font, font.palette[0].id), (ColourComponents{1, 0.8, 0, 128 / 255.0}));
  EXPECT_EQ(slotColour(font, Uuid::random()), (ColourComponents{0, 0, 0, 0}));
}

TEST(FontSettingsSectionRules, CandidatesFollowThePaletteLengthModuloEight) {
  PixelFontDocument font("A", 5, 7, 1);
  std::vector<std::string> offered;
  // Nine rounds are needed to see the wrap: lengths 0 to 7 offer eight different colours and
  // length 8 starts over.
  for (int i = 0; i < 9; ++i) {
    const PixelColor next = nextColour(font);
    offered.push_back(next.hexString());
    font.palette.push_back(font.palette.empty() ? next : font.palette.front());  // what is there does not matter
  }
  EXPECT_EQ(offered,
            (std::vector<std::string>{"#0900FF", "#FF3B30", "#FFCC00", "#34C759", "#AF52DE", "#FF9500", "#00C7BE", "#8E8E93", "#0900FF"}));
  EXPECT_FALSE(canAddColour(font));
  // Only the last paragraph, after the final blank line, is compared. The ninth colour it mentions
  // is the text colour, which is not a palette entry.
  EXPECT_EQ(paletteFooter().substr(paletteFooter().rfind("\n\n") + 2), "Up to 8 palette colours, 9 counting the text colour.");
}

TEST(FontSettingsSectionRules, LineTexts) {
  struct Label {
    std::int64_t index, count;
    std::string title, label;
  };
  // Index 0 and count - 1 are margins; with a count of 6, index 5 is the right one. Anything
  // between names its two neighbours counted from 1.
  for (const Label& c : {Label{0, 6, "Columns", "Margin left"}, Label{5, 6, "Columns", "Margin right"}, Label{1, 6, "Columns", "1 | 2"},
                         Label{0, 8, "Rows", "Margin top"}, Label{7, 8, "Rows", "Margin bottom"}, Label{6, 8, "Rows", "6 | 7"}}) {
    EXPECT_EQ(gapLabel(c.index, c.count, c.title), c.label);
  }
  struct Count {
    std::vector<double> gaps;
    std::string text;
  };
  // The text counts entries other than 0 and ignores their size; one has a singular form, and an
  // empty list reads like a list of zeros.
  for (const Count& c :
       {Count{{0, 0, 0}, "ohne"}, Count{{0.5, 0, 0}, "1 Fuge"}, Count{{0.25, 0.25, 0, 0.25, 0.25}, "4 Fugen"}, Count{{}, "ohne"}}) {
    EXPECT_EQ(gapCountText(c.gaps), c.text);
  }
  struct Value {
    double value;
    std::string gap, shift;
  };
  // Shifts show their direction with a sign while gaps show a plain number, so 0.75 reads "0.75"
  // as a gap and "+0.75" as a shift.
  for (const Value& c : {Value{0, "0", "0"}, Value{0.75, "0.75", "+0.75"}, Value{1, "1", "+1"}, Value{2, "2", "+2"},
                         Value{-0.5, "-0.5", "-0.5"}, Value{0.3, "0.3", "+0.3"}}) {
    PixelFontDocument font("A", 5, 7, 1);
    font.rowBoundaryShifts[3] = c.value;
    EXPECT_EQ(gapValueText(c.value), c.gap);
    EXPECT_EQ(boundaryValueText(font, 3), c.shift);
    EXPECT_EQ(boundaryShifted(font, 3), c.value != 0);
  }
  PixelFontDocument font("A", 5, 7, 1);
  EXPECT_EQ(boundaryValueText(font, 8), "0") << "a boundary the list does not reach";
  // Names depend on the font's size: height 7 less 1 descender row makes boundary 6 the baseline,
  // and the height itself, 7, the bottom edge.
  EXPECT_EQ(boundaryLabel(font, 6), "Baseline");
  EXPECT_EQ(boundaryLabel(font, 7), "Bottom edge");
}
