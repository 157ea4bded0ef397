#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/editor_test_support.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/inspector/inspector_widgets.h"
#include "platform/date.h"
#include "ui/edit_menu.h"
#include "ui/qt_text.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// One command of the editor's table, reached three ways: the palette's entry, the inspector's
// control and the Edit menu's item. Each shows the command's title and shortcut, is enabled by its
// rule, and runs its operation, whichever way it is reached.

// The states the commands' rules look at.
struct SessionState {
  const char* name;
  EditorTool tool;
  std::function<void(EditorWorld&, GlyphEditorSession&)> prepare;
};

std::vector<SessionState> sessionStates() {
  return {
      {"a plain glyph, nothing copied", EditorTool::toggle,
       [](EditorWorld& world, GlyphEditorSession&) {
         world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"", "", "", ".####..."}), "a"); });
       }},
      {"shapes, cuts, an uneven grid, a glyph copied, an underlay shown", EditorTool::raster,
       [](EditorWorld& world, GlyphEditorSession& session) {
         world.changeOutside([](PixelFontDocument& font) {
           PixelGrid grid = gridFromRows(8, 10, {"", "", "", ".####..."});
           grid.setStyle(1, 3, 3);
           grid.cuts[PixelGrid::cellKey(2, 3)] = PixelCuts::left.rawValue;
           font.setGlyph(grid, "a");
           font.setGlyph(gridFromRows(8, 10, {"", "", "", "", "####"}), "o");
           font.setRowWeight(2, 1);
         });
         world.clipboards.setGlyphClipboard(gridFromRows(8, 10, {"#"}));
         session.setUnderlay("o");
       }},
      {"an area copied under the Select tool, the underlay hidden", EditorTool::select,
       [](EditorWorld& world, GlyphEditorSession& session) {
         world.changeOutside([](PixelFontDocument& font) {
           font.setGlyph(gridFromRows(8, 10, {"", "", "", ".####..."}), "a");
           font.setGlyph(gridFromRows(8, 10, {"", "", "", "", "####"}), "o");
         });
         world.clipboards.setAreaClipboard(EditorClipboards::AreaClip{gridFromRows(2, 1, {"##"}), 0, 0});
         session.setUnderlay("o");
         session.toggleUnderlay();
       }},
  };
}

// The inspector's control of a command, by its object name; `menu` for the two the Edit menu runs.
struct Route {
  const char* control;
  EditorOperation operation;
  std::optional<GlyphAction> transform;  // the transform's command instead of the operation's
  std::optional<EditCommand> menu;
};

std::vector<Route> routes() {
  std::vector<Route> all = {
      {"glyph.copy", EditorOperation::copyGlyph, std::nullopt, EditCommand::copy},
      {"glyph.paste", EditorOperation::pasteGlyph, std::nullopt, EditCommand::paste},
      {"glyph.clear", EditorOperation::transform, GlyphAction::clear, std::nullopt},
      {"reference.eye", EditorOperation::toggleUnderlay, std::nullopt, std::nullopt},
      {"paths.resetShapes", EditorOperation::resetShapes, std::nullopt, std::nullopt},
      {"paths.releaseCuts", EditorOperation::releaseCuts, std::nullopt, std::nullopt},
      {"paths.evenGrid", EditorOperation::evenGrid, std::nullopt, std::nullopt},
      {"tool.resetToEven", EditorOperation::resetGridWeights, std::nullopt, std::nullopt},
  };
  for (const auto& slot : GlyphInspectorModel::transformLayout)
    if (slot) all.push_back({nullptr, EditorOperation::transform, *slot, std::nullopt});
  return all;
}

std::string controlName(const Route& route) {
  return route.control ? route.control : "transform." + std::string(glyphActionName(*route.transform));
}

CommandRow commandOf(GlyphEditorSession& session, const Route& route) {
  return route.transform ? editorTransformCommand(session, *route.transform) : editorCommand(session, route.operation);
}

// An inspector of one glyph in a window of its own, with the window's Edit menu.
struct RoutedEditor {
  RoutedEditor(EditorWorld& world, const SessionState& state) : session(world.open("a")), view(*session), edit(view) {
    world.tools.setTool(state.tool);
    state.prepare(world, *session);
    view.resize(GlyphInspectorView::columnWidth, 1600);
    view.show();
    view.refresh();
  }
  std::unique_ptr<GlyphEditorSession> session;
  GlyphInspectorView view;
  EditMenu edit;
};

// What a run changed, to compare the routes by.
struct Outcome {
  PixelFontDocument font;
  std::optional<PixelGrid> glyphClipboard;
  bool areaClipboard;
  bool underlayHidden;
  std::size_t undoEntries;
  bool operator==(const Outcome&) const = default;
};
Outcome outcomeOf(EditorWorld& world, const GlyphEditorSession& session) {
  // Each run has a world of its own: its font's id and dates are its own.
  PixelFontDocument font = world.font();
  font.id = Uuid();
  font.createdAt = font.modifiedAt = Date();
  return {std::move(font), world.clipboards.glyphClipboard(), world.clipboards.areaClipboard().has_value(), session.state().underlayHidden,
          session.state().history.undoEntries.size()};
}

TEST(EditorCommandRoutes, PaletteInspectorAndMenuShowOneTitleShortcutAndEnabledRule) {
  for (const SessionState& state : sessionStates()) {
    for (const Route& route : routes()) {
      const std::string name = controlName(route);
      SCOPED_TRACE(std::string(state.name) + " / " + name);
      EditorWorld world;
      RoutedEditor editor(world, state);
      const CommandRow command = commandOf(*editor.session, route);

      // The palette lists the command by its title and shortcut (the resets always, though a
      // button greys out while there is nothing to reset).
      const std::vector<PaletteCommand> palette = editor.session->paletteCommands();
      const auto entry =
          std::find_if(palette.begin(), palette.end(), [&](const PaletteCommand& listed) { return listed.id == command.id; });
      ASSERT_EQ(entry != palette.end(), command.listed);
      if (entry != palette.end()) {
        EXPECT_EQ(entry->title, command.title);
        EXPECT_EQ(entry->shortcut, shownKeys(command));
      }

      // The inspector's control: shown while the command applies, titled and enabled by it.
      auto* control = editor.view.findChild<QWidget*>(QString::fromStdString(name));
      if (route.operation == EditorOperation::toggleUnderlay) ASSERT_EQ(control != nullptr, command.listed);
      if (route.operation == EditorOperation::resetGridWeights) ASSERT_EQ(control != nullptr, state.tool == EditorTool::raster);
      if (control == nullptr) continue;
      EXPECT_EQ(control->isEnabled(), command.enabled);
      const QString title = toQString(command.title);
      const std::optional<std::string> keys = shownKeys(command);
      const QString titleAndKeys = keys ? title + QStringLiteral(" \u00B7 ") + toQString(*keys) : title;
      if (auto* button = qobject_cast<QPushButton*>(control)) {
        EXPECT_EQ(button->text(), title);
      } else if (route.transform && route.transform != GlyphAction::clear) {
        // A transform tile is titled by the transform, its command by "Transform: " and that title.
        EXPECT_EQ(QStringLiteral("Transform: ") + control->toolTip(), title);
      } else if (!route.transform) {
        EXPECT_EQ(control->toolTip(), titleAndKeys);
      }

      // The Edit menu's item runs the same command, enabled by its rule, bound to its keys.
      if (route.menu) {
        editor.edit.refresh();
        QAction* item = editor.edit.item(*route.menu);
        EXPECT_EQ(item->isEnabled(), command.enabled);
        ASSERT_EQ(command.keyScope, KeyScope::editMenu);
        ASSERT_FALSE(command.keys.empty());
        for (const std::string& keys : command.keys) EXPECT_TRUE(item->shortcuts().contains(QKeySequence(toQString(keys))));
        EXPECT_EQ(editor.view.editAction(*route.menu)->text(), title);
      }
    }
  }
}

TEST(EditorCommandRoutes, EveryRouteRunsTheSameOperation) {
  for (const SessionState& state : sessionStates()) {
    for (const Route& route : routes()) {
      const std::string name = controlName(route);
      SCOPED_TRACE(std::string(state.name) + " / " + name);
      // The command run as the table gives it: by a control while it is enabled, by the palette
      // whenever the palette lists it.
      const auto runDirectly = [&](bool always) {
        EditorWorld world;
        RoutedEditor editor(world, state);
        const CommandRow command = commandOf(*editor.session, route);
        if (always || command.enabled) command.run();
        return outcomeOf(world, *editor.session);
      };
      const Outcome expected = runDirectly(false);

      // The palette's entry.
      EditorWorld first;
      const CommandRow command = commandOf(*RoutedEditor(first, state).session, route);
      if (command.listed && !command.id.empty()) {
        EditorWorld world;
        RoutedEditor editor(world, state);
        for (const PaletteCommand& entry : editor.session->paletteCommands())
          if (entry.id == command.id) entry.run();
        EXPECT_EQ(outcomeOf(world, *editor.session), runDirectly(true)) << "palette";
      }
      // A click on the inspector's control.
      {
        EditorWorld world;
        RoutedEditor editor(world, state);
        auto* control = editor.view.findChild<QWidget*>(QString::fromStdString(name));
        if (control != nullptr) {
          QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
          EXPECT_EQ(outcomeOf(world, *editor.session), expected) << "inspector";
        }
      }
      // The Edit menu's item.
      if (route.menu) {
        EditorWorld world;
        RoutedEditor editor(world, state);
        editor.edit.refresh();
        editor.edit.item(*route.menu)->trigger();
        EXPECT_EQ(outcomeOf(world, *editor.session), expected) << "menu";
      }
    }
  }
}

}  // namespace
}  // namespace kadrill
