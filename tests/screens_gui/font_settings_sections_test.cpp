// The colour, tilt and gaps sections of the font settings form on a real library store: what
// their rows read, what their buttons, wells and steppers store, that every change is dated by
// the store and that a press which changes nothing writes nothing; the cut width alone follows
// the user's locale; and the library file, read by Python's json module, holds what was set.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "font_detail_test_support.h"
#include "library/font_store.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/font_settings/gaps_section.h"
#include "screens/font_settings/palette_section.h"
#include "screens/font_settings/tilt_section.h"
#include "support/accessibility_events.h"
#include "ui/form_kit.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

namespace fs = font_settings;
using Texts = std::vector<std::string>;

// Stands in for the colour dialog: hands over the queued colours, or keeps the request open.
struct FakeColourProvider final : fs::ColourProvider {
  // Used from the front, one per request. A queued nullopt is still an answer and reaches the
  // callback; only an empty queue leaves the request open.
  std::deque<std::optional<fs::ColourComponents>> answers;
  // The starting colour of each request, in order, so a test can check what the well passed in.
  std::vector<fs::ColourComponents> asked;
  // The callback of the latest unanswered request, which a test can call later to play a slow
  // user. Another unanswered request replaces it.
  std::function<void(std::optional<fs::ColourComponents>)> open;
  void pickColour(const fs::ColourComponents& current, std::function<void(std::optional<fs::ColourComponents>)> picked) override {
    asked.push_back(current);
    if (answers.empty()) {
      open = std::move(picked);
      return;
    }
    // The answer is taken off the queue before the callback runs, so a request made from inside
    // the callback would get the next one. The callback runs within the click itself, which lets
    // press() see the resulting write as soon as the click returns.
    auto answer = answers.front();
    answers.pop_front();
    picked(answer);
  }
};

// The embedded form on a store's font of the given grid, at a pinned time that each press can
// move on, so that a write shows as a new date and a pending save.
struct Sections {
  // Declared ahead of the clock, whose lambda reads it at each call: raising this value is all it
  // takes to move the time on.
  double now = 1.7e9;
  // Set up before the world, so the font is already created under the pinned time. The lambda
  // holds this object's address, so a Sections must stay where it was built.
  ScopedClock clock{[this] { return Date{now}; }};
  test_support::FontDetailWorld world;
  // Declared after the world, so the form is destroyed before the store it is bound to.
  std::unique_ptr<FontSettingsSheet> sheet;
  std::shared_ptr<FakeColourProvider> colours = std::make_shared<FakeColourProvider>();

  explicit Sections(std::int64_t width = 8, std::int64_t height = 11, std::int64_t descenders = 2,
                    const std::function<void(PixelFontDocument&)>& setUp = {}) {
    world.edit([&](PixelFontDocument& font) {
      // The grid is sized before setUp runs, because setUp may index shifts and gaps whose number
      // follows the grid: 11 rows have 12 boundaries, 8 columns have 9 column lines.
      font.setGridSize(width, height, descenders);
      if (setUp) setUp(font);
    });
    sheet = std::make_unique<FontSettingsSheet>(world.binding(), true);
    sheet->show();
    palette()->setColourProvider(colours);
    // The edit above may leave a save pending; writing it now lets a test start from a settled
    // store.
    world.store->flushPendingSaves();
  }
  // Returns a copy, so a document kept from before a change can be compared with one fetched after
  // it.
  PixelFontDocument font() { return world.font(); }
  // The section views, made by asking for their sections (they lie below the first screenful).
  PaletteSectionView* palette() const { return sheet->section(fs::Section::colour)->findChild<PaletteSectionView*>(); }
  TiltSectionView* tilt() const { return sheet->section(fs::Section::tilt)->findChild<TiltSectionView*>(); }
  GapsSectionView* gaps() const { return sheet->section(fs::Section::gaps)->findChild<GapsSectionView*>(); }
  // Opens both gap groups with a click on each one's title.
  void openGaps() {
    for (fs::GapAxis axis : fs::allGapAxes) {
      // The title toggles the group, so clicking one that is already open would close it.
      if (!gaps()->group(axis)->isExpanded()) QTest::mouseClick(gaps()->group(axis)->toggle(), Qt::LeftButton);
    }
    QApplication::processEvents();  // the rows made take their places
  }

  // Clicks at a later time; true when the store took a write, which it then dated with that time.
  bool press(QAbstractButton* button) {
    // With earlier saves written out, a save pending after the click can only come from this
    // click.
    world.store->flushPendingSaves();
    const Date before = font().modifiedAt;
    // The minute added gives a write a date that differs from the one before; without it a write
    // and no write would look alike in modifiedAt.
    now += 60;
    QTest::mouseClick(button, Qt::LeftButton);
    const bool wrote = world.store->hasPendingSave(world.id);
    EXPECT_EQ(font().modifiedAt, wrote ? Date{now} : before) << "a write is dated now, no write leaves the date";
    return wrote;
  }

  Texts paletteRows() const {
    Texts rows;
    // Joins the slot label and the hex text with a space, as in "Slot 1 #0900FF".
    for (const auto* row : palette()->shownRows()) rows.push_back((row->slot->text() + " " + row->hex->text()).toStdString());
    return rows;
  }
  // Reads one label from each row, in row order: the names when the flag is true, the values
  // otherwise.
  static Texts column(const std::vector<LineRow>& rows, bool names) {
    Texts texts;
    for (const LineRow& row : rows) texts.push_back((names ? row.name : row.value)->text().toStdString());
    return texts;
  }
};

// Tells whether a label is drawn in the muted text colour, which the tilt and gap rows use for a
// value of 0. The expected colour is worked out from the parent's palette, so the label must have
// a parent.
bool secondary(const QLabel* label) {
  return label->palette().color(QPalette::WindowText) == studioForeground(StudioForeground::secondary, label->parentWidget()->palette());
}

// ---- colour

TEST(FontSettingsPalette, AddingFollowsTheLengthAndStopsAtEight) {
  Sections s;
  EXPECT_TRUE(s.palette()->shownRows().empty());
  EXPECT_TRUE(s.palette()->textColourRow()->isVisible());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.press(s.palette()->addButton()));
  EXPECT_EQ(s.paletteRows(), (Texts{"Slot 1 #0900FF", "Slot 2 #FF3B30", "Slot 3 #FFCC00"}));
  // Five more presses after the first three fill the palette to eight entries.
  for (int i = 3; i < 8; ++i) s.press(s.palette()->addButton());
  EXPECT_EQ(s.paletteRows().back(), "Slot 8 #8E8E93");
  EXPECT_FALSE(s.palette()->addButton()->isEnabled());
  EXPECT_EQ(s.palette()->shownRows()[7]->remove->accessibleName(), "Remove slot 8");
  EXPECT_FALSE(s.palette()->shownRows()[7]->remove->icon().isNull()) << "its symbol is in the table";
  EXPECT_GE(s.palette()->shownRows()[7]->remove->width(), 44);

  // A longer palette from a file is shown whole; adding stays off.
  s.world.edit([](PixelFontDocument& font) {
    // Appending straight to the document goes past the button's limit of eight and gives ten
    // entries.
    font.palette.push_back(PixelColor(1, 2, 3));
    font.palette.push_back(PixelColor(4, 5, 6));
  });
  // The edit above did not go through the form, so the form is told to read the document again.
  s.sheet->documentChanged();
  EXPECT_EQ(s.paletteRows().size(), 10u);
  EXPECT_EQ(s.paletteRows().back(), "Slot 10 #040506");
  EXPECT_FALSE(s.palette()->addButton()->isEnabled());
}

TEST(FontSettingsPalette, RemovingMovesLaterEntriesUpAndRowsKeepTheirOwnEntry) {
  Sections s;
  for (int i = 0; i < 3; ++i) s.press(s.palette()->addButton());
  EXPECT_TRUE(s.press(s.palette()->shownRows()[0]->remove));
  EXPECT_EQ(s.paletteRows(), (Texts{"Slot 1 #FF3B30", "Slot 2 #FFCC00"}));
  EXPECT_EQ(s.palette()->shownRows()[1]->remove->accessibleName(), "Remove slot 2");
  // The new colour is chosen by the palette's length, not by what is missing from it. Two entries
  // are left, so the third colour, #FFCC00, is added although slot 2 already holds it.
  s.press(s.palette()->addButton());
  EXPECT_EQ(s.paletteRows(), (Texts{"Slot 1 #FF3B30", "Slot 2 #FFCC00", "Slot 3 #FFCC00"}));

  // One #FF3B30 plus "Add colour" gives two #FF3B30 entries that are edited and removed apart.
  Sections twins(8, 11, 2, [](PixelFontDocument& font) { font.palette = {PixelColor(0xFF, 0x3B, 0x30)}; });
  // One entry is present, so the second colour in the sequence is added, and that equals the entry
  // already there.
  twins.press(twins.palette()->addButton());
  EXPECT_EQ(twins.paletteRows(), (Texts{"Slot 1 #FF3B30", "Slot 2 #FF3B30"}));
  twins.colours->answers.push_back(fs::ColourComponents{0, 0, 1, 1});
  EXPECT_TRUE(twins.press(twins.palette()->shownRows()[1]->well));
  EXPECT_EQ(twins.paletteRows(), (Texts{"Slot 1 #FF3B30", "Slot 2 #0000FF"}));
  // Bytes become components by dividing by 255, so 0xFF gives exactly 1.
  EXPECT_EQ(twins.colours->asked.back(), (fs::ColourComponents{1, 0x3B / 255.0, 0x30 / 255.0, 1})) << "the well starts at its colour";
  // After the edit slot 2 is blue, so the survivor shows which entry went: removing by colour or
  // by the wrong index would leave something else.
  twins.press(twins.palette()->shownRows()[0]->remove);
  EXPECT_EQ(twins.paletteRows(), (Texts{"Slot 1 #0000FF"}));
}

TEST(FontSettingsPalette, WellsStoreBytesAndKeepTheEntry) {
  Sections s(8, 11, 2, [](PixelFontDocument& font) { font.palette = {PixelColor(255, 204, 0, 128)}; });
  // An alpha below 255 is shown as two more hex digits, here 128 as 80; full alpha leaves them
  // out.
  EXPECT_EQ(s.paletteRows(), (Texts{"Slot 1 #FFCC0080"}));
  const Uuid id = s.font().palette[0].id;

  struct Case {
    std::optional<fs::ColourComponents> picked;
    std::string hex;
  };
  // Components are held to 0 to 1, then scaled and rounded: 0.5 * 255 = 127.5 becomes 128 (80),
  // 1.2 becomes FF, 0.8 becomes 204 (CC), -0.1 becomes 00 and 0.2 becomes 51 (33). No colour at
  // all is stored as opaque black. The cases run in turn on the same entry, and each differs from
  // the one before, so each press must write.
  for (const Case& c : {Case{fs::ColourComponents{0.5, 0, 0, 1}, "#800000"}, Case{fs::ColourComponents{1.2, 1, 0.8, 1}, "#FFFFCC"},
                        Case{fs::ColourComponents{-0.1, 0.2, 0, 1}, "#003300"}, Case{std::nullopt, "#000000"}}) {
    s.colours->answers.push_back(c.picked);
    EXPECT_TRUE(s.press(s.palette()->shownRows()[0]->well)) << c.hex;
    EXPECT_EQ(s.paletteRows(), (Texts{"Slot 1 " + c.hex}));
    EXPECT_EQ(s.font().palette[0].id, id) << "the entry keeps its identity";
  }
  // An extended-range colour from Qt reaches the byte rule with its component above 1.
  const auto extended = fs::componentsOf(QColor::fromRgbF(1.2f, 0.5f, -0.1f).convertTo(QColor::ExtendedRgb));
  ASSERT_TRUE(extended);
  const PixelColor stored = fs::fromColor(extended);
  // The same rule as above: 1.2 gives 255, 0.5 gives 128 and -0.1 gives 0, with full alpha.
  EXPECT_EQ((std::vector<int>{stored.red, stored.green, stored.blue, stored.alpha}), (std::vector<int>{255, 128, 0, 255}));
  // An invalid QColor has no components, so the result is empty.
  EXPECT_FALSE(fs::componentsOf(QColor()));

  // Picking the colour already there, or cancelling, writes nothing.
  s.colours->answers.push_back(fs::ColourComponents{0, 0, 0, 1});
  // The last case of the loop left the entry at #000000, so picking black again is no change.
  EXPECT_FALSE(s.press(s.palette()->shownRows()[0]->well));
  EXPECT_FALSE(s.press(s.palette()->shownRows()[0]->well));  // left open: the user has not chosen
  // The entry goes while its picker is open: the late colour is dropped.
  s.press(s.palette()->shownRows()[0]->remove);
  // The queue was empty at the last press on the well, so its callback is still held here.
  ASSERT_TRUE(s.colours->open);
  // The entry this callback was made for has been removed. The call must neither bring it back nor
  // write to another slot.
  s.colours->open(fs::ColourComponents{1, 1, 1, 1});
  EXPECT_TRUE(s.font().palette.empty());
}

// Back from the dialog the keyboard is on the well, which shows the colour only: the choice is
// said once, and the well reads the colour it holds; a dialog left without a choice says nothing.
TEST(FontSettingsPalette, AColourChosenInTheDialogIsSaidOnceAndTheWellReadsIt) {
  Sections s(8, 11, 2, [](PixelFontDocument& font) { font.palette = {PixelColor(255, 204, 0, 255)}; });
  // The pointer is used again after the colour has changed, so the row has to be updated in place
  // and not rebuilt.
  QAbstractButton* well = s.palette()->shownRows()[0]->well;
  EXPECT_EQ(well->accessibleDescription(), "#FFCC00");
  // Listening starts once the form is up, so only what the presses below cause is counted.
  test_support::AccessibilityEvents heard;
  s.colours->answers.push_back(fs::ColourComponents{0, 0, 1, 1});
  EXPECT_TRUE(s.press(well));
  EXPECT_EQ(heard.announcements(), Texts{"Slot 1 \u00B7 #0000FF"});
  EXPECT_EQ(well->accessibleDescription(), "#0000FF");
  s.press(well);  // left open
  // The count is still the one from the first pick; the open request has added nothing.
  EXPECT_EQ(heard.announcements().size(), 1u);
}

// ---- tilt

TEST(FontSettingsTilt, BoundariesAreNamedFromTheTopWithTheBaseline) {
  struct Case {
    std::int64_t height, descenders;
    Texts names;
  };
  for (const Case& c : {Case{11,
                             2,
                             {"Top edge", "Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7", "Line 8", "Baseline",
                              "Line 10", "Bottom edge"}},
                        Case{4, 0, {"Top edge", "Line 1", "Line 2", "Line 3", "Bottom edge"}}}) {
    Sections s(8, c.height, c.descenders);
    EXPECT_EQ(Sections::column(s.tilt()->shownRows(), true), c.names);
  }
}

TEST(FontSettingsTilt, PresetsStoreTheirShiftsAndRowsReadThem) {
  struct Case {
    fs::TiltPreset preset;
    std::int64_t height;
    std::vector<double> shifts;
  };
  // Italic falls by 0.25 a boundary and is 0 at half the height, rounded down: at boundary 5 of 11
  // rows, not at the baseline. At 20 rows the top would reach 10 * 0.25 = 2.5, so the ends are
  // held at 2 and -2. Belly rises from 0 at both edges to 1 in the middle, in quarters. Zigzag
  // alternates 0 and 0.5 from the top.
  for (const Case& c : {
           Case{fs::TiltPreset::italic, 11, {1.25, 1, 0.75, 0.5, 0.25, 0, -0.25, -0.5, -0.75, -1, -1.25, -1.5}},
           Case{fs::TiltPreset::italic, 8, {1, 0.75, 0.5, 0.25, 0, -0.25, -0.5, -0.75, -1}},
           Case{fs::TiltPreset::italic, 20, {2,     2,    2,     1.75, 1.5,   1.25, 1,     0.75, 0.5, 0.25, 0,
                                             -0.25, -0.5, -0.75, -1,   -1.25, -1.5, -1.75, -2,   -2,  -2}},
           Case{fs::TiltPreset::belly, 8, {0, 0.5, 0.75, 1, 1, 1, 0.75, 0.5, 0}},
           Case{fs::TiltPreset::belly, 11, {0, 0.25, 0.5, 0.75, 1, 1, 1, 1, 0.75, 0.5, 0.25, 0}},
           Case{fs::TiltPreset::zigzag, 5, {0, 0.5, 0, 0.5, 0, 0.5}},
       }) {
    Sections s(8, c.height, 2);
    EXPECT_TRUE(s.press(s.tilt()->presetButton(c.preset))) << fs::tiltPresetTitle(c.preset);
    EXPECT_EQ(s.font().rowBoundaryShifts, c.shifts) << fs::tiltPresetTitle(c.preset) << " on " << c.height;
    const auto rows = s.tilt()->shownRows();
    // The loop below uses the row index on the expected shifts too, so the sizes must agree before
    // it runs.
    ASSERT_EQ(rows.size(), c.shifts.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(secondary(rows[i].value), c.shifts[i] == 0) << i;
  }

  Sections s(8, 11, 2);
  s.press(s.tilt()->presetButton(fs::TiltPreset::italic));
  const Texts italic = Sections::column(s.tilt()->shownRows(), false);
  // Positive values carry a plus sign, 0 has none, and trailing zeros are dropped.
  EXPECT_EQ(italic, (Texts{"+1.25", "+1", "+0.75", "+0.5", "+0.25", "0", "-0.25", "-0.5", "-0.75", "-1", "-1.25", "-1.5"}));
  EXPECT_TRUE(s.press(s.tilt()->presetButton(fs::TiltPreset::straight)));
  EXPECT_EQ(Sections::column(s.tilt()->shownRows(), false), Texts(12, "0"));
  EXPECT_FALSE(s.press(s.tilt()->presetButton(fs::TiltPreset::straight))) << "straight again changes nothing";
}

TEST(FontSettingsTilt, SteppersMoveAQuarterAndAPressAtTheEndWritesNothing) {
  Sections s(8, 11, 2, [](PixelFontDocument& font) {
    font.rowBoundaryShifts[1] = 0.3;  // as a file may hold it
    font.rowBoundaryShifts[2] = 2;
    font.rowBoundaryShifts[3] = -2;
    font.rowBoundaryShifts[4] = -0.5;
  });
  // These rows are kept across several writes and their steppers pressed later, so the form must
  // reuse its row widgets when the document changes.
  const auto rows = s.tilt()->shownRows();
  EXPECT_EQ(Sections::column(rows, false)[1], "+0.3");
  EXPECT_EQ(Sections::column(rows, false)[2], "+2");
  EXPECT_EQ(Sections::column(rows, false)[4], "-0.5");
  EXPECT_TRUE(s.press(rows[1].stepper->incrementButton()));
  // From 0.3 a step up lands on the quarter grid at 0.5, not at 0.55.
  EXPECT_EQ(s.font().rowBoundaryShifts[1], 0.5);
  EXPECT_EQ(Sections::column(s.tilt()->shownRows(), false)[1], "+0.5");
  EXPECT_TRUE(s.press(rows[0].stepper->decrementButton()));
  EXPECT_EQ(s.font().rowBoundaryShifts[0], -0.25);
  EXPECT_FALSE(secondary(s.tilt()->shownRows()[0].value));
  EXPECT_FALSE(s.press(rows[2].stepper->incrementButton())) << "at 2";
  EXPECT_FALSE(s.press(rows[3].stepper->decrementButton())) << "at -2";
  // A click on a disabled button would write nothing either, so this shows that the two presses
  // above were taken by the stepper and stopped at the limit.
  EXPECT_TRUE(rows[3].stepper->decrementButton()->isEnabled()) << "never disabled";
}

// ---- gaps

TEST(FontSettingsGaps, LinesAreNamedWithTheirMargins) {
  Sections s(5, 4, 1);
  for (fs::GapAxis axis : fs::allGapAxes) {
    EXPECT_FALSE(s.gaps()->group(axis)->isExpanded()) << "closed at first";
    EXPECT_TRUE(s.gaps()->countLabel(axis)->isVisible()) << "the count word shows while closed";
    EXPECT_EQ(s.gaps()->countLabel(axis)->text(), "ohne");
    EXPECT_TRUE(s.gaps()->shownRows(axis).empty()) << "no rows are made before the group is opened";
  }
  s.openGaps();
  // Five columns have six lines: the two margins and the four lines between neighbouring columns.
  EXPECT_EQ(Sections::column(s.gaps()->shownRows(fs::GapAxis::columns), true),
            (Texts{"Margin left", "1 | 2", "2 | 3", "3 | 4", "4 | 5", "Margin right"}));
  EXPECT_EQ(Sections::column(s.gaps()->shownRows(fs::GapAxis::rows), true),
            (Texts{"Margin top", "1 | 2", "2 | 3", "3 | 4", "Margin bottom"}));
  for (const LineRow& row : s.gaps()->shownRows(fs::GapAxis::rows)) EXPECT_TRUE(row.widget->isVisible());
  s.press(s.gaps()->group(fs::GapAxis::rows)->toggle());
  EXPECT_FALSE(s.gaps()->shownRows(fs::GapAxis::rows).front().widget->isVisible()) << "closed again";
  // The row group is closed at this point; the press must still reach the rows made earlier.
  s.press(s.gaps()->presetButton(fs::GapPreset::seam));
  EXPECT_EQ(s.gaps()->shownRows(fs::GapAxis::rows)[1].value->text(), "0.25") << "rows once made follow the document while closed";
}

TEST(FontSettingsGaps, PresetsReplaceBothDirectionsAndCountTheirLines) {
  struct Case {
    fs::GapPreset preset;
    std::int64_t width, height;
    std::vector<double> columns;
    std::string columnCount, rowCount;
  };
  for (const Case& c : {
           Case{fs::GapPreset::seam, 5, 7, {0, 0.25, 0.25, 0.25, 0.25, 0}, "4 Fugen", "6 Fugen"},
           Case{fs::GapPreset::wide, 5, 7, {0, 0.5, 0.5, 0.5, 0.5, 0}, "4 Fugen", "6 Fugen"},
           Case{fs::GapPreset::pairs, 5, 7, {0, 0, 0.5, 0, 0.5, 0}, "2 Fugen", "3 Fugen"},
           Case{fs::GapPreset::pairs, 4, 4, {0, 0, 0.5, 0, 0}, "1 Fuge", "1 Fuge"},
           Case{fs::GapPreset::pairs, 6, 4, {0, 0, 0.5, 0, 0.5, 0, 0}, "2 Fugen", "1 Fuge"},
       }) {
    // If a preset kept this margin, the first value would stay 2 and the column count would be one
    // too high.
    Sections s(c.width, c.height, 1, [](PixelFontDocument& font) { font.columnGaps.front() = 2; });  // a margin set by hand
    s.openGaps();
    EXPECT_TRUE(s.press(s.gaps()->presetButton(c.preset)));
    EXPECT_EQ(s.font().columnGaps, c.columns) << fs::gapPresetTitle(c.preset) << " on " << c.width;
    EXPECT_EQ(s.gaps()->countLabel(fs::GapAxis::columns)->text().toStdString(), c.columnCount);
    EXPECT_EQ(s.gaps()->countLabel(fs::GapAxis::rows)->text().toStdString(), c.rowCount);
    EXPECT_DOUBLE_EQ(s.font().cutWidth, 0.12) << "presets leave the cut width";
    const auto rows = s.gaps()->shownRows(fs::GapAxis::columns);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(secondary(rows[i].value), c.columns[i] == 0) << i;
  }

  Sections s(5, 7, 1);
  s.openGaps();
  EXPECT_FALSE(s.press(s.gaps()->presetButton(fs::GapPreset::none))) << "a font without gaps stays as it is";
  s.press(s.gaps()->presetButton(fs::GapPreset::seam));
  EXPECT_TRUE(s.press(s.gaps()->presetButton(fs::GapPreset::none)));
  // One more than the cells each way: 5 columns give 6 gaps, 7 rows give 8.
  EXPECT_EQ(s.font().columnGaps, std::vector<double>(6, 0.0));
  EXPECT_EQ(s.font().rowGaps, std::vector<double>(8, 0.0));
  for (fs::GapAxis axis : fs::allGapAxes) {
    EXPECT_EQ(s.gaps()->countLabel(axis)->text(), "ohne");
    for (const LineRow& row : s.gaps()->shownRows(axis)) EXPECT_TRUE(row.value->text() == "0" && secondary(row.value));
  }
}

TEST(FontSettingsGaps, SteppersMoveAQuarterWithinZeroToTwo) {
  Sections s(5, 7, 1, [](PixelFontDocument& font) { font.columnGaps = {0.5, 0, 0.75, 1, 2, 0}; });
  s.openGaps();
  const auto columns = s.gaps()->shownRows(fs::GapAxis::columns);
  EXPECT_EQ(Sections::column(columns, false), (Texts{"0.5", "0", "0.75", "1", "2", "0"}));
  EXPECT_FALSE(secondary(columns[2].value));
  // Lines with a gap above 0 are counted, whatever their size: 0.5, 0.75, 1 and 2.
  EXPECT_EQ(s.gaps()->countLabel(fs::GapAxis::columns)->text(), "4 Fugen");

  EXPECT_TRUE(s.press(columns[1].stepper->incrementButton()));
  EXPECT_EQ(s.font().columnGaps[1], 0.25);
  EXPECT_EQ(s.gaps()->countLabel(fs::GapAxis::columns)->text(), "5 Fugen");
  EXPECT_FALSE(s.press(columns[4].stepper->incrementButton())) << "at 2";
  // Gaps stop at 0, unlike the tilt shifts, which go down to -2.
  EXPECT_FALSE(s.press(columns[5].stepper->decrementButton())) << "at 0";
  const auto rows = s.gaps()->shownRows(fs::GapAxis::rows);
  EXPECT_TRUE(s.press(rows[0].stepper->incrementButton()));
  EXPECT_EQ(s.font().rowGaps[0], 0.25);
  EXPECT_EQ(s.gaps()->countLabel(fs::GapAxis::rows)->text(), "1 Fuge") << "the margins count";
  // The 0.25 in second place comes from the column step above; the rest is as it was set up.
  EXPECT_EQ(s.font().columnGaps, (std::vector<double>{0.5, 0.25, 0.75, 1, 2, 0})) << "a row step leaves the columns";
}

// The cut width writes its field alone, and the store dates the change.
TEST(FontSettingsGaps, TheCutWidthSliderWritesItsFieldAndTheStoreDatesIt) {
  Sections s;
  auto* slider = qobject_cast<FormSlider*>(s.sheet->control(QStringLiteral("cutWidth")));
  // The cast gives null if the control is missing or of another type, so this has to stop the test
  // before the slider is used.
  ASSERT_NE(slider, nullptr);
  EXPECT_DOUBLE_EQ(slider->numericMinimum(), 0.02);
  EXPECT_DOUBLE_EQ(slider->numericMaximum(), 0.5);
  const PixelFontDocument before = s.font();
  // The slider is set directly and not through press(), so the time is moved on by hand.
  s.now += 60;
  slider->setValue(0.25);
  // Read without flushing: the store already returns the new value while the save may still be
  // pending.
  PixelFontDocument after = s.font();
  EXPECT_DOUBLE_EQ(after.cutWidth, 0.25);
  EXPECT_EQ(after.modifiedAt, Date{s.now});
  // Exactly one more, so moving the slider counts as a single change.
  EXPECT_EQ(after.revision, before.revision + 1);
  // The three fields that are meant to differ are put back, so that the comparison of whole
  // documents covers every other field.
  after.cutWidth = before.cutWidth;
  after.modifiedAt = before.modifiedAt;
  after.revision = before.revision;
  EXPECT_EQ(after, before) << "nothing else changed";
}

// Run by ctest under LC_ALL=de_DE.UTF-8 and under C with the cut width the locale must give
// (KADRILL_EXPECTED_CUT_WIDTH); elsewhere it checks against the locale it finds.
TEST(FontSettingsSectionsLocale, OnlyTheCutWidthFollowsTheUserLocale) {
  Sections s;
  s.openGaps();
  // The preset and the step give values with a fraction, 0.25 and +0.25, so a decimal comma would
  // show in them.
  s.press(s.gaps()->presetButton(fs::GapPreset::seam));
  s.press(s.tilt()->shownRows()[0].stepper->incrementButton());
  const char* expected = std::getenv("KADRILL_EXPECTED_CUT_WIDTH");
  // With the variable unset the text is built from the default locale, with two decimals: 0,12
  // under de_DE and 0.12 under C.
  const QString cutWidth = expected ? QString::fromUtf8(expected) : QLocale().toString(0.12, 'f', 2);
  EXPECT_EQ(qobject_cast<QLabel*>(s.sheet->control(QStringLiteral("cutWidthValue")))->text(), cutWidth);
  EXPECT_EQ(s.gaps()->shownRows(fs::GapAxis::columns)[1].value->text(), "0.25");
  EXPECT_EQ(s.tilt()->shownRows()[0].value->text(), "+0.25");
}

// ---- the library file

TEST(FontSettingsSectionsFile, TheSavedDocumentHoldsTheGapsShiftsAndPalette) {
  Sections s(5, 7, 1);
  s.press(s.gaps()->presetButton(fs::GapPreset::pairs));
  s.press(s.tilt()->presetButton(fs::TiltPreset::zigzag));
  s.press(s.palette()->addButton());
  s.press(s.palette()->addButton());
  // Goes to slot 2, which was added as #FF3B30: 0.8 * 255 = 204, so the file must hold 255, 204,
  // 0. Slot 1 keeps #0900FF, whose red is 9.
  s.colours->answers.push_back(fs::ColourComponents{1, 0.8, 0, 1});
  s.press(s.palette()->shownRows()[1]->well);
  // Python reads the file from disk, so the changes must be written out before it starts.
  s.world.store->flushPendingSaves();

  std::filesystem::path file;
  for (const auto& entry : std::filesystem::directory_iterator(s.world.store->directory()))
    if (entry.path().extension() == ".json" && entry.path().filename() != FontStore::reservedFileName) file = entry.path();
  ASSERT_FALSE(file.empty());
  QProcess python;
  // The path is passed as an argument, so it needs no quoting inside the script. Turning each
  // number into a float makes 0 and 0.0 print alike, so the check does not depend on how the store
  // writes whole numbers.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import json, sys\n"
                               "d = json.load(open(sys.argv[1]))\n"
                               "print(*[[float(v) for v in d[k]] for k in ('columnGaps', 'rowGaps', 'rowBoundaryShifts')])\n"
                               "print([[c['red'], c['green'], c['blue'], c['alpha']] for c in d['palette']])\n"),
                QString::fromStdString(file.string())});
  // This also fails when the program cannot be started, before the exit code is looked at.
  ASSERT_TRUE(python.waitForFinished(60000));
  // Broken JSON or a missing key ends the script with an error, and its message is added to the
  // failure.
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // Three lists on the first line: 6 column gaps, 8 row gaps and 8 shifts for the 5 by 7 grid.
  // Zigzag's 0.5 falls on the odd boundaries, the bottom edge included, while the pairs leave both
  // margins at 0.
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).toStdString(),
            "[0.0, 0.0, 0.5, 0.0, 0.5, 0.0] [0.0, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0] [0.0, 0.5, 0.0, 0.5, 0.0, 0.5, 0.0, 0.5]\n"
            "[[9, 0, 255, 255], [255, 204, 0, 255]]\n");
}

}  // namespace
}  // namespace kadrill
