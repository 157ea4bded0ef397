#pragma once
// The inspector: the 264-pixel column at the right of the glyph editor. It reads the editor
// session into a GlyphInspectorModel and shows it in sections (the active tool, the glyph in
// context, glyph actions, transforms, reference, paths and cuts, spacing or monospace). Every
// action goes to the session's perform; only the spacing, monospace and stroke-width controls
// and the even-grid button write the font through the session's binding.
//
// The panel follows the session through refresh(): a new model equal to the last changes
// nothing; one that shows other rows rebuilds the sections; any other difference updates the
// controls in place, with their signals blocked, so a value set from the model never writes
// back. The store's fonts and clipboards, the tool selection and the settings it reads
// call refresh (or update their toggles) by themselves; the host calls refresh after the
// canvas changed the session.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/inspector/glyph_inspector_model.h"
#include "ui/at_rest.h"
#include "ui/edit_menu.h"

class QAction;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kadrill {

class GlyphEditorSession;
class InspectorTile;

// The Edit menu's Copy and Paste are the "Glyph" section's Copy and Paste, enabled as they are.
class GlyphInspectorView : public QWidget, public EditCommandSource {
  Q_OBJECT

 public:
  static constexpr int columnWidth = 264;

  // The session, its store, tool selection and settings must outlive the view.
  explicit GlyphInspectorView(GlyphEditorSession& session, QWidget* parent = nullptr);
  ~GlyphInspectorView() override;
  // Draws ahead, at rest, the symbols of the tiles every panel shows (the glyph's and the
  // transforms') and the characters of its texts in its fonts, for a screen of the pixel ratio.
  static StepsAhead prepareAhead(double pixelRatio);

  // Reads the session again and shows what changed.
  void refresh();

  const GlyphInspectorModel& model() const { return model_; }
  // How often the sections were built, and how often their controls were updated in place.
  int rebuildCount() const { return rebuildCount_; }
  int updateCount() const { return updateCount_; }
  QAction* editAction(EditCommand command) const override;

 signals:
  // After every action or write the panel made: the host redraws the canvas and looks at the
  // session's sheet and importer flags.
  void sessionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Layout;
  static Layout layoutOf(const GlyphInspectorModel& model);

  void rebuild();
  void updateControls();
  void perform(GlyphInspectorAction action);
  // Runs a command of the editor's table, as the palette and the menus run it, if it is enabled.
  void runCommand(const CommandRow& command);
  void runCommand(EditorOperation operation);
  // A button that shows the editor command's title, runs it and is enabled while the command is.
  QPushButton* commandButton(const QString& name, EditorOperation operation, QWidget* parent);
  // A tile's tooltip, accessible name and enabled state: a command's, as the session stands now.
  void showTile(InspectorTile* button, const GlyphInspectorModel::Tile& tile) const;
  // Binds the tile's key and runs its command or action when it is pressed.
  void wireTile(InspectorTile* button, const GlyphInspectorModel::Tile& tile);
  void writeFont(const PixelFontDocument& font);
  void afterChange();
  void syncSettings();

  // Section builders; each adds its updaters.
  QWidget* buildToolSection();
  QWidget* buildContextSection();
  QWidget* buildGlyphSection();
  QWidget* buildTransformSection();
  QWidget* buildReferenceSection();
  QWidget* buildPathsSection();
  QWidget* buildSpacingSection();
  QWidget* buildMonospaceSection();

  GlyphEditorSession& session_;
  GlyphInspectorModel model_;
  bool hasModel_ = false;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> content_;
  int contentWidth_ = 0;  // the viewport's width, which the content has
  std::vector<std::function<void(const GlyphInspectorModel&)>> updaters_;
  std::vector<std::function<void()>> settingUpdaters_;
  int rebuildCount_ = 0;
  int updateCount_ = 0;
  bool refreshing_ = false;
  QAction* copyGlyph_ = nullptr;
  QAction* pasteGlyph_ = nullptr;
};

}  // namespace kadrill
