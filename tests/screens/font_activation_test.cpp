// The test-font service on a hand-moved scheduler, a fake registrar and a clock that follows the
// scheduler: what ends registered, which files stay in the folder, what the fields say and when
// they signal.

#include "screens/font_activation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "../library/test_support.h"
#include "model/glyph_art.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// The start of every test's clock: 2027-01-15T08:00:00Z.
constexpr double start = 1'799'913'600;

// Registers any file that exists; refuses as told.
class FakeRegistrar final : public FontRegistrar {
 public:
  // Queued refusals come before the check of the file, so a test can refuse a file that was
  // written correctly. The call is counted either way, so a count of 0 proves that the service
  // never got as far as the registrar.
  RegistrationResult registerFont(const fs::path& file) override {
    ++registerCalls;
    if (!refusals.empty()) {
      // Each refusal is used up by one call, oldest first. After that the registrar accepts files
      // again.
      RegistrationResult refusal = refusals.front();
      refusals.erase(refusals.begin());
      return refusal;
    }
    if (!fs::is_regular_file(file)) return RegistrationResult::failure("no such file: " + file.string());
    // A set, so registering one path twice still counts as one live font.
    live.insert(file);
    return RegistrationResult::success();
  }
  // Records the call even for a path that is not live. `unregistered` is thus a full history in
  // call order, while `live` holds only the present state.
  void unregisterFont(const fs::path& file) override {
    unregistered.push_back(file);
    live.erase(file);
  }

  std::vector<RegistrationResult> refusals;
  std::set<fs::path> live;
  std::vector<fs::path> unregistered;
  int registerCalls = 0;
};

// The art below gives five rows and the grid is asked for with 5 columns and 7 rows, the size of
// the fonts made here.
PixelGrid block(const char* art) { return GlyphArt::parse(art, std::nullopt, 5, 7); }

// Two inked glyphs are enough for a build to succeed. The fixture's "Empty" font has none, which
// makes its build fail.
PixelFontDocument drawnFont(std::string name) {
  PixelFontDocument font(std::move(name), 5, 7, 1);
  font.setGlyph(block("#...#\n#...#\n#####\n#...#\n#...#"), "H");
  font.setGlyph(block(".###.\n....#\n.####\n#...#\n.####"), "a");
  return font;
}

class ActivationTest : public ::testing::Test {
 protected:
  ActivationTest() {
    fonts_ = {drawnFont("Alpha"), drawnFont("Beta"), PixelFontDocument("Empty", 5, 7, 1)};
    // The quarter second makes the age of the font a fraction, so the test of the built file can
    // tell whole seconds from rounded-up ones: 2 seconds after the start the font is 3602.25
    // seconds old.
    for (PixelFontDocument& font : fonts_) font.createdAt = font.modifiedAt = Date{start - 3600.25};
  }

  // Any letter other than A and B means the empty font. The reference leads into `fonts_`, so a
  // change made through it stays for the rest of the test.
  PixelFontDocument& font(char letter) { return fonts_.at(letter == 'A' ? 0 : letter == 'B' ? 1 : 2); }
  // The question mark stands for an id that belongs to none of the three fonts, so a stray entry
  // shows up in the compared text instead of vanishing.
  char letterOf(const Uuid& id) {
    for (char letter : {'A', 'B', 'E'})
      if (font(letter).id == id) return letter;
    return '?';
  }
  // The family is taken as typed and does not follow the font's name. The rename test sets
  // `familyFollowsName` itself.
  ActivationOptions optionsNamed(std::string family) { return {std::move(family), false, true, false}; }

  // Everything that can run without time passing: posted work, background builds, their results.
  void settle() {
    // The order matters: posted work has to run first because it is what queues the builds. Each
    // build then needs another advance(0) to deliver its result, which may queue more work. The
    // clock stands still throughout, so a refresh that is waiting for its second to pass does not
    // start here.
    scheduler_.advance(0);
    while (scheduler_.runNextBackgroundJob()) {
      ++builds_;
      scheduler_.advance(0);
    }
  }
  // The library's fonts: all but those removed.
  std::vector<PixelFontDocument> library() {
    // Copies, so the service gets the fonts as they are at the moment of the call.
    std::vector<PixelFontDocument> listed;
    for (char letter : {'A', 'B', 'E'})
      if (!removed_.contains(letter)) listed.push_back(font(letter));
    return listed;
  }
  void edit(char letter) {
    // Only the date changes, not the glyphs. The clock follows the scheduler, so two edits without
    // a wait between them carry the same date.
    font(letter).modifiedAt = Clock::now();
    service_->fontsChanged(library());
  }

  fs::path fontsFolder() const { return folders_.fonts; }
  // The letters of the fonts whose files lie in the folder, one per file, sorted.
  std::string filesInFolder() {
    std::string letters;
    std::error_code ignored;
    // With the error code given, a missing folder yields no entries instead of throwing, and the
    // result is an empty text.
    for (const auto& entry : fs::directory_iterator(fontsFolder(), ignored)) {
      // A file name starts with the font's id, whose text is 36 characters long. Two files of font
      // A therefore give "AA", which exposes an old file left behind.
      auto id = Uuid::parse(entry.path().filename().string().substr(0, 36));
      letters += id ? letterOf(*id) : '?';
    }
    std::sort(letters.begin(), letters.end());
    return letters;
  }
  std::string activeLetters() {
    std::string letters;
    for (const Uuid& id : service_->active()) letters += letterOf(id);
    // The ids decide the order of iteration, not the letters, so the text is sorted before it is
    // compared.
    std::sort(letters.begin(), letters.end());
    return letters;
  }

  // Steps separated by ";": "toggle A", "update A as Name", "deactivate A", "deactivateAll",
  // "edit A" (a stamping edit, then the library's hook), "remove A" (deleted from the library),
  // "wait 0.5", "start" (posted work only), "build" (settle), "refuse [text]" (the registrar
  // refuses the next file), "failwrite" (the next file write fails), "family A Name" (asserts the
  // registered family), "noBuildWaiting".
  void run(const std::string& script) {
    // A failed ASSERT or FAIL in here leaves only this function. The test that called it goes on
    // with its own checks, and the trace names the step that failed.
    std::stringstream steps(script);
    for (std::string step; std::getline(steps, step, ';');) {
      std::stringstream words(step);
      std::string verb, argument;
      // Reading by words also skips the space that follows each ";".
      words >> verb >> argument;
      std::string rest;
      // The rest of the step keeps its inner spaces, as in the family "Alpha Shadow". For a step
      // without more words the read fails and `rest` stays empty.
      std::getline(words >> std::ws, rest);
      SCOPED_TRACE(step);
      if (verb == "toggle") {
        // The family is the font's name at the time of the step, so a toggle after a rename would
        // ask for the new one.
        service_->toggle(font(argument[0]), optionsNamed(font(argument[0]).name));
      } else if (verb == "update") {
        // Cuts off "as ": the step "update A as Other" leaves "as Other" in `rest`, and the family
        // becomes "Other".
        service_->update(font(argument[0]), optionsNamed(rest.substr(3)));
      } else if (verb == "deactivate") {
        service_->deactivate(font(argument[0]));
      } else if (verb == "deactivateAll") {
        service_->deactivateAll();
      } else if (verb == "edit") {
        edit(argument[0]);
      } else if (verb == "remove") {
        // The font stays in `fonts_`, so its letter can still be found and a later "edit" still
        // works on it. It is only missing from the lists handed to the service.
        removed_.insert(argument[0]);
        service_->fontsChanged(library());
      } else if (verb == "wait") {
        // Timers that fall due run, but background jobs do not. A build started by the wait needs
        // a "build" step to finish.
        scheduler_.advance(std::stod(argument));
      } else if (verb == "start") {
        scheduler_.advance(0);
      } else if (verb == "build") {
        settle();
      } else if (verb == "refuse") {
        // The text was split into a first word and the rest, and is joined again here. Without any
        // text the refusal carries none, and the service has to supply its own message.
        registrar_.refusals.push_back(
            RegistrationResult::failure(argument.empty() ? std::nullopt : std::optional(argument + (rest.empty() ? "" : " " + rest))));
      } else if (verb == "failwrite") {
        FileIO::failNextWriteForTesting(FileIO::FailureStep::write);
      } else if (verb == "family") {
        auto entry = service_->registered().find(font(argument[0]).id);
        // Has to stop here when the font is not registered, as the next line reads through the
        // iterator.
        ASSERT_NE(entry, service_->registered().end());
        EXPECT_EQ(entry->second.options.familyName, rest);
      } else if (verb == "noBuildWaiting") {
        EXPECT_EQ(scheduler_.waitingBackgroundJobs(), 0u);
      } else if (!verb.empty()) {
        // A mistyped verb fails the test instead of being skipped. An empty step is allowed.
        FAIL() << "unknown step " << verb;
      }
    }
  }

  // The order of the fields is part of the setup. `folders_` is made from `folder_`, the clock
  // reads `scheduler_`, and the service is given the scheduler, the registrar and the folders, so
  // it comes after all of them and is destroyed before them.
  test_support::TemporaryFolder folder_;
  TestFontFolders folders_ = TestFontFolders::under(folder_.path());
  ManualScheduler scheduler_;
  // Time passes only through the scheduler: after "wait 0.5" the clock shows the start plus half a
  // second.
  ScopedClock clock_{[this] { return Date{start + scheduler_.now()}; }};
  FakeRegistrar registrar_;
  std::unique_ptr<FontActivation> service_ = std::make_unique<FontActivation>(scheduler_, registrar_, folders_);
  std::vector<PixelFontDocument> fonts_;
  std::set<char> removed_;
  // Counts the jobs that settle() ran, including those whose result the service then dropped.
  int builds_ = 0;
};

// One script and the state it must end in. The fields are filled by position, so a new one has to
// be added to each row below.
struct Case {
  const char* name;
  const char* script;
  const char* active;     // letters of the fonts in `active` (and in `registered`)
  const char* files;      // letters of the fonts with a file in the folder, one per file
  const char* error;      // a text lastError contains; nullptr: none
  const char* activated;  // lastActivated's family; nullptr: none
  double refreshedAfter;  // lastRefreshed in seconds after the start; -1: none
  int builds;             // background builds that ran
};

// In TwoEditsHalfASecondApart the first edit comes at 0 and the second at 0.5, which starts the
// wait of one second again. At 1.499 no build is waiting, at 1.5 there is one, and its result
// carries that time, hence 1.5 and two builds in all. In FailureAfterSuccessKeepsTheDates the
// refresh at 1 second stays on record although the third build, that of the empty font, fails.
const Case cases[] = {
    {"NoDrawnGlyphs", "toggle E; build", "", "", "This font has no drawn glyphs.", nullptr, -1, 1},
    {"RefusedWithoutText", "refuse; toggle A; build", "", "", FontActivation::notRegisteredMessage, nullptr, -1, 1},
    {"RefusedWithTheSystemsText", "refuse The file is damaged.; toggle A; build", "", "", "The file is damaged.", nullptr, -1, 1},
    // Both builds finish in the same millisecond: the later one still gets its own file.
    {"TurnedOnTwiceBeforeTheFirstBuild", "toggle A; toggle A; build", "A", "A", nullptr, "Alpha", -1, 2},
    {"UpdateOutsideActive", "update A as Other; build", "", "", nullptr, nullptr, -1, 0},
    {"UpdateWithEqualOptions", "toggle A; build; update A as Alpha; build", "A", "A", nullptr, "Alpha", -1, 1},
    {"UpdateWithANewFamily", "toggle A; build; update A as Other; start; family A Alpha; build; family A Other", "A", "A", nullptr, "Other",
     -1, 2},
    {"OptionsChangedDuringTheFirstBuild", "toggle A; start; update A as Other; build; family A Alpha", "A", "A", nullptr, "Alpha", -1, 1},
    {"TwoEditsHalfASecondApart", "toggle A; build; edit A; wait 0.5; edit A; wait 0.999; noBuildWaiting; wait 0.001; build", "A", "A",
     nullptr, "Alpha", 1.5, 2},
    {"AnotherFontsChangeRestartsTheWait", "toggle A; build; edit A; wait 0.5; edit B; wait 0.999; noBuildWaiting; wait 0.001; build", "A",
     "A", nullptr, "Alpha", 1.5, 2},
    {"UnregisteredFontsChangeAlone", "toggle A; build; edit B; wait 2; build", "A", "A", nullptr, "Alpha", -1, 1},
    {"EditedThenTurnedOffWithinTheSecond", "toggle A; build; edit A; wait 0.5; toggle A; wait 1; build", "", "", nullptr, "Alpha", -1, 1},
    {"DeletedFromTheLibraryWhileRegistered", "toggle A; build; remove A; edit A; wait 2; build", "A", "A", nullptr, "Alpha", -1, 1},
    {"DeactivateAllTwice", "toggle A; toggle B; build; deactivateAll; deactivateAll", "", "", nullptr, "Beta", -1, 2},
    {"DeactivateAllWithNothingRegistered", "deactivateAll; deactivateAll", "", "", nullptr, nullptr, -1, 0},
    {"RefusedReRegistrationDuringARefresh", "toggle A; build; edit A; wait 1; refuse; build", "", "", FontActivation::notRegisteredMessage,
     "Alpha", -1, 2},
    {"SuccessAfterFailureClearsTheError", "toggle E; build; toggle A; build", "A", "A", nullptr, "Alpha", -1, 2},
    {"FailureAfterSuccessKeepsTheDates", "toggle A; build; edit A; wait 1; build; toggle E; build", "A", "A",
     "This font has no drawn glyphs.", "Alpha", 1, 3},
    {"WriteFailureKeepsTheEarlierRegistration", "toggle A; build; update A as Other; failwrite; build; family A Alpha", "A", "A",
     "couldn\u2019t be saved", "Alpha", -1, 2},
    // Builds that finish after their font was turned off register nothing and leave no file.
    {"LateBuildAfterToggleOff", "toggle A; build; edit A; wait 1; toggle A; build", "", "", nullptr, "Alpha", -1, 2},
    {"LateBuildAfterUnregister", "toggle A; build; update A as Other; start; deactivate A; build", "", "", nullptr, "Alpha", -1, 2},
    {"LateBuildAfterDeactivateAll", "toggle A; start; deactivateAll; build", "", "", nullptr, nullptr, -1, 1},
    {"PostedActivationAfterDeactivateAll", "toggle A; deactivateAll; build", "", "", nullptr, nullptr, -1, 0},
    {"TurnedOnAgainAfterALateBuild", "toggle A; build; edit A; wait 1; toggle A; toggle A; build", "A", "A", nullptr, "Alpha", -1, 3},
};

// GoogleTest finds this by its name and prints the case's name in failure messages instead of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ActivationCase : public ActivationTest, public ::testing::WithParamInterface<Case> {};

// Compares each place that knows about a registration: the service's fields, the registrar's live
// files and the folder on disk. A case passes only if they agree.
TEST_P(ActivationCase, EndsAsExpected) {
  const Case& c = GetParam();
  run(c.script);
  EXPECT_EQ(activeLetters(), c.active);
  std::string registeredLetters;
  // No case ends with more than one font registered, so these letters need no sorting.
  for (const auto& [id, registration] : service_->registered()) {
    registeredLetters += letterOf(id);
    EXPECT_TRUE(registrar_.live.contains(registration.url)) << registration.url;
    EXPECT_TRUE(fs::is_regular_file(registration.url)) << registration.url;
  }
  EXPECT_EQ(registeredLetters, c.active);
  // Together with the loop above this shows that both sides hold the same files. A larger `live`
  // would mean that a replaced file was never unregistered.
  EXPECT_EQ(registrar_.live.size(), service_->registered().size());
  EXPECT_EQ(filesInFolder(), c.files);
  if (c.error) {
    ASSERT_TRUE(service_->lastError().has_value());
    // Searches for a part of the message, so a case need not spell out the whole sentence.
    EXPECT_NE(service_->lastError()->find(c.error), std::string::npos) << *service_->lastError();
  } else {
    EXPECT_EQ(service_->lastError(), std::nullopt);
  }
  if (c.activated) {
    ASSERT_TRUE(service_->lastActivated().has_value());
    EXPECT_EQ(service_->lastActivated()->family, c.activated);
  } else {
    EXPECT_EQ(service_->lastActivated(), std::nullopt);
  }
  // A time of 0 would be a valid expectation, which is why -1 stands for none.
  if (c.refreshedAfter >= 0) {
    EXPECT_EQ(service_->lastRefreshed(), Date{start + c.refreshedAfter});
  } else {
    EXPECT_EQ(service_->lastRefreshed(), std::nullopt);
  }
  EXPECT_EQ(builds_, c.builds);
  // Nothing is ever left in the staging folder.
  std::error_code ignored;
  // is_empty gives false for a missing folder, so a staging folder that was never made is accepted
  // by the second half.
  EXPECT_TRUE(fs::is_empty(folders_.staging, ignored) || !fs::exists(folders_.staging));
}

// The names become part of the test names, so they have to be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, ActivationCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, ARegistrationRecordsItsFileOptionsDateAndTime) {
  // The wait sets the time of registration apart from the start, so the checks below can tell the
  // two.
  run("wait 2; toggle A; build");
  ASSERT_EQ(service_->registered().size(), 1u);
  const auto& [id, registration] = *service_->registered().begin();
  EXPECT_EQ(id, font('A').id);
  EXPECT_EQ(registration.options, optionsNamed("Alpha"));
  // The date of the font's state, more than an hour before the registration, and not the time of
  // the build.
  EXPECT_EQ(registration.builtFrom, font('A').modifiedAt);
  EXPECT_EQ(registration.url.parent_path(), fontsFolder());
  // The number is the clock in milliseconds: 1799913600 plus 2 seconds, times 1000.
  EXPECT_EQ(registration.url.filename().string(), font('A').id.string() + "-1799913602000.ttf");
  EXPECT_TRUE(
      std::regex_match(registration.url.filename().string(), std::regex("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}-[0-9]+\\.ttf$")));
  EXPECT_EQ(service_->lastActivated(), (FontActivation::Activation{"Alpha", Date{start + 2}}));

  // The file is the TrueType build, numbered by the whole seconds since the font was made.
  std::ifstream in(registration.url, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A TrueType file begins with the version number 0x00010000. The length is given because the
  // text contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\1\0\0", 4));
  // The text ";t3602" as UTF-16 with the high byte first, six characters in 12 bytes. The digits
  // are hex escapes because a digit straight after \0 would be read as part of an octal escape.
  const std::string utf16 = std::string("\0;\0t\0\x33\0\x36\0\x30\0\x32", 12);
  EXPECT_TRUE(bytes.find(";t3602") != std::string::npos || bytes.find(utf16) != std::string::npos);
}

// A rename made on any screen reaches the registration through the library's hook: a family that
// follows the name takes the new one at the rebuild; a family typed of its own stays.
TEST_F(ActivationTest, ARenameRenamesARegisteredFamilyThatFollowsTheName) {
  // Font A follows its name and font B does not. Both are renamed alike below, so only this option
  // explains the different results.
  ActivationOptions following = optionsNamed("Alpha");
  following.familyFollowsName = true;
  service_->toggle(font('A'), following);
  service_->toggle(font('B'), optionsNamed("Typed Family"));
  run("build; family A Alpha; family B Typed Family");
  font('A').name = "Alpha Shadow";
  font('B').name = "Beta Shadow";
  run("edit A; edit B; wait 1; build; family A Alpha Shadow; family B Typed Family");
  // A name blanked out registers "Font", never a family without a name.
  font('A').name = "  ";
  run("edit A; wait 1; build; family A Font");
  EXPECT_EQ(filesInFolder(), "AB");
}

// Edits in one second share their date: an edit under the date of the state built is a change
// all the same, and is built.
TEST_F(ActivationTest, AnEditUnderTheDateItWasBuiltFromIsBuiltToo) {
  run("toggle A; build");
  // Taken after the first build, so the check at the end counts just the one that the edit causes.
  const int built = builds_;
  const Date date = font('A').modifiedAt;
  PixelGrid grid(8, 11);
  grid.setInk(true, 1, 1);
  font('A').setGlyph(grid, "Z");
  // Puts the old date back whatever setGlyph did to it. The date now equals the one recorded at
  // the build, and only the glyphs differ.
  font('A').modifiedAt = date;
  // Calls the hook directly, since the "edit" step would stamp a new date.
  service_->fontsChanged(library());
  run("wait 1; build");
  EXPECT_EQ(builds_, built + 1);
}

TEST_F(ActivationTest, TwoBuildsInOneMillisecondGetTheirOwnNamesAndTheLaterStays) {
  // "start" runs the posted work without the builds, so both jobs wait side by side and finish at
  // the same time.
  run("toggle A; toggle A; start");
  ASSERT_EQ(scheduler_.waitingBackgroundJobs(), 2u);
  run("build");
  ASSERT_EQ(service_->registered().size(), 1u);
  const fs::path kept = service_->registered().begin()->second.url;
  // Both builds would be named after millisecond 1799913600000. The first takes that name and the
  // second moves on to the next number, so registering the second and removing the first touch
  // different files.
  EXPECT_EQ(kept.filename().string(), font('A').id.string() + "-1799913600001.ttf");
  ASSERT_EQ(registrar_.unregistered.size(), 1u);
  EXPECT_EQ(registrar_.unregistered[0].filename().string(), font('A').id.string() + "-1799913600000.ttf");
  EXPECT_EQ(service_->lastError(), std::nullopt);
}

TEST_F(ActivationTest, AFileAlreadyUnderTheNextNameIsNeverReplaced) {
  fs::create_directories(fontsFolder());
  const fs::path taken = fontsFolder() / (font('A').id.string() + "-1799913600000.ttf");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // service looks.
  std::ofstream(taken) << "someone else's";
  run("toggle A; build");
  EXPECT_TRUE(service_->active().empty());
  ASSERT_TRUE(service_->lastError().has_value());
  // The system's text for an existing target: the file is put in place by a step that fails
  // instead of overwriting.
  EXPECT_NE(service_->lastError()->find("File exists"), std::string::npos) << *service_->lastError();
  std::ifstream in(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
  // The failure comes before the registration, so the foreign file was not registered under the
  // font's name either.
  EXPECT_EQ(registrar_.registerCalls, 0);
}

TEST_F(ActivationTest, FieldsSignalOnlyWhenTheyChange) {
  // A signal that did not fire has no entry, so comparing whole maps also proves that no other
  // field signalled.
  std::map<std::string, int> fired;
  auto count = [&](const char* name) { return [&fired, name] { ++fired[name]; }; };
  QObject::connect(service_.get(), &FontActivation::activeChanged, count("active"));
  QObject::connect(service_.get(), &FontActivation::lastActivatedChanged, count("lastActivated"));
  QObject::connect(service_.get(), &FontActivation::lastRefreshedChanged, count("lastRefreshed"));
  QObject::connect(service_.get(), &FontActivation::lastErrorChanged, count("lastError"));
  QObject::connect(service_.get(), &FontActivation::registeredChanged, count("registered"));
  using Counts = std::map<std::string, int>;
  // Hands out the counts and clears them, so each check sees only what happened since the one
  // before.
  auto take = [&] { return std::exchange(fired, {}); };

  run("deactivateAll; deactivateAll");
  service_->setLastError(std::nullopt);
  EXPECT_EQ(take(), Counts{});

  run("toggle A; build");
  // `lastError` is missing here because it was empty before and stays so after a success.
  EXPECT_EQ(take(), (Counts{{"active", 1}, {"lastActivated", 1}, {"registered", 1}}));

  // A refresh replaces the registration: the set of active fonts ends as it was.
  run("edit A; wait 1; build");
  EXPECT_EQ(take(), (Counts{{"lastRefreshed", 1}, {"registered", 1}}));

  run("toggle E; build");
  // A failed activation never reaches the active set, so the error is all that signals.
  EXPECT_EQ(take(), (Counts{{"lastError", 1}}));
  run("toggle E; build");  // the same sentence again
  EXPECT_EQ(take(), Counts{});
  service_->setLastError(std::nullopt);
  service_->setLastError(std::nullopt);
  EXPECT_EQ(take(), (Counts{{"lastError", 1}}));

  run("deactivateAll; deactivateAll");
  // The second call finds nothing registered and stays silent. The record of the last activation
  // is not touched by turning fonts off.
  EXPECT_EQ(take(), (Counts{{"active", 1}, {"registered", 1}}));
}

TEST_F(ActivationTest, ABuildFinishingAfterTheServiceIsGoneIsDropped) {
  run("toggle A; start");
  ASSERT_EQ(scheduler_.waitingBackgroundJobs(), 1u);
  // The job is held by the scheduler and outlives the service. It still runs below, hence one
  // build, but its result must not reach the destroyed service.
  service_.reset();
  run("wait 2; build");
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(filesInFolder(), "");
  EXPECT_EQ(registrar_.registerCalls, 0);
}

TEST_F(ActivationTest, WithoutAHomeFolderTheWriteFailureIsReported) {
  // Uses the fixture's scheduler, so settle() drives this service too.
  FontActivation homeless(scheduler_, registrar_, std::nullopt);
  // Has to cope with having no folders at all.
  homeless.purgeLeftovers();
  EXPECT_EQ(homeless.folderURL(), fs::path());
  homeless.toggle(font('A'), optionsNamed("Alpha"));
  settle();
  EXPECT_TRUE(homeless.active().empty());
  EXPECT_TRUE(homeless.lastError().has_value());
}

TEST_F(ActivationTest, ThePurgeRemovesOnlyFilesEndingInLowerCaseTtf) {
  fs::create_directories(fontsFolder());
  fs::create_directories(folders_.staging);
  // Each name tests one part of the rule: the two in lower case go, while the upper-case ending
  // and the text file stay.
  for (const char* name : {"a.ttf", "b.ttf", "C.TTF", "notes.txt"}) std::ofstream(fontsFolder() / name) << name;
  std::ofstream(folders_.staging / "staged.ttf") << "left by a crash before the move";

  service_->purgeLeftovers();

  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(fontsFolder())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"C.TTF", "notes.txt"}));
  std::set<std::string> unregistered;
  for (const fs::path& file : registrar_.unregistered) unregistered.insert(file.filename().string());
  // Files are unregistered as well as deleted, since an earlier run may have left them registered.
  // The staged file is deleted without this, as it was never registered. Sets are compared because
  // a folder lists its files in no fixed order.
  EXPECT_EQ(unregistered, (std::set<std::string>{"a.ttf", "b.ttf"}));
  EXPECT_TRUE(fs::is_empty(folders_.staging));
}

TEST_F(ActivationTest, ThePurgeOfAMissingFolderCreatesItAndRemovesNothing) {
  service_->purgeLeftovers();
  EXPECT_TRUE(fs::is_directory(fontsFolder()));
  EXPECT_TRUE(registrar_.unregistered.empty());
}

TEST(TestFontFolders, FollowXdgDataHomeOrTheHomeFolder) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied at once, because the pointers from getenv may no longer be valid after setenv. An empty
  // optional keeps "not set" apart from "set to an empty text".
  const std::optional<std::string> data = savedData ? std::optional<std::string>(savedData) : std::nullopt;
  const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;

  ::setenv("HOME", "/home/probe", 1);
  ::setenv("XDG_DATA_HOME", "/data/probe", 1);
  EXPECT_EQ(TestFontFolders::forUser()->fonts, fs::path("/data/probe/fonts/KadrillLab/AktiveSchriften"));
  // Staging lies outside the fonts folder, so a half-finished file is not in a place that is
  // searched for fonts.
  EXPECT_EQ(TestFontFolders::forUser()->staging, fs::path("/data/probe/KadrillLab/TestFontStaging"));
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // ignored, as the base directory rules say
  EXPECT_EQ(TestFontFolders::forUser()->fonts, fs::path("/home/probe/.local/share/fonts/KadrillLab/AktiveSchriften"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(TestFontFolders::forUser()->staging, fs::path("/home/probe/.local/share/KadrillLab/TestFontStaging"));

  // The environment belongs to the whole process, so each variable is put back for later tests,
  // and one that was not set is removed again.
  data ? ::setenv("XDG_DATA_HOME", data->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  home ? ::setenv("HOME", home->c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
