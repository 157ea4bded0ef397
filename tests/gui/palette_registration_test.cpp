/*
 * Checks on real Qt widgets when a palette registration adds, replaces and removes its scope, and
 * how often it calls the builder that makes its commands. The large test is a table: each case
 * gets a fresh palette and three fresh screens, plays its steps with the event queue emptied after
 * each one, then compares the palette's scopes and the builder counts as text. The shorter tests
 * cover owners, a screen already on display, a null palette and a command that is run after its
 * widget has died. Wherever a palette is used it is declared before the widgets, so it outlives
 * their registrations.
 */
#include "ui/palette_registration.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kadrill;

namespace {

// Only the id and the action vary; the other fields are fixed filler that no test here compares.
PaletteCommand command(
    std::string id, std::function<void()> run = [] {}) {
  return PaletteCommand{std::move(id), "Title", "Group", "plus", std::nullopt, {}, std::move(run)};
}

// A screen: a widget inside a window of its own, owning a registration whose one command is
// named after the screen and the value it was built with ("a.1").
struct Screen {
  std::unique_ptr<QWidget> window;
  QWidget* widget = nullptr;
  PaletteRegistration<std::string>* registration = nullptr;
  // Copied out of the registration at set-up, so it can still be compared after a destroy step has
  // taken the registration away.
  Uuid owner;
  // Raised by the builder itself, so it counts calls even when the resulting commands are replaced
  // later.
  int builds = 0;
};

enum Op { show, hide, closeWindow, minimise, restore, setValue, repaint, destroy };
struct Step {
  Op op;
  char screen;
  // Read by setValue alone; the other steps leave it empty.
  const char* value = "";
};

// In the two-screen case, showing a and then b leaves the single line "font: b.1", because both
// use the id "font". Hiding b then empties the list and a is not built again, so the counts stay
// "a1 b1 o0".
TEST(PaletteRegistration, Table) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    // Compared in order, so a case also fixes where a scope stands: one replaced in place keeps
    // its position, one shown anew goes to the end.
    std::vector<std::string> scopes;  // "scope id: command id"
    std::string builds;               // builder calls per screen
  } cases[] = {
      {"shown, hidden and shown again goes to the end",
       {{show, 'a'}, {show, 'o'}, {hide, 'a'}, {show, 'a'}},
       {"library: o.1", "font: a.1"},
       "a2 b0 o1"},
      {"a value change while shown replaces the commands in place",
       {{show, 'a'}, {show, 'o'}, {setValue, 'a', "2"}},
       {"font: a.2", "library: o.1"},
       "a2 b0 o1"},
      {"an equal value and repaints never call the builder",
       {{show, 'a'}, {setValue, 'a', "1"}, {repaint, 'a'}, {setValue, 'a', "1"}},
       {"font: a.1"},
       "a1 b0 o0"},
      {"a value change while hidden registers nothing; showing builds with it",
       {{show, 'a'}, {hide, 'a'}, {setValue, 'a', "2"}, {show, 'o'}, {show, 'a'}},
       {"library: o.1", "font: a.2"},
       "a2 b0 o1"},
      {"A then B on one id: B holds the scope", {{show, 'a'}, {show, 'b'}}, {"font: b.1"}, "a1 b1 o0"},
      {"A then B on one id: B going first removes the scope though A is shown", {{show, 'a'}, {show, 'b'}, {hide, 'b'}}, {}, "a1 b1 o0"},
      {"A then B on one id: A comes back on a change of its value",
       {{show, 'a'}, {show, 'b'}, {hide, 'b'}, {setValue, 'a', "2"}},
       {"font: a.2"},
       "a2 b1 o0"},
      {"A then B on one id: A comes back when shown anew",
       {{show, 'a'}, {show, 'b'}, {hide, 'b'}, {hide, 'a'}, {show, 'a'}},
       {"font: a.1"},
       "a2 b1 o0"},
      {"A then B on one id: A going first changes nothing", {{show, 'a'}, {show, 'b'}, {hide, 'a'}}, {"font: b.1"}, "a1 b1 o0"},
      {"A then B on one id: A destroyed first changes nothing", {{show, 'a'}, {show, 'b'}, {destroy, 'a'}}, {"font: b.1"}, "a1 b1 o0"},
      {"closing the window unregisters", {{show, 'a'}, {show, 'o'}, {closeWindow, 'a'}}, {"library: o.1"}, "a1 b0 o1"},
      {"a minimised window changes nothing",
       {{show, 'a'}, {show, 'o'}, {minimise, 'a'}, {restore, 'a'}},
       {"font: a.1", "library: o.1"},
       "a1 b0 o1"},
      {"destroying a shown screen unregisters", {{show, 'a'}, {show, 'o'}, {destroy, 'a'}}, {"library: o.1"}, "a1 b0 o1"},
      {"nothing registers before the screen is shown", {{setValue, 'a', "2"}, {repaint, 'a'}}, {}, "a0 b0 o0"},
  };
  for (const auto& c : cases) {
    CommandPalette palette;
    std::map<char, Screen> screens;
    for (const auto& screen : {std::pair{'a', "font"}, std::pair{'b', "font"}, std::pair{'o', "library"}}) {
      const char name = screen.first;
      const char* const scope = screen.second;
      // The builder keeps this reference after the loop has moved on. That works because std::map
      // never moves its elements when others are inserted.
      Screen& s = screens[name];
      s.window = std::make_unique<QWidget>();
      s.widget = new QWidget(s.window.get());
      // The builder reads s.registration, which is assigned only once the constructor has
      // returned. The widget must therefore still be hidden here, or the builder would run with a
      // null pointer.
      s.registration = new PaletteRegistration<std::string>(*s.widget, &palette, scope, "1", [&s, name] {
        ++s.builds;
        return std::vector<PaletteCommand>{command(std::string(1, name) + '.' + s.registration->value())};
      });
      s.owner = s.registration->owner();
    }
    for (const Step& step : c.steps) {
      Screen& s = screens.at(step.screen);
      switch (step.op) {
        case show:
          // Both calls are needed: a child hidden explicitly by an earlier hide step stays hidden
          // when only its window is shown.
          s.window->show();
          s.widget->show();
          break;
        case hide:
          s.widget->hide();
          break;
        case closeWindow:
          // Hides the window and leaves the child's own flag alone, so the child disappears only
          // because its parent did.
          s.window->hide();
          break;
        case minimise:
          s.window->showMinimized();
          break;
        case restore:
          s.window->showNormal();
          break;
        case setValue:
          s.registration->setValue(step.value);
          break;
        case repaint:
          s.widget->update();
          s.widget->repaint();
          break;
        case destroy:
          // Deleting a child also takes it off the window's list, so the window does not delete it
          // again. Afterwards s.widget and s.registration dangle, so a case may not use that
          // screen in a later step.
          delete s.widget;
          break;
      }
      QApplication::processEvents();
    }
    std::vector<std::string> scopes;
    for (const CommandPalette::Scope& scope : palette.scopes()) {
      std::string line = scope.id + ':';
      for (const PaletteCommand& command : scope.commands) {
        line += ' ' + command.id;
        // The scope belongs to the registration that built its commands.
        EXPECT_EQ(scope.owner, screens.at(command.id.front()).owner) << c.name;
      }
      scopes.push_back(line);
    }
    EXPECT_EQ(scopes, c.scopes) << c.name;
    std::string builds;
    // The map iterates by key, which gives the fixed order a, b, o, as in "a2 b0 o1".
    for (const auto& [name, s] : screens) builds += (builds.empty() ? "" : " ") + std::string(1, name) + std::to_string(s.builds);
    EXPECT_EQ(builds, c.builds) << c.name;
  }
}

// Scope id and value are equal on purpose, so nothing but the registration itself can tell the
// owners apart.
TEST(PaletteRegistration, EveryRegistrationHasItsOwnOwner) {
  CommandPalette palette;
  QWidget first, second;
  PaletteRegistration<int> a(first, &palette, "font", 0, [] { return std::vector<PaletteCommand>{}; });
  PaletteRegistration<int> b(second, &palette, "font", 0, [] { return std::vector<PaletteCommand>{}; });
  EXPECT_NE(a.owner(), b.owner());
}

TEST(PaletteRegistration, AScreenAlreadyShownRegistersAtOnce) {
  CommandPalette palette;
  QWidget screen;
  // Shown before the registration exists, so no later show event can trigger the registering.
  screen.show();
  PaletteRegistration<std::vector<std::string>> registration(screen, &palette, "editor", {"A", "empty"},
                                                             [] { return std::vector<PaletteCommand>{command("editor.copyglyph")}; });
  ASSERT_EQ(palette.scopes().size(), 1u);
  EXPECT_EQ(palette.scopes()[0].owner, registration.owner());
  // A changed value must replace the scope, not add a second one beside it.
  registration.setValue({"A", "filled"});
  EXPECT_EQ(palette.scopes().size(), 1u);
}

TEST(PaletteRegistration, WithoutAPaletteNothingHappens) {
  int builds = 0;
  auto window = std::make_unique<QWidget>();
  // The null palette is the point: showing, a new value, hiding and destruction all pass without
  // one call to the builder.
  auto* registration = new PaletteRegistration<int>(*window, nullptr, "font", 1, [&] {
    ++builds;
    return std::vector<PaletteCommand>{};
  });
  window->show();
  registration->setValue(2);
  window->hide();
  window->show();
  window.reset();
  EXPECT_EQ(builds, 0);
}

TEST(PaletteRegistration, ARunAfterItsScreenIsGoneDoesNothing) {
  CommandPalette palette;
  int runs = 0;
  auto screen = std::make_unique<QWidget>();
  // Lets the action check that the widget it is handed is the one the guard was made for.
  screen->setObjectName("screen");
  new PaletteRegistration<int>(*screen, &palette, "font", 1, [&] {
    return std::vector<PaletteCommand>{command("font.settings", guardedRun(screen.get(), [&](QWidget& s) {
                                                 EXPECT_EQ(s.objectName(), "screen");
                                                 ++runs;
                                               }))};
  });
  screen->show();
  // The sheet runs a copy of the command, which outlives the scope.
  const std::vector<PaletteCommand> copies = palette.allCommands();
  ASSERT_EQ(copies.size(), 1u);
  copies[0].run();
  EXPECT_EQ(runs, 1);
  // Takes the scope away while the copied command lives on; its second run must leave the count at
  // 1.
  screen.reset();
  EXPECT_TRUE(palette.scopes().empty());
  copies[0].run();
  EXPECT_EQ(runs, 1);
}

}  // namespace
