// The export screen's state, texts and export run, without widgets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "../library/test_support.h"
#include "export_sheet_test_support.h"
#include "fontfile/export_build.h"
#include "platform/font_registrar.h"
#include "platform/test_font_folders.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {
namespace {

using export_test::drawnFont;
using export_test::FakeSaveDialog;

// Joins whole strings, so a character of several UTF-8 bytes can be repeated, which
// std::string(count, char) can't do. A count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A model with the scheduler and dialog it depends on. Members are built in the order they are
// declared and destroyed in reverse, so the model has to stay last: it is handed the other two in
// its constructor and goes away before them.
struct Screen {
  // The null last argument stands where other tests pass a FontActivation, so nothing done on this
  // screen registers a font.
  explicit Screen(PixelFontDocument font = drawnFont()) : model(std::move(font), scheduler, dialog, nullptr) {}
  ManualScheduler scheduler;
  FakeSaveDialog dialog;
  ExportSheetModel model;

  // Runs the build and hands its outcome and the dialog's answer back.
  void finishBuild() {
    // Runs exactly one waiting job, whichever is next, and fails if there is none. ASSERT leaves
    // only this helper, so the calling test goes on after a failure here. The job's answer reaches
    // the model only with advance(0); between the two calls the result exists but the model
    // doesn't know it.
    ASSERT_TRUE(scheduler.runNextBackgroundJob());
    scheduler.advance(0);
  }
  // Writes the chosen file and hands the write's answer back.
  void finishWrite() {
    // Same two steps as finishBuild, but valid only once the dialog has answered with a path,
    // because that answer is what queues the write.
    ASSERT_TRUE(scheduler.runNextBackgroundJob());
    scheduler.advance(0);
  }
};

// The path depends on the leaf alone, so it is the same in each run. Whatever an earlier run left
// is removed first, otherwise an old file could pass for one just written. Each test needs its own
// leaf, since a second call with the same one empties the folder.
std::filesystem::path tempFolder(const std::string& leaf) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kadrill-export-" + leaf);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The expected names show the order of the parts: family, weight, Italic, then Variable, Atlas or
// Layers, then the ending. Weight 400 adds no part, a variable font names no weight even at 700,
// and a layered export never says Variable. Atlas and Layers get no ending because they are
// folders.
TEST(ExportSheetModel, SuggestedNames) {
  struct Case {
    std::string field;
    FontFormat format;
    double weight;
    bool variable;
    bool italic;
    std::string expected;
  };
  // The last two rows sit exactly on a limit of 255 bytes. "-Bold-Italic.ttf" takes 16, which
  // leaves 239 letters F. U+52C7 is 3 bytes in UTF-8 and "-Atlas" takes 6, so 83 characters give
  // 249 + 6 = 255, while an 84th would make 258. Spaces inside a family are dropped, while a slash
  // or a control character becomes a hyphen.
  const std::vector<Case> cases{
      {"", FontFormat::ttf, 400, false, false, "PixelGrotesk.ttf"},
      {"", FontFormat::ttf, 700, false, true, "PixelGrotesk-Bold-Italic.ttf"},
      {"", FontFormat::ttf, 700, true, true, "PixelGrotesk-Italic-Variable.ttf"},
      {"", FontFormat::htmlPreview, 400, false, false, "PixelGrotesk.html"},
      {"", FontFormat::atlas, 300, false, false, "PixelGrotesk-Light-Atlas"},
      {"", FontFormat::layers, 400, false, false, "PixelGrotesk-Layers"},
      {"", FontFormat::layers, 400, true, false, "PixelGrotesk-Layers"},
      {"", FontFormat::bdf, 700, false, false, "PixelGrotesk-Bold.bdf"},
      {"", FontFormat::otf, 900, false, false, "PixelGrotesk-Black.otf"},
      {"", FontFormat::woff, 100, false, false, "PixelGrotesk-Thin.woff"},
      {" My  Font ", FontFormat::ttf, 400, false, false, "MyFont.ttf"},
      {" \n\t ", FontFormat::ttf, 400, false, false, "PixelGrotesk.ttf"},
      {"AC/DC", FontFormat::ttf, 400, false, false, "AC-DC.ttf"},
      {"Tab\x01Name", FontFormat::ttf, 400, false, false, "Tab-Name.ttf"},
      // A family longer than a file name takes is cut at a whole character, never the ending.
      {std::string(300, 'F'), FontFormat::ttf, 700, false, true, std::string(255 - 16, 'F') + "-Bold-Italic.ttf"},
      {repeated("\u52C7", 90), FontFormat::atlas, 400, false, false, repeated("\u52C7", 83) + "-Atlas"},
  };
  for (const Case& c : cases) {
    // A new screen for each row, so no option set for one case carries over into the next.
    Screen screen;
    screen.model.setFamilyName(c.field);
    screen.model.setFormat(c.format);
    screen.model.setExportWeight(c.weight);
    screen.model.setVariable(c.variable);
    screen.model.setExportItalic(c.italic);
    EXPECT_EQ(screen.model.suggestedFileName(), c.expected) << c.field << " " << static_cast<int>(c.format);
  }
}

// The family name goes through two fallbacks: a blank field gives the font's own name, and a blank
// font name gives "Font".
TEST(ExportSheetModel, FamilyNameTrimsAndFallsBack) {
  Screen screen;
  screen.model.setFamilyName(" My  Font ");
  // Only the ends are trimmed. The two inner spaces stay in the family name, although the file
  // name made from the same field drops them.
  EXPECT_EQ(screen.model.exportFamilyName(), "My  Font");
  EXPECT_EQ(screen.model.activationOptions().familyName, "My  Font");
  screen.model.setFamilyName(" \n ");
  EXPECT_EQ(screen.model.activationOptions().familyName, "Pixel Grotesk");
  // White_Space beyond ASCII is trimmed too: no-break and ideographic spaces, a line separator.
  screen.model.setFamilyName("\u00A0Probe\u3000\u2028");
  EXPECT_EQ(screen.model.exportFamilyName(), "Probe");
  // An em space alone counts as blank, so the font's name takes over just as it does for ASCII
  // whitespace.
  screen.model.setFamilyName("\u2003");
  EXPECT_EQ(screen.model.exportFamilyName(), "Pixel Grotesk");

  // A nameless font exports as "Font", never as a hidden ".ttf".
  Screen blank(drawnFont("  "));
  // The field is empty here and the font's name is only spaces, so both fallbacks are used up
  // before "Font" appears.
  EXPECT_EQ(blank.model.exportFamilyName(), "Font");
  EXPECT_EQ(blank.model.suggestedFileName(), "Font.ttf");
  blank.model.setFormat(FontFormat::atlas);
  EXPECT_EQ(blank.model.suggestedFileName(), "Font-Atlas");

  // A name that is only dots would name the folder itself or its parent.
  Screen dots(drawnFont(".."));
  dots.model.setFormat(FontFormat::layers);
  EXPECT_EQ(dots.model.suggestedFileName(), "Font-Layers");
  // The static overload gets its family directly instead of through the field or the font, so the
  // rule about dots has to hold inside it as well.
  EXPECT_EQ(ExportSheetModel::suggestedFileName(ExportSheetModel::Captured{.font = drawnFont(),
                                                                           .familyName = "..",
                                                                           .format = FontFormat::atlas,
                                                                           .variable = false,
                                                                           .connected = true,
                                                                           .italic = false,
                                                                           .weight = 400,
                                                                           .colorFallback = ColorFallback::allInk,
                                                                           .atlasLineHeight = 16}),
            "Font-Atlas");
}

// Registers any file that exists.
class AcceptingRegistrar final : public FontRegistrar {
 public:
  // Success depends on the file being on disk, so an activation that registers before it has
  // written the font gets a failure here.
  RegistrationResult registerFont(const std::filesystem::path& file) override {
    return std::filesystem::is_regular_file(file) ? RegistrationResult::success() : RegistrationResult::failure("missing");
  }
  // Nothing is recorded on registering, so there is nothing to undo; the tests read the state from
  // FontActivation instead.
  void unregisterFont(const std::filesystem::path&) override {}
};

// A registration outlives its screen: a new screen (the tab opened again) and a changed drawing
// leave it as the user set it; a change of the options re-registers, whether the user made it or
// a new name of the font did through the empty family field.
TEST(ExportSheetModel, ANewScreenLeavesTheRegistrationAsItWas) {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  AcceptingRegistrar registrar;
  // Declared after the folder, scheduler and registrar it is built from, so it is destroyed before
  // them. The folders it uses lie under the temporary one, away from the real font folders.
  FontActivation activation(scheduler, registrar, TestFontFolders::under(folder.path()));
  FakeSaveDialog dialog;
  // Runs everything that is pending. The first advance lets work that is already due queue its
  // jobs; after each job another advance delivers the answer, which may queue the next job. The
  // loop ends when no job is left.
  const auto settle = [&] {
    scheduler.advance(0);
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  };
  // Looks the entry up by the font's id, so a renamed font still finds its registration. The
  // options come back as a copy, which lets a test keep them and compare after later changes; a
  // font that isn't registered gives nullopt.
  const auto registered = [&](const PixelFontDocument& font) {
    const auto entry = activation.registered().find(font.id);
    return entry == activation.registered().end() ? std::optional<ActivationOptions>() : entry->second.options;
  };
  PixelFontDocument font = drawnFont();
  {
    ExportSheetModel first(font, scheduler, dialog, &activation);
    first.setFamilyName("Probe");
    // Differs from a new screen's default of true, so the connected flag later tells which
    // screen's options are registered.
    first.setConnected(false);
    first.setTestActivated();
    settle();
  }
  ASSERT_TRUE(registered(font));
  const ActivationOptions probe = *registered(font);
  EXPECT_EQ(probe.familyName, "Probe");
  EXPECT_FALSE(probe.connected);

  // This screen starts with an empty family field and connected paths, so its options differ from
  // the registered ones. Opening it must still not register anything, or the user's "Probe" would
  // be lost.
  ExportSheetModel again(font, scheduler, dialog, &activation);
  settle();
  EXPECT_EQ(registered(font), probe);
  font.setGlyph(font.glyph("A"), "B");  // a drawing changed, no option
  again.setFont(font);
  settle();
  EXPECT_EQ(registered(font), probe);
  EXPECT_EQ(activation.lastActivated()->family, "Probe");

  // Only the name changes and the id stays, so registered(font) keeps looking at the same entry.
  font.name = "Renamed";  // the empty family field now means another family
  again.setFont(font);
  settle();
  ASSERT_TRUE(registered(font));
  EXPECT_EQ(registered(font)->familyName, "Renamed");
  // The whole set of options is replaced, not just the family: the first screen's false gives way
  // to this screen's true.
  EXPECT_TRUE(registered(font)->connected);  // this screen's options
  EXPECT_EQ(activation.lastActivated()->family, "Renamed");

  again.setVariable(true);  // the user's change: registered with this screen's options
  settle();
  ASSERT_TRUE(registered(font));
  EXPECT_EQ(registered(font)->familyName, "Renamed");
  EXPECT_TRUE(registered(font)->variable);
  EXPECT_TRUE(registered(font)->connected);

  // With a family typed in the field, a new name of the font changes nothing.
  again.setFamilyName("Typed");
  settle();
  // Taken after settling, so it holds the options registered under "Typed". Comparing the whole
  // set below would show a change in any option, not only in the family.
  const auto typed = registered(font);
  font.name = "Renamed again";
  again.setFont(font);
  settle();
  EXPECT_EQ(registered(font), typed);
}

// Keys in findings read as the app prints keys: control characters as U+XXXX, never as bytes a
// font draws as boxes.
TEST(ExportSheetModel, FindingsShowControlCharacterKeysAsCodePoints) {
  PixelFontDocument font("Mono", 5, 7, 1);
  font.monospaced = true;
  font.trackingQuarters = 0;
  // Each glyph is inked on row 3 from x 0 to 4, the full width of the grid. In this monospaced
  // font without tracking that gives a finding which lists its keys, and two of the three keys are
  // control characters.
  for (const char* key : {"\x01", "\x1F", "A"}) {
    PixelGrid grid(font.gridWidth, font.gridHeight);
    for (std::int64_t x = 0; x < font.gridWidth; ++x) grid.setInk(true, x, 3);
    font.setGlyph(grid, key);
  }
  Screen screen(font);
  bool found = false;
  for (const FontIssue& issue : screen.model.issues()) {
    // The cast in the check matters where char is signed: the bytes of a UTF-8 character from 0x80
    // up would otherwise be negative and count as control characters.
    for (const std::string* text : {&issue.title, &issue.detail})
      EXPECT_TRUE(std::none_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) << *text;
    // Both code points have to stand in the same detail text. Without this flag the loop would
    // also pass on a font with no findings at all.
    if (issue.detail.find("U+0001") != std::string::npos && issue.detail.find("U+001F") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
}

// A static font takes its pixel coverage from the weight: the minimum at 100, the drawing's own at
// 400 and the maximum at 900. A variable font keeps the drawing's coverage whatever the weight,
// here 0.9 at 700. Finite weights are clamped, so 2000 becomes 900, but infinity is not: like NaN
// it falls back to 400.
TEST(ExportSheetModel, WeightStep) {
  PixelFontDocument font = drawnFont();
  // Three different values, so the result shows which of them the weight picked.
  font.pixelCoverage = 0.9;
  font.coverageMin = 0.5;
  font.coverageMax = 1.3;
  struct Case {
    double weight;
    bool variable;
    double coverage;
    double builtWeight;
  };
  const std::vector<Case> cases{
      {100, false, 0.5, 100},
      {900, false, 1.3, 900},
      {400, false, 0.9, 400},
      {700, true, 0.9, 700},
      {std::numeric_limits<double>::quiet_NaN(), false, 0.9, 400},
      {std::numeric_limits<double>::infinity(), false, 0.9, 400},
      {2000, false, 1.3, 900},
  };
  for (const Case& c : cases) {
    // Calls the build's own step without a model, so weights arrive exactly as written in the
    // table, including the non-finite ones. The chosen coverage is read from the document the
    // builder carries; the font here stays as it was.
    const TrueTypeBuilder builder = ExportBuild::builder(
        font, {.familyName = "X", .variable = c.variable, .connected = true, .italic = false, .weight = c.weight, .colorFallback = {}});
    EXPECT_DOUBLE_EQ(builder.doc.pixelCoverage, c.coverage) << c.weight;
    EXPECT_DOUBLE_EQ(builder.weight, c.builtWeight) << c.weight;
  }
}

TEST(ExportSheetModel, CharacterLines) {
  // Makes one-character strings from 'A' upward in ASCII. Past 26 they are punctuation, which
  // doesn't matter because the lines tested cut the list before that.
  const auto characters = [](int count) {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(std::string(1, static_cast<char>('A' + i)));
    return list;
  };
  // Up to 24 characters are listed in full. Beyond that the line ends with the number left out: 25
  // gives +1 and 30 gives 30 − 24 = +6.
  EXPECT_EQ(ExportSheetModel::characterLine(characters(24)), "A B C D E F G H I J K L M N O P Q R S T U V W X");
  EXPECT_EQ(ExportSheetModel::characterLine(characters(25)), "A B C D E F G H I J K L M N O P Q R S T U V W X +1");
  EXPECT_EQ(ExportSheetModel::characterLine(characters(30)), "A B C D E F G H I J K L M N O P Q R S T U V W X +6");
  EXPECT_EQ(ExportSheetModel::characterLine({}), "");
  // This list stops at 12 and then, unlike the line above, gives the total and not the remainder:
  // 13 characters end in "(13 glyphs)".
  EXPECT_EQ(ExportSheetModel::bitmapCharacterList(characters(12)), "A B C D E F G H I J K L");
  EXPECT_EQ(ExportSheetModel::bitmapCharacterList(characters(13)), "A B C D E F G H I J K L \u2026 (13 glyphs)");
}

TEST(ExportSheetModel, EmptyFontHasOneBlockingFinding) {
  Screen screen(PixelFontDocument("Empty", 8, 16, 3));
  // ASSERT rather than EXPECT, because the next line reads the first element.
  ASSERT_EQ(screen.model.issues().size(), 1u);
  EXPECT_EQ(screen.model.issues()[0].title, "No glyphs drawn");
  EXPECT_TRUE(screen.model.hasBlockingIssue());
  EXPECT_FALSE(screen.model.saveEnabled());
  // For a font of this size the findings are made anew inside setFont, so saving is possible at
  // once without running the scheduler.
  screen.model.setFont(drawnFont());
  EXPECT_TRUE(screen.model.saveEnabled());
}

TEST(ExportSheetModel, PixelExactSizes) {
  // Takes a callable and applies it to a fresh copy of the drawn font, so each case differs from
  // the plain font in one thing only.
  const auto font = [](auto change) {
    PixelFontDocument document = drawnFont();
    change(document);
    return document;
  };
  struct Case {
    PixelFontDocument document;
    std::string title;
  };
  // The sizes are multiples of the smallest one that puts every cell edge on a whole pixel. Plain:
  // 16 rows, so 16 px. A row gap of 0.25 makes the height 16.25, and only four pixels per cell
  // make the gap whole: 4 × 16.25 = 65. A row of double weight makes 17. A column gap leaves the
  // height at 16 but also needs four pixels per cell: 64.
  const std::vector<Case> cases{
      {font([](PixelFontDocument&) {}), "Pixel-exact at 16, 32, 48 px"},
      {font([](PixelFontDocument& d) { d.rowGaps = {0, 0, 0, 0, 0, 0, 0, 0.25}; }), "Pixel-exact at 65, 130, 195 px"},
      {font([](PixelFontDocument& d) { d.rowWeights[3] = 2; }), "Pixel-exact at 17, 34, 51 px"},
      {font([](PixelFontDocument& d) {
         d.columnGaps = {0, 0, 0, 0.25};
       }),
       "Pixel-exact at 64, 128, 192 px"},
  };
  for (const Case& c : cases) {
    Screen screen(c.document);
    EXPECT_EQ(screen.model.pixelExactTitle(), c.title);
  }
  // A weight whose coverage puts cell edges inside pixels is soft at every size: no sizes named.
  const struct {
    double weight;
    bool variable;
    bool named;
  } weights[] = {{400, false, true}, {700, false, false}, {300, false, false}, {700, true, true}};
  // Weight 700 is soft as a static font but exact as a variable one, since a variable font is
  // built with the drawing's own coverage. Title and text must come and go together.
  for (const auto& w : weights) {
    Screen screen;
    screen.model.setExportWeight(w.weight);
    screen.model.setVariable(w.variable);
    EXPECT_EQ(screen.model.pixelExactTitle().has_value(), w.named) << w.weight << " " << w.variable;
    EXPECT_EQ(screen.model.pixelExactText().has_value(), w.named) << w.weight << " " << w.variable;
  }
  // One screen follows the weight, the kind of font and the pixel shape as they change.
  Screen changing;
  EXPECT_TRUE(changing.model.pixelExactTitle().has_value());
  changing.model.setExportWeight(700);
  EXPECT_FALSE(changing.model.pixelExactTitle().has_value());
  changing.model.setVariable(true);
  EXPECT_TRUE(changing.model.pixelExactTitle().has_value());
  // Weight and kind stay at 700 and variable, which just gave sizes, so the rounded pixel shape
  // alone takes them away.
  changing.model.setFont(font([](PixelFontDocument& d) { d.pixelShape = PixelShapeKind::rounded; }));
  EXPECT_FALSE(changing.model.pixelExactTitle().has_value());
  EXPECT_FALSE(changing.model.pixelExactText().has_value());
  Screen screen;
  EXPECT_EQ(screen.model.pixelExactText(),
            "Every multiple of 16 px puts each cell edge on a whole pixel. In between, the rasteriser splits an edge across two and the "
            "letters soften.");
}

TEST(ExportSheetModel, LineHeightsAndAtlasNote) {
  // One row for each multiple from 1 to 4 of the font's height. The first label has no factor, and
  // value holds the pixels themselves, here 3 × 7 = 21.
  const std::vector<ExportSheetModel::LineHeightRow> rows = ExportSheetModel::lineHeightRows(7);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, "7 px");
  EXPECT_EQ(rows[1].label, "14 px  (2\u00D7)");
  EXPECT_EQ(rows[2].label, "21 px  (3\u00D7)");
  EXPECT_EQ(rows[3].label, "28 px  (4\u00D7)");
  EXPECT_EQ(rows[2].value, 21);

  Screen screen;
  EXPECT_EQ(screen.model.atlasLineHeight(), 16);  // automatic: h
  // Puts the automatic height into the size as a fixed value. It fills only a size that hasn't
  // been chosen: the second call below leaves 48 alone.
  screen.model.adoptDefaultLineHeight();
  EXPECT_EQ(screen.model.atlasSize(), 16);
  screen.model.setAtlasSize(48);
  screen.model.adoptDefaultLineHeight();
  EXPECT_EQ(screen.model.atlasSize(), 48);

  // Coverage 0.1 apart from 400 on 10 rows: visible from 100 px.
  PixelFontDocument font("Ten", 8, 10, 2);
  PixelGrid ten(8, 10);
  for (std::int64_t y = 2; y < 8; ++y) ten.setInk(true, 2, y);
  font.setGlyph(ten, "A");
  // Coverage 1.0 at weight 400 and 1.2 at 900 leave a span of 0.2, which the weight below divides.
  font.pixelCoverage = 1.0;
  font.coverageMax = 1.2;
  Screen atlas(font);
  atlas.model.setFormat(FontFormat::atlas);
  atlas.model.setExportWeight(650);  // (650 − 400) / 500 × 0.2 = 0.1
  // At 10 px a cell is one pixel and the extra ink a tenth of it. At 100 px a cell is ten pixels,
  // so the same tenth is a whole pixel.
  EXPECT_EQ(atlas.model.weightVisibleFrom(), 100);
  EXPECT_EQ(atlas.model.weightNote(),
            "At 10 px this weight changes nothing \u2014 one cell is one pixel, and the extra ink is less than half of it. Visible from "
            "100 px upward.");
  // The threshold itself already counts as visible, so the note is gone at exactly 100.
  atlas.model.setAtlasSize(100);
  EXPECT_EQ(atlas.model.weightNote(), std::nullopt);
  // Back at the size that brought up the note, so its absence now comes from the format alone.
  atlas.model.setAtlasSize(10);
  atlas.model.setFormat(FontFormat::ttf);
  EXPECT_EQ(atlas.model.weightNote(), std::nullopt);
}

TEST(ExportSheetModel, WeightLabelAndSlider) {
  Screen screen;
  EXPECT_EQ(screen.model.weightLabel(), "400  Regular");
  screen.model.setExportWeight(700);
  EXPECT_EQ(screen.model.weightLabel(), "700  Bold");
  EXPECT_TRUE(screen.model.showsWeightSlider());
  // The slider goes away but the weight stays 700, which the next name relies on.
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_FALSE(screen.model.showsWeightSlider());
  EXPECT_EQ(screen.model.suggestedFileName(), "PixelGrotesk-Bold.bdf");  // the weight still names the file
  screen.model.setFormat(FontFormat::layers);
  EXPECT_TRUE(screen.model.showsWeightSlider());
  // Layers showed the slider a moment ago, so it is the variable option that hides it here.
  screen.model.setVariable(true);
  EXPECT_FALSE(screen.model.showsWeightSlider());
}

TEST(ExportSheetModel, OptionFootersAndFormatHelp) {
  Screen screen;
  EXPECT_EQ(screen.model.optionsFooter(), "Adjoining pixels are merged into one path \u2014 fewer points, cleaner corners.");
  screen.model.setVariable(true);
  EXPECT_EQ(screen.model.optionsFooter(),
            "Connected paths and a variable font together: the axis moves the outer contour instead of scaling each pixel on its own.");
  // Unconnected pixels decide the text by themselves: it is the same for a variable and a static
  // font.
  for (bool variable : {true, false}) {
    screen.model.setVariable(variable);
    screen.model.setConnected(false);
    EXPECT_EQ(screen.model.optionsFooter(),
              "Every pixel is stamped as its own shape \u2014 many more points, and the outline has a seam wherever two pixels meet.");
  }
  EXPECT_EQ(screen.model.formatHelp(), std::nullopt);
  screen.model.setFormat(FontFormat::layers);
  EXPECT_TRUE(screen.model.formatHelp()->starts_with("Writes one .ttf per colour"));
  screen.model.setFormat(FontFormat::atlas);
  // Checks the join between two paragraphs: the help is put together from parts, with a blank line
  // between them.
  EXPECT_NE(screen.model.formatHelp()->find("read.\n\nDrawn from"), std::string::npos);
  // Only engines that read the text form are named.
  EXPECT_NE(screen.model.formatHelp()->find("in the text form of the AngelCode BMFont layout that Godot, L\u00D6VE and libGDX read."),
            std::string::npos);
}

TEST(ExportSheetModel, ColourNoteAndItalicRow) {
  PixelFontDocument font = drawnFont();
  // Screen takes the font by value, so later changes to the local font don't reach this screen.
  // Each step below therefore opens a new one.
  Screen plain(font);
  EXPECT_FALSE(plain.model.showsColorNote());
  EXPECT_FALSE(plain.model.showsItalicToggle());

  // A colour that is in the palette but on no pixel doesn't count; the note depends on what the
  // glyphs use.
  font.palette.push_back(PixelColor(200, 0, 0));
  Screen paletteOnly(font);
  EXPECT_FALSE(paletteOnly.model.showsColorNote());

  PixelGrid a = font.glyph("A");
  a.setColor(1, 1, 3);
  font.setGlyph(a, "A");
  Screen colored(font);
  EXPECT_TRUE(colored.model.showsColorNote());
  EXPECT_TRUE(colored.model.colorFallbackText().starts_with("Apps without colour font support draw every layer"));
  colored.model.setColorFallback(ColorFallback::mainLayer);
  EXPECT_TRUE(colored.model.colorFallbackText().starts_with("Apps without colour font support draw only the text-colour layer"));

  // One italic drawing with a single inked pixel is enough for the toggle to appear.
  PixelGrid italic(font.gridWidth, font.gridHeight);
  italic.setInk(true, 2, 2);
  font.setItalicGlyph(italic, "A");
  Screen withItalic(font);
  EXPECT_TRUE(withItalic.model.showsItalicToggle());
}

TEST(ExportSheetModel, BitmapNoteOnlyForBdfWithLosses) {
  PixelFontDocument font = drawnFont();
  Screen clean(font);
  clean.model.setFormat(FontFormat::bdf);
  EXPECT_FALSE(clean.model.showsBitmapNote());

  PixelGrid b = font.glyph("B");
  b.addPath({{0, 0}, {4, 4}}, false, false);
  font.setGlyph(b, "B");
  // Makes sure the path really got into the font, otherwise the checks for a missing note below
  // would say nothing.
  ASSERT_TRUE(font.hasPaths());
  Screen paths(font);
  EXPECT_FALSE(paths.model.showsBitmapNote());  // only with BDF chosen
  paths.model.setFormat(FontFormat::bdf);
  EXPECT_TRUE(paths.model.showsBitmapNote());
  EXPECT_EQ(paths.model.bitmapPathsLine(),
            "Paths are dropped, not flattened \u2014 they sit between cells, so nothing of them reaches the file: B");
  // Only paths were added, so the lines for the other two kinds of loss stay absent instead of
  // being empty.
  EXPECT_EQ(paths.model.bitmapCutsLine(), std::nullopt);
  EXPECT_EQ(paths.model.bitmapShapesLine(), std::nullopt);
}

// While BDF is chosen, a new font's losses are read in the background and shown when they come;
// a change that leaves the drawings alone reads nothing, a read overtaken by a newer font is
// dropped, and with another format chosen nothing is read.
TEST(ExportSheetModel, BitmapLossesFollowTheFontInTheBackground) {
  PixelFontDocument font = drawnFont();
  Screen screen(font);
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_FALSE(screen.model.showsBitmapNote());
  const auto withPath = [](PixelFontDocument document, const std::string& key) {
    PixelGrid grid = document.glyph(key);
    grid.addPath({{0, 0}, {4, 4}}, false, false);
    document.setGlyph(grid, key);
    return document;
  };

  const PixelFontDocument pathOnB = withPath(font, "B");
  screen.model.setFont(pathOnB);
  // The font is small, yet with BDF already chosen its losses are still read in a job. The note
  // stays away until that job's answer is delivered.
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  EXPECT_FALSE(screen.model.showsBitmapNote());
  // No export is running; the helper simply runs the next job, which here is the read of the
  // losses.
  screen.finishBuild();
  EXPECT_EQ(screen.model.bitmapPathsLine(),
            "Paths are dropped, not flattened \u2014 they sit between cells, so nothing of them reaches the file: B");

  // Differs from the font before only in its name, so the losses already read remain valid and
  // stay on screen.
  PixelFontDocument renamed = pathOnB;
  renamed.name = "Other";
  screen.model.setFont(renamed);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 0u);
  EXPECT_TRUE(screen.model.showsBitmapNote());

  // Two fonts in a row queue two reads, and the first isn't taken out of the queue. It still runs,
  // and its answer, which has paths, has to be ignored, because the current font has none.
  screen.model.setFont(withPath(pathOnB, "C"));
  screen.model.setFont(font);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 2u);
  screen.finishBuild();
  screen.finishBuild();
  EXPECT_FALSE(screen.model.showsBitmapNote());

  screen.model.setFormat(FontFormat::ttf);
  screen.model.setFont(pathOnB);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 0u);
  // For a small font, choosing BDF reads the losses at once, so the note is there without a job
  // being run.
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_TRUE(screen.model.showsBitmapNote());
}

// A large font's findings come from the background: until the first ones come nothing is shown
// and "Save …" stays off (an unchecked font is not exported); later fonts keep the findings shown
// until theirs come, and an answer overtaken by a newer font is dropped.
TEST(ExportSheetModel, LargeFontFindingsComeFromTheBackground) {
  // Runs the same check directly, with keys printed through Unicode::visibleKey, to get the
  // findings the model should show.
  const auto findings = [](const PixelFontDocument& font) {
    return FontIssue::findIssues(font, [](std::string_view key) { return Unicode::visibleKey(key); });
  };
  PixelFontDocument font = export_test::largeFont();
  font.kerningQuarters["AZ"] = -2;  // a pair on an undrawn character: one warning
  Screen screen(font);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  EXPECT_TRUE(screen.model.issues().empty());
  EXPECT_TRUE(screen.model.checking());
  EXPECT_FALSE(screen.model.saveEnabled());
  screen.finishBuild();
  // The pair on "Z" guarantees a finding, so the comparison below is not between two empty lists.
  ASSERT_FALSE(screen.model.issues().empty());
  EXPECT_EQ(screen.model.issues(), findings(font));
  EXPECT_FALSE(screen.model.checking());
  // A warning alone doesn't block the export; it was the unfinished check that kept saving off.
  EXPECT_TRUE(screen.model.saveEnabled());

  PixelFontDocument cleared = font;
  cleared.kerningQuarters.clear();
  // Large but with nothing drawn, so its single blocking finding can be told apart from both other
  // fonts.
  PixelFontDocument empty = export_test::largeFont(PixelFontDocument("Empty", 8, 16, 3));
  const std::uint64_t revision = screen.model.issuesRevision();
  screen.model.setFont(cleared);
  screen.model.setFont(empty);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 2u);
  EXPECT_EQ(screen.model.issues(), findings(font));  // the shown findings stay meanwhile
  EXPECT_TRUE(screen.model.checking());
  // Jobs run in the order they were queued. The cleared font is no longer current, so its answer
  // changes neither the findings nor the revision, and the check goes on.
  screen.finishBuild();  // the cleared font's answer comes too late
  EXPECT_EQ(screen.model.issues(), findings(font));
  EXPECT_EQ(screen.model.issuesRevision(), revision);
  screen.finishBuild();
  ASSERT_EQ(screen.model.issues().size(), 1u);
  EXPECT_EQ(screen.model.issues()[0].title, "No glyphs drawn");
  EXPECT_NE(screen.model.issuesRevision(), revision);
  EXPECT_FALSE(screen.model.saveEnabled());

  // Findings equal to the shown ones leave the revision alone: the list is not remade.
  PixelFontDocument renamedEmpty = empty;
  renamedEmpty.name = "Other";
  const std::uint64_t emptyRevision = screen.model.issuesRevision();
  // The new name starts another check, which ends with the same single finding. Whoever watches
  // the revision sees no change.
  screen.model.setFont(renamedEmpty);
  screen.finishBuild();
  EXPECT_EQ(screen.model.issuesRevision(), emptyRevision);
  EXPECT_FALSE(screen.model.checking());
}

// A large font's pixel-exact sizes come from the background with its findings: none are named
// until the answer comes. A changed weight asks again, and the shown answer stays meanwhile.
TEST(ExportSheetModel, LargeFontPixelExactSizesComeFromTheBackground) {
  Screen screen(export_test::largeFont());
  EXPECT_FALSE(screen.model.pixelExactTitle().has_value());
  screen.finishBuild();
  EXPECT_EQ(screen.model.pixelExactTitle(), "Pixel-exact at 16, 32, 48 px");
  // Weight 700 has no exact sizes, but until the job answers the title still shows those of weight
  // 400.
  screen.model.setExportWeight(700);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  EXPECT_TRUE(screen.model.pixelExactTitle().has_value());
  screen.finishBuild();
  EXPECT_FALSE(screen.model.pixelExactTitle().has_value());
}

// Choosing BDF for a large font reads its losses in the background, once however often BDF is
// chosen meanwhile; the note shows when they come.
TEST(ExportSheetModel, LargeFontBitmapLossesComeFromTheBackground) {
  PixelFontDocument font = export_test::largeFont();
  PixelGrid b = font.glyph("B");
  b.addPath({{0, 0}, {4, 4}}, false, false);
  font.setGlyph(b, "B");
  Screen screen(font);
  // Takes the first job out of the queue, so the counts below are about the losses alone.
  screen.finishBuild();  // the findings
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_FALSE(screen.model.showsBitmapNote());
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  // Leaving BDF and coming back while the read is waiting must not queue a second one. Further
  // down, the same switch after the answer queues nothing either, because the losses are kept
  // while the font stays the same.
  screen.model.setFormat(FontFormat::ttf);
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  screen.finishBuild();
  EXPECT_EQ(screen.model.bitmapPathsLine(),
            "Paths are dropped, not flattened \u2014 they sit between cells, so nothing of them reaches the file: B");
  screen.model.setFormat(FontFormat::ttf);
  screen.model.setFormat(FontFormat::bdf);
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 0u);
  EXPECT_TRUE(screen.model.showsBitmapNote());
}

TEST(ExportSheetModel, SaveWritesTheFileAndToasts) {
  const std::filesystem::path folder = tempFolder("save");
  Screen screen;
  screen.model.setExportWeight(700);
  // Answers are queued ahead of the export and used when the dialog opens. Without one the fake
  // behaves as if the user cancelled.
  screen.dialog.answers.push_back({.path = folder / "PixelGrotesk-Bold.ttf", .error = std::nullopt});
  screen.model.startExport();
  EXPECT_TRUE(screen.model.building());
  EXPECT_FALSE(screen.model.saveEnabled());
  screen.model.startExport();  // a second press mid-build starts nothing
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  // The dialog opens only after the build has succeeded, so the build's answer and the dialog's
  // come in the same step, and the write is queued right after.
  screen.finishBuild();
  EXPECT_FALSE(screen.model.building());
  ASSERT_EQ(screen.dialog.requests.size(), 1u);
  EXPECT_EQ(screen.dialog.requests[0].suggestedName, "PixelGrotesk-Bold.ttf");
  EXPECT_FALSE(screen.dialog.requests[0].folder);
  // The file is written in the background: until then the screen is saving and starts nothing new.
  EXPECT_TRUE(screen.model.saving());
  EXPECT_FALSE(screen.model.saveEnabled());
  EXPECT_EQ(screen.model.toast(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder / "PixelGrotesk-Bold.ttf"));
  // Refused while saving just as it was while building, so the waiting write remains the only job.
  screen.model.startExport();
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
  screen.finishWrite();
  // The name stands between U+2068 and U+2069, which isolate its text direction, so a
  // right-to-left file name can't rearrange the quotes and words around it.
  EXPECT_EQ(screen.model.toast(), "\u201C\u2068PixelGrotesk-Bold.ttf\u2069\u201D saved");
  EXPECT_FALSE(screen.model.saving());
  EXPECT_TRUE(screen.model.saveEnabled());
  EXPECT_FALSE(screen.model.savedWhileRegistered());
  std::ifstream file(folder / "PixelGrotesk-Bold.ttf", std::ios::binary);
  std::string head(4, '\0');
  file.read(head.data(), 4);
  // The bytes 00 01 00 00 open a font file with TrueType outlines. The length is given because the
  // literal contains zero bytes and would otherwise end at the first one.
  EXPECT_EQ(head, std::string("\0\1\0\0", 4));
}

TEST(ExportSheetModel, DialogTakesTheValuesOfTheBuild) {
  Screen screen;
  screen.model.setExportWeight(700);
  screen.model.startExport();
  // Changed after the export started but before its job ran. The suggested name, the folder flag
  // and the content type must all come from the values taken at the start.
  screen.model.setFormat(FontFormat::atlas);
  screen.model.setExportWeight(400);
  screen.model.setFamilyName("Other");
  screen.finishBuild();
  ASSERT_EQ(screen.dialog.requests.size(), 1u);
  EXPECT_EQ(screen.dialog.requests[0].suggestedName, "PixelGrotesk-Bold.ttf");
  EXPECT_FALSE(screen.dialog.requests[0].folder);
  EXPECT_EQ(screen.dialog.requests[0].contentType, ExportedPayload::contentType(FontFormat::ttf));
}

TEST(ExportSheetModel, CancelShowsNothingAndAllowsANewBuild) {
  Screen screen;
  screen.model.setFormat(FontFormat::layers);
  PixelFontDocument font = drawnFont();
  screen.model.startExport();
  screen.finishBuild();
  // A one-colour layered export fails with the builder's sentence.
  ASSERT_TRUE(screen.model.errorMessage().has_value());
  EXPECT_FALSE(screen.model.errorMessage()->empty());
  // A failed build never gets as far as the dialog.
  EXPECT_TRUE(screen.dialog.requests.empty());
  // Cleared so that the absent message further down is the result of the second export and not
  // left from the first.
  screen.model.clearErrorMessage();

  screen.model.setFormat(FontFormat::bdf);
  screen.model.startExport();
  screen.finishBuild();  // the fake cancels
  ASSERT_EQ(screen.model.errorMessage(), std::nullopt);
  ASSERT_EQ(screen.dialog.requests.size(), 1u);
  EXPECT_EQ(screen.model.toast(), std::nullopt);
  EXPECT_EQ(screen.model.errorMessage(), std::nullopt);
  EXPECT_FALSE(screen.model.saving());
  // After a cancelled dialog nothing is busy any more, so this press queues a new build.
  screen.model.startExport();
  EXPECT_EQ(screen.scheduler.waitingBackgroundJobs(), 1u);
}

// The BDF export goes through the build: the writer's text under the family name, and a font with
// nothing drawn refused with the build's sentence, as every other format is.
TEST(ExportSheetModel, BdfIsBuiltLikeEveryFormat) {
  const std::filesystem::path folder = tempFolder("bdf");
  Screen screen;
  screen.model.setFormat(FontFormat::bdf);
  screen.model.setFamilyName("Other");
  screen.dialog.answers.push_back({.path = folder / "Other.bdf", .error = std::nullopt});
  screen.model.startExport();
  screen.finishBuild();
  screen.finishWrite();
  ASSERT_EQ(screen.model.errorMessage(), std::nullopt);
  // The expected text is made by the writer from a font whose own name is "Other". The family
  // field must therefore have the same effect on the file as renaming the font, byte for byte.
  PixelFontDocument named = drawnFont();
  named.name = "Other";
  std::ifstream file(folder / "Other.bdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), BDFWriter::write(named).text);

  Screen empty(PixelFontDocument("Empty", 8, 16, 3));
  empty.model.setFormat(FontFormat::bdf);
  empty.model.startExport();
  empty.finishBuild();
  EXPECT_EQ(empty.model.errorMessage(), "This font has no drawn glyphs.");
  EXPECT_TRUE(empty.dialog.requests.empty());
}

TEST(ExportSheetModel, FailedSaveAlerts) {
  Screen screen;
  // The parent folder doesn't exist, so the file can't be opened for writing. The build succeeds,
  // and the message appears only after the write has run.
  screen.dialog.answers.push_back({.path = std::filesystem::path("/nonexistent-folder/x/Font.ttf"), .error = std::nullopt});
  screen.model.startExport();
  screen.finishBuild();
  EXPECT_EQ(screen.model.errorMessage(), std::nullopt);
  screen.finishWrite();
  EXPECT_TRUE(screen.model.errorMessage().has_value());
  EXPECT_EQ(screen.model.toast(), std::nullopt);
  EXPECT_FALSE(screen.model.saving());
}

TEST(ExportSheetModel, ResultsAfterTheScreenIsGoneAreDropped) {
  // Scheduler and dialog live outside the inner blocks instead of in a Screen, because they have
  // to outlive the model for its late jobs to run.
  ManualScheduler scheduler;
  FakeSaveDialog dialog;
  {
    ExportSheetModel model(drawnFont(), scheduler, dialog, nullptr);
    model.startExport();
  }
  // The queued build still runs without its model, but its answer is dropped, so no dialog opens
  // for a closed screen.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_TRUE(dialog.requests.empty());

  // A file the user chose is still written when the screen closes while it is written.
  const std::filesystem::path target = tempFolder("gone") / "PixelGrotesk.ttf";
  dialog.answers.push_back({.path = target, .error = std::nullopt});
  {
    ExportSheetModel model(drawnFont(), scheduler, dialog, nullptr);
    model.startExport();
    ASSERT_TRUE(scheduler.runNextBackgroundJob());
    scheduler.advance(0);
    ASSERT_EQ(dialog.requests.size(), 1u);
  }
  // The write was waiting when the model went away. It has to carry all it needs with it, because
  // the screen can't be asked any more.
  ASSERT_TRUE(scheduler.runNextBackgroundJob());
  scheduler.advance(0);
  EXPECT_GT(std::filesystem::file_size(target), 0u);
}

// A large font's findings and losses read for a screen that is gone reach nothing.
TEST(ExportSheetModel, ReadsAfterTheScreenIsGoneAreDropped) {
  ManualScheduler scheduler;
  FakeSaveDialog dialog;
  // Declared before the model whose callback refers to it, so it still exists when the jobs run
  // after the screen is gone.
  bool changed = false;
  {
    ExportSheetModel model(export_test::largeFont(), scheduler, dialog, nullptr);
    model.setOnChange([&changed] { changed = true; });
    model.setFormat(FontFormat::bdf);
    // Reset because choosing the format may itself report a change; from here on only something
    // late could set it.
    changed = false;
  }
  // One job for the findings, queued on opening the large font, and one for the losses, queued on
  // choosing BDF.
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 2u);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  EXPECT_FALSE(changed);
}

TEST(ExportSheetModel, FolderFormatsBuildFolders) {
  Screen screen;
  screen.model.setFormat(FontFormat::atlas);
  screen.model.startExport();
  screen.finishBuild();
  ASSERT_EQ(screen.dialog.requests.size(), 1u);
  // An atlas is written as several files, so the dialog is asked for a folder and the suggested
  // name has no ending.
  EXPECT_TRUE(screen.dialog.requests[0].folder);
  EXPECT_EQ(screen.dialog.requests[0].suggestedName, "PixelGrotesk-Atlas");
}

}  // namespace
}  // namespace kadrill
