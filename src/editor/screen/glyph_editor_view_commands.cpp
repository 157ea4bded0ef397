// What the glyph editor's controls and keys run.

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

#include "editor/screen/editor_screen_texts.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view_parts.h"
#include "editor/screen/glyph_list_model.h"
#include "editor/screen/glyph_list_popover.h"
#include "model/character_sections_memo.h"
#include "ui/announcement.h"
#include "ui/command_table.h"
#include "ui/form_kit.h"
#include "ui/qt_text.h"

namespace kadrill {

namespace Text = EditorScreenText;

void GlyphEditorView::Parts::buildShortcuts() {
  const auto action = [this](const QKeySequence& keys, auto run) {
    auto* a = new QAction(&view);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(a, &QAction::triggered, &view, run);
    view.addAction(a);
    return a;
  };
  // Undo, Redo and Select All without keys: the Edit menu owns Ctrl+Z, Ctrl+Shift+Z and Ctrl+A and
  // runs these (editAction).
  // Heard with what the glyph holds then: on screen only a count of pixels changes.
  const auto heardAfter = [this](const QString& what) {
    const GlyphEditorSession::State& state = session->state();
    announce(&view, what + QStringLiteral(": ") + toQString(Text::accessibilitySummary(state.character, document, state.grid)));
  };
  undo = action(QKeySequence(), [this, heardAfter] {
    const bool any = !session->state().history.undoEntries.empty();
    session->undo();
    view.refresh();
    if (any) heardAfter(QStringLiteral("Undone"));
  });
  undo->setText(QStringLiteral("Undo"));
  redo = action(QKeySequence(), [this, heardAfter] {
    const bool any = !session->state().history.redoEntries.empty();
    session->redo();
    view.refresh();
    if (any) heardAfter(QStringLiteral("Redone"));
  });
  redo->setText(QStringLiteral("Redo"));
  selectAll = action(QKeySequence(), [this] {
    session->selectAll();
    view.refresh();
    // The whole grid is selected on the scheduler's next turn; show it then.
    services.scheduler.post([view = QPointer<GlyphEditorView>(&view)] {
      if (view) view->refresh();
    });
  });
  selectAll->setText(QStringLiteral("Select All"));

  // The screen's own keys, made from the command table's rows: each runs its command as the
  // session stands when the key comes.
  for (const EditorOperation operation : allEditorOperations) {
    CommandRow row = editorCommand(*session, operation);
    if (row.keyScope != KeyScope::screen) continue;
    row.run = [this, operation] { runCommand(operation); };
    QAction* key = commandAction(std::move(row), &view, Qt::WidgetWithChildrenShortcut);
    view.addAction(key);
    keys.emplace_back(operation, key);
  }
}

void GlyphEditorView::Parts::runCommand(EditorOperation operation) {
  const CommandRow command = editorCommand(*session, operation);
  if (command.enabled) command.run();
  view.refresh();
}

void GlyphEditorView::Parts::syncKeys() {
  // A key whose command may not run now passes to the control with the focus.
  for (const auto& [operation, key] : keys) key->setEnabled(editorCommand(*session, operation).enabled);
}

void GlyphEditorView::Parts::jumpToCharacter(const std::string& character) {
  session->setShowGlyphList(false);
  const CharacterList& order = session->allCharacters();
  if (character != session->state().character && std::find(order.begin(), order.end(), character) != order.end()) {
    session->commitGrid();
    session->setCharacter(character);
  }
  view.refresh();
}

// ---- the glyph list

void GlyphEditorView::Parts::openGlyphList() {
  if (glyphList) return;
  // The query's index over the font's characters, made on another thread while the list opens
  // and the user reads it: the first key typed then tests only the characters the index finds,
  // instead of indexing tens of thousands first.
  services.scheduler.runInBackground(
      session->lifetime(), [sections = CharacterSections::of(session->font())] { GlyphListModel::prepareQueries(*sections); },
      [](const BackgroundResult<void>&) {});
  auto* list = new GlyphListPopover(
      session->font(), session->state().character, [this](const std::string& c) { jumpToCharacter(c); }, &view);
  glyphList = list;
  QObject::connect(list, &GlyphListPopover::closed, &view, [this, list] {
    if (glyphList == list) glyphList = nullptr;
    list->deleteLater();
    if (session->state().showGlyphList) {
      session->setShowGlyphList(false);
      view.refresh();
    }
  });
  QWidget* position = toolbar->positionButton();
  list->popUp(QRect(position->mapToGlobal(QPoint(0, 0)), position->size()));
}

void GlyphEditorView::Parts::closeGlyphList() {
  if (!glyphList) return;
  GlyphListPopover* list = glyphList;
  glyphList = nullptr;
  list->close();
}

namespace {
// Controls of the editor that move their own value or cursor with Left and Right.
bool takesArrowKeys(const QWidget* focus, const QWidget* editor) {
  for (const QWidget* widget = focus; widget && widget != editor; widget = widget->parentWidget()) {
    if (qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const FormStepper*>(widget) ||
        qobject_cast<const FormStepButtons*>(widget))
      return true;
    if (widget->isWindow()) break;
  }
  return false;
}
}  // namespace

bool GlyphEditorView::event(QEvent* event) {
  // The bare arrows step through the glyphs only when the focused control has no use for them:
  // a slider, spin box, stepper, list or text field keeps them.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
    if (arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && takesArrowKeys(QApplication::focusWidget(), this)) {
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace kadrill
