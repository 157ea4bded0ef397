// The font home screen's model on a document held in the test: the tab selection and its
// animations, the header texts, the column count, the "font" command scope and the add rule.

#include "screens/font_detail/font_detail_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/settings.h"
#include "model/glyph_path.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;

namespace {

using Tab = FontInspectorTab;
using Curve = InspectorAnimation::Curve;

// One inked cell, by default at column 1 and row 1, is enough for a glyph to count as drawn.
PixelGrid inkedDetailGrid(const PixelFontDocument& font, std::int64_t x = 1, std::int64_t y = 1) {
  PixelGrid grid(font.gridWidth, font.gridHeight);
  grid.setInk(true, x, y);
  return grid;
}

// A document in the test with a binding over it and a model that records what it opens.
struct DetailScreen {
  // Tests change the document directly to prepare a state. Such changes do not raise `writes`,
  // which counts only what the model stores through the binding.
  PixelFontDocument document{"Test Sans", 8, 11, 2};
  int writes = 0;
  std::vector<std::string> opened;
  bool reduceMotion = false;
  std::unique_ptr<FontDetailModel> model;

  // The lambdas hold a pointer to this object, so a DetailScreen has to stay where it was made and
  // must not be moved.
  DetailScreen() {
    FontBinding binding;
    // Read anew on each call, so the model sees a test's direct changes without being told.
    binding.get = [this] { return document; };
    binding.set = [this](const PixelFontDocument& value) {
      document = value;
      ++writes;
    };
    // `reduceMotion` is asked for through a function, so a test can still set it after the model
    // exists. The model is the last field and is destroyed before the document it is bound to.
    model = std::make_unique<FontDetailModel>(
        binding, [this](const std::string& key) { opened.push_back(key); }, [this] { return reduceMotion; });
  }

  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const PaletteCommand& command : model->paletteCommands()) out.push_back(command.id);
    return out;
  }
  // Builds the list anew and returns a copy of the match, so the command reflects the document at
  // this moment. An unknown id fails the test and gives an empty command.
  const PaletteCommand command(const std::string& id) {
    for (PaletteCommand& command : model->paletteCommands())
      if (command.id == id) return command;
    ADD_FAILURE() << "no command " << id;
    return {};
  }
};

// In the order of the palette. Commands for drawn glyphs come after these.
const std::vector<std::string> fixedIds = {"font.specimen", "font.spacing",  "font.kerning",       "font.automation",
                                           "font.history",  "font.settings", "font.charactersets", "font.export"};

}  // namespace

TEST(FontInspectorTab, RawValuesRoundTripAndOtherTextsGiveNone) {
  for (Tab tab : allFontInspectorTabs) EXPECT_EQ(fontInspectorTabNamed(fontInspectorTabName(tab)), tab);
  // The underscore is there only because export is a C++ keyword. The stored text must not contain
  // it.
  EXPECT_EQ(fontInspectorTabName(Tab::export_), "export");
  // Case, spaces and length all count. "history" is refused although the command for that tab is
  // called font.history: the names of tabs and the ids of commands are separate.
  for (const char* text : {"Settings", "", "export ", "history", "exports"}) EXPECT_EQ(fontInspectorTabNamed(text), std::nullopt) << text;
}

TEST(FontInspectorTab, SelectionAnimations) {
  struct Case {
    std::optional<Tab> from;
    std::optional<Tab> to;
    bool reduceMotion;
    InspectorAnimation expected;
  };
  // Opening takes 0.18 seconds and closing 0.13. Switching between two open tabs, choosing the
  // same one again and any change under reduced motion get the default value, which means no
  // animation.
  const std::vector<Case> cases = {
      {std::nullopt, Tab::spacing, false, {Curve::easeOut, 0.18}},
      {Tab::spacing, std::nullopt, false, {Curve::easeIn, 0.13}},
      {Tab::spacing, Tab::kerning, false, {}},
      {std::nullopt, std::nullopt, false, {}},
      {Tab::export_, Tab::export_, false, {}},
      {std::nullopt, Tab::spacing, true, {}},
      {Tab::spacing, std::nullopt, true, {}},
      {Tab::spacing, Tab::kerning, true, {}},
  };
  for (const Case& c : cases) {
    DetailScreen screen;
    screen.reduceMotion = c.reduceMotion;
    // Done before the listeners are set, so only the step under test can be reported.
    if (c.from) screen.model->selectInspector(c.from);
    std::optional<InspectorAnimation> reported;
    screen.model->setListeners(
        {.inspectorChanged = [&](InspectorAnimation animation) { reported = animation; }, .sheetsChanged = {}, .fieldsChanged = {}});
    // The returned animation and the reported one have to match, as the view may use either.
    EXPECT_EQ(screen.model->selectInspector(c.to), c.expected);
    EXPECT_EQ(screen.model->inspector(), c.to);
    // Only a real change is reported to the view.
    EXPECT_EQ(reported.has_value(), c.from != c.to);
    if (reported) {
      EXPECT_EQ(*reported, c.expected);
    }
  }
}

TEST(FontDetailModel, TogglesSelectAndOnlyTheOpenTabsToggleCloses) {
  DetailScreen screen;
  FontDetailModel& model = *screen.model;
  // The flag is the new state of the tab's toggle. Opening a second tab turns the first one off,
  // and the late "off" from that first toggle must not close the tab that has just opened.
  model.toggleInspector(Tab::settings, true);
  EXPECT_TRUE(model.isInspectorShown(Tab::settings));
  model.toggleInspector(Tab::versions, true);
  EXPECT_EQ(model.inspector(), Tab::versions);
  EXPECT_FALSE(model.isInspectorShown(Tab::settings));
  model.toggleInspector(Tab::settings, false);  // a toggle that is already off changes nothing
  EXPECT_EQ(model.inspector(), Tab::versions);
  model.toggleInspector(Tab::versions, false);
  EXPECT_EQ(model.inspector(), std::nullopt);
}

TEST(FontDetailModel, InitialStateAndPreviewMapping) {
  DetailScreen screen;
  EXPECT_EQ(screen.model->previewText(), "Hamburgefonts 123");
  EXPECT_EQ(screen.model->previewWeight(), 400);
  EXPECT_EQ(screen.model->inspector(), std::nullopt);
  EXPECT_FALSE(screen.model->showsSpecimen());
  EXPECT_FALSE(screen.model->showsCharacterSets());

  // Nothing drawn: the text stays.
  screen.model->screenShown();
  EXPECT_EQ(screen.model->previewText(), "Hamburgefonts 123");

  // With only H and a drawn, most letters of the sample text have no glyph, so the text has to
  // change when the screen is shown.
  screen.document.glyphs["H"] = inkedDetailGrid(screen.document);
  screen.document.glyphs["a"] = inkedDetailGrid(screen.document);
  int reported = 0;
  screen.model->setListeners({.inspectorChanged = {}, .sheetsChanged = {}, .fieldsChanged = [&] { ++reported; }});
  screen.model->screenShown();
  EXPECT_EQ(screen.model->previewText(), screen.document.drawableText("Hamburgefonts 123"));
  // Guards the check above, which would also pass if drawableText returned the sample unchanged.
  EXPECT_NE(screen.model->previewText(), "Hamburgefonts 123");
  EXPECT_EQ(reported, 1);
  // Adapting the preview must not alter the font.
  EXPECT_EQ(screen.writes, 0);
}

TEST(FontDetailModel, WeightStepsBy25AndShowsTheTruncatedInteger) {
  DetailScreen screen;
  // Rounds to the nearest multiple of 25 and keeps the result within 100 to 900. 112 is 4.48 steps
  // and gives 100, 113 is 4.52 steps and gives 125, and 437.4 is 17.496 steps and gives 425. 50
  // and 2000 end at the limits.
  const std::vector<std::pair<double, double>> snaps = {{100, 100}, {112, 100}, {113, 125}, {437.4, 425},
                                                        {899, 900}, {50, 100},  {2000, 900}};
  for (const auto& [given, expected] : snaps) {
    screen.model->setPreviewWeight(given);
    EXPECT_EQ(screen.model->previewWeight(), expected) << given;
  }
  EXPECT_EQ(FontDetailModel::weightText(425), "425");
  EXPECT_EQ(FontDetailModel::weightText(437.9), "437");
  // Cuts towards zero. Rounding down would give -13.
  EXPECT_EQ(FontDetailModel::weightText(-12.7), "-12");
}

TEST(FontDetailModel, CountLineAndColumns) {
  PixelFontDocument font("Count", 8, 11, 2);
  font.glyphs["A"] = inkedDetailGrid(font);
  font.glyphs["B"] = inkedDetailGrid(font);
  font.glyphs["x"] = PixelGrid(8, 11);  // an empty entry still counts as an entry
  font.italicGlyphs["C"] = inkedDetailGrid(font);
  // Three entries: A, B and the empty x. The italic C is not counted.
  EXPECT_EQ(FontDetailModel::countLine(font), "3 GLYPHS  /  8\u00D711 GRID");

  // The widths fit cells of 72 with gaps of 10: four columns need 4 × 72 + 3 × 10 = 318, so 317.9
  // has room for just three. Twelve need 974 and thirteen 1056, so 1000 gives twelve. Even a width
  // of 0 gives one column, so a layout never has to divide by zero.
  for (const auto& [width, columns] :
       std::vector<std::pair<double, int>>{{300, 3}, {318, 4}, {317.9, 3}, {72, 1}, {40, 1}, {0, 1}, {1000, 12}})
    EXPECT_EQ(FontDetailModel::columnCount(width), columns) << width;
}

TEST(FontDetailModel, DrawnRule) {
  PixelFontDocument font("Drawn", 8, 11, 2);
  // No inked cell, but one path, which is enough to count as drawn.
  PixelGrid pathOnly(8, 11);
  pathOnly.paths.push_back(GlyphPath{{{0, 0}, {3, 3}}, false, false});
  font.glyphs["P"] = pathOnly;
  font.glyphs["E"] = PixelGrid(8, 11);
  PixelGrid beyondWidth(8, 11);
  // Bit 9 stands for column 9, while a grid of width 8 has columns 0 to 7.
  beyondWidth.rows[2] = std::uint64_t{1} << 9;  // ink beyond the grid's width is no ink
  font.glyphs["W"] = beyondWidth;
  // The last column and the last row, to show that the edge of the grid still counts.
  font.glyphs["A"] = inkedDetailGrid(font, 7, 10);
  font.italicGlyphs["I"] = inkedDetailGrid(font);
  EXPECT_TRUE(FontDetailModel::isDrawn(font, "P"));
  EXPECT_TRUE(FontDetailModel::isDrawn(font, "A"));
  EXPECT_FALSE(FontDetailModel::isDrawn(font, "E"));
  EXPECT_FALSE(FontDetailModel::isDrawn(font, "W"));
  EXPECT_FALSE(FontDetailModel::isDrawn(font, "I"));
  EXPECT_FALSE(FontDetailModel::isDrawn(font, "Z"));
}

TEST(FontDetailModel, CommandsOfAFontWithNothingDrawn) {
  DetailScreen screen;
  const std::vector<PaletteCommand> commands = screen.model->paletteCommands();
  // Has to stop on a difference, because the loop below uses the position in one list to read the
  // other.
  ASSERT_EQ(screen.ids(), fixedIds);
  const std::vector<std::string> titles = {"Preview",  "Spacing",       "Kerning",        "Automation",
                                           "Versions", "Font settings", "Character sets", "Export"};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].title, titles[i]);
    EXPECT_EQ(commands[i].group, "Test Sans");
    EXPECT_EQ(commands[i].shortcut, std::nullopt);
    EXPECT_FALSE(commands[i].symbol.empty());
  }
  EXPECT_EQ(commands[0].symbol, "textformat");
  // The keywords let the palette find this command by words that its title does not contain.
  EXPECT_EQ(commands[6].keywords, (std::vector<std::string>{"greek", "cyrillic", "accents", "symbols"}));
}

TEST(FontDetailModel, GlyphCommandsFollowTheSectionsAndTheDrawnRule) {
  DetailScreen screen;
  PixelFontDocument& font = screen.document;
  PixelGrid pathOnly(8, 11);
  pathOnly.paths.push_back(GlyphPath{{{0, 0}, {3, 3}}, false, false});
  // Added in a different order from the one expected below, so the result shows the order of the
  // sections and not that of insertion.
  font.glyphs["b"] = inkedDetailGrid(font);
  font.glyphs["A"] = pathOnly;                     // paths only: yes
  font.glyphs["C"] = PixelGrid(8, 11);             // empty entry: no
  font.italicGlyphs["D"] = inkedDetailGrid(font);  // italic only: no
  font.glyphs["3"] = inkedDetailGrid(font);
  font.glyphs["\u00E9"] = inkedDetailGrid(font);  // listed under Custom, after the basic sections
  std::vector<std::string> expected = fixedIds;
  // Capitals, small letters, digits, then Custom. Sorted by code point, the 3 would come first.
  for (const char* key : {"A", "b", "3", "\u00E9"}) expected.push_back(std::string("font.glyph.") + key);
  EXPECT_EQ(screen.ids(), expected);

  const PaletteCommand glyph = screen.command("font.glyph.A");
  EXPECT_EQ(glyph.title, "Glyph A");
  EXPECT_EQ(glyph.symbol, "square.grid.3x3");
  EXPECT_EQ(glyph.keywords, (std::vector<std::string>{"A", "glyph", "letter"}));
  // Running the command hands the key to the function given to the model, which notes it in
  // `opened`.
  glyph.run();
  EXPECT_EQ(screen.opened, std::vector<std::string>{"A"});

  // A rename shows in the group of every command built afterwards.
  font.name = "Renamed";
  for (const PaletteCommand& command : screen.model->paletteCommands()) EXPECT_EQ(command.group, "Renamed");
}

// The glyph keys are found by the scheduler's background work, in the font as it was when the
// palette took the scope; a palette that reads them before they are back finds the same keys, and
// a result that comes back after the palette let the family go is dropped.
TEST(FontDetailModel, GlyphKeysAreFoundInTheBackgroundOfTheScheduler) {
  PixelFontDocument document{"Test Sans", 8, 11, 2};
  document.glyphs["b"] = inkedDetailGrid(document);
  document.glyphs["A"] = inkedDetailGrid(document);
  FontBinding binding;
  binding.get = [&] { return document; };
  binding.set = [&](const PixelFontDocument& value) { document = value; };
  ManualScheduler scheduler;
  // Built by hand, because DetailScreen gives its model no scheduler. Without one there would be
  // no background job to control.
  FontDetailModel model(
      binding, [](const std::string&) {}, {}, &scheduler);
  const std::vector<std::string> keys{"A", "b"};

  struct Case {
    const char* name;
    bool workRunsFirst;
    bool resultArrivesFirst;
  };
  // The three moments at which the palette can read: after the result was delivered, after the
  // work ran but before delivery, and before the work ran at all. The keys must be the same each
  // time.
  for (const Case& c : {Case{"read after the result came back", true, true}, Case{"read while the work is under way", true, false},
                        Case{"read before the work ran", false, false}}) {
    SCOPED_TRACE(c.name);
    // Taking the list is what queues the job, exactly one per list.
    PaletteCommandList list = model.paletteCommandList();
    ASSERT_EQ(scheduler.waitingBackgroundJobs(), 1u);
    // Must not show up in the keys. In the last case the work has not even started, so this proves
    // that the font was captured when the list was taken.
    document.glyphs["C"] = inkedDetailGrid(document);  // drawn after the scope was taken
    if (c.workRunsFirst) scheduler.runNextBackgroundJob();
    // Delivers the result of the job. Without this step the work may be done, but the list has not
    // heard of it.
    if (c.resultArrivesFirst) scheduler.advance(0);
    EXPECT_EQ(list.family.keys(), keys);
    EXPECT_EQ(list.family.keys(), keys);  // a second read finds them again
    // Restores the two glyphs that the next case expects to find.
    document.glyphs.erase("C");
    // Has to come before the queue is emptied, so that in the cases without delivery the result
    // arrives after its receiver is gone.
    list = PaletteCommandList();  // the palette lets the family go; a late result is dropped
    // Empties the queue. A job left over would break the check for one waiting job in the next
    // case.
    while (scheduler.runNextBackgroundJob()) {
    }
    scheduler.advance(0);
  }
}

TEST(FontDetailModel, CommandsRunTheScreensActionsAndTabCommandsNeverToggle) {
  DetailScreen screen;
  FontDetailModel& model = *screen.model;
  std::vector<InspectorAnimation> animations;
  int sheetReports = 0;
  model.setListeners({.inspectorChanged = [&](InspectorAnimation a) { animations.push_back(a); },
                      .sheetsChanged = [&] { ++sheetReports; },
                      .fieldsChanged = {}});

  // Ids and tabs are paired by hand, since font.history opens the tab called versions.
  const std::vector<std::pair<std::string, Tab>> tabCommands = {{"font.spacing", Tab::spacing},       {"font.kerning", Tab::kerning},
                                                                {"font.automation", Tab::automation}, {"font.history", Tab::versions},
                                                                {"font.settings", Tab::settings},     {"font.export", Tab::export_}};
  for (const auto& [id, tab] : tabCommands) {
    screen.command(id).run();
    EXPECT_EQ(model.inspector(), tab) << id;
    // A command always shows its tab, unlike a toggle, which would close it the second time.
    screen.command(id).run();  // again: still shown
    EXPECT_EQ(model.inspector(), tab) << id;
  }
  // One opening animation, then unanimated switches only.
  ASSERT_EQ(animations.size(), tabCommands.size());
  EXPECT_EQ(animations.front(), (InspectorAnimation{Curve::easeOut, 0.18}));
  for (std::size_t i = 1; i < animations.size(); ++i) EXPECT_EQ(animations[i], InspectorAnimation{});

  screen.command("font.specimen").run();
  EXPECT_TRUE(model.showsSpecimen());
  screen.command("font.charactersets").run();
  EXPECT_TRUE(model.showsCharacterSets());
  // One report for each sheet opened, counted before the sheets are dismissed.
  EXPECT_EQ(sheetReports, 2);
  model.specimenDismissed();
  model.characterSetsDismissed();
  EXPECT_FALSE(model.showsSpecimen());
  EXPECT_FALSE(model.showsCharacterSets());
  // Opening tabs and sheets changes only the screen, never the font.
  EXPECT_EQ(screen.writes, 0);
}

TEST(FontDetailModel, AddRule) {
  struct Case {
    // What is typed may come in another Unicode form than what is listed. The two count as the
    // same character, so neither can be added beside the other. A new character is stored in its
    // composed form, while a listed one stays as it was written.
    std::string text;
    std::string listedCustom;  // the custom characters before
    bool adds;
    std::string storedCustom;  // the custom characters after
  };
  const std::string eAcuteDecomposed = "e\u0301";
  const std::vector<Case> cases = {
      {"  \n\t ", "", false, ""},
      {"", "", false, ""},
      {eAcuteDecomposed, "", true, "\u00E9"},
      {eAcuteDecomposed, "\u00E9", false, "\u00E9"},
      {"\u00E9", "e\u0301", false, "e\u0301"},
      {" \u20AC x", "", true, "\u20AC"},
      {"A", "", false, ""},
      {"\u20AC", "\u20AC", false, "\u20AC"},
      {"\U0001F44D\U0001F3FD!", "", true, "\U0001F44D\U0001F3FD"},  // one grapheme of two scalars
  };
  for (const Case& c : cases) {
    DetailScreen screen;
    screen.document.customCharacters = c.listedCustom;
    FontDetailModel& model = *screen.model;
    model.setNewCharacter(c.text);
    // Asked before adding, so the state of the button and the result of the action are shown to
    // agree.
    EXPECT_EQ(model.canAddCharacter(), c.adds) << c.text;
    EXPECT_EQ(model.addCharacter(), c.adds) << c.text;
    EXPECT_EQ(screen.document.customCharacters, c.storedCustom) << c.text;
    // A refused text stays in the field for correction. A successful add empties it.
    EXPECT_EQ(model.newCharacter(), c.adds ? "" : c.text) << c.text;
    // A refused add must not write even an unchanged document.
    EXPECT_EQ(screen.writes, c.adds ? 1 : 0) << c.text;
  }
}

// Only the first character of the field counts. The basic letters are always listed, so "ab" is
// refused as a whole ("a" is taken), and a letter outside the basic sets is what gets added.
TEST(FontDetailModel, OnlyTheFirstCharacterIsAdded) {
  DetailScreen screen;
  FontDetailModel& model = *screen.model;
  model.setNewCharacter("ab");
  // The candidate is reported even when it cannot be added.
  EXPECT_EQ(model.characterCandidate(), "a");
  EXPECT_FALSE(model.canAddCharacter());
  // The a with a macron is not in the basic sets, so it is free, and the b after it is ignored.
  model.setNewCharacter("\u0101b");
  EXPECT_EQ(model.characterCandidate(), "\u0101");
  EXPECT_TRUE(model.addCharacter());
  EXPECT_EQ(screen.document.customCharacters, "\u0101");
  EXPECT_EQ(model.newCharacter(), "");
}

TEST(FontDetailModel, AddedCharacterIsListedAndDrawnKeysAndEnabledSetsAreRefused) {
  DetailScreen screen;
  FontDetailModel& model = *screen.model;
  model.setNewCharacter("\u20AC");
  ASSERT_TRUE(model.addCharacter());
  const auto sections = screen.document.characterSections();
  // The back() calls rely on Custom being the last section, so its title is checked first.
  ASSERT_EQ(sections.back().title, "Custom");
  EXPECT_EQ(sections.back().characters, std::vector<std::string>{"\u20AC"});

  // Drawn, but not among the custom characters: a glyph on its own is enough to make its key
  // taken.
  screen.document.glyphs["\u2603"] = inkedDetailGrid(screen.document);  // a drawn key not in any set
  model.setNewCharacter("\u2603");
  EXPECT_FALSE(model.canAddCharacter());

  // The set is switched on directly in the document. The capital omega belongs to it, so it is
  // already listed without being drawn or added.
  screen.document.enabledCharacterSets.insert("greek");
  model.setNewCharacter("\u03A9");
  EXPECT_FALSE(model.canAddCharacter());
  EXPECT_FALSE(model.addCharacter());
  EXPECT_EQ(model.newCharacter(), "\u03A9");
}

TEST(SpacingPanelStart, StoredValuesOrDefaults) {
  // Kept in memory and empty at first, so the first check sees the defaults and no stored setting
  // of the user is touched.
  Settings settings(std::make_unique<MemorySettingsStorage>());
  EXPECT_EQ(SpacingPanelStart::stored(settings), (SpacingPanelStart{"n", "n", "Hamburgefonts minimum", std::nullopt}));
  settings.setValue("spacingControl", "HOH");
  settings.setValue("spacingWords", "minimum");
  // The stored values replace the second and third field. The other two keep their defaults, so
  // each setting falls back on its own.
  EXPECT_EQ(SpacingPanelStart::stored(settings), (SpacingPanelStart{"n", "HOH", "minimum", std::nullopt}));
}
