// Where Tab goes in the glyph editor, and the input that makes the screen re-read the session.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "editor/screen/editor_tab_stops.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view_parts.h"
#include "ui/tab_order.h"

namespace kadrill {

std::vector<QWidget*> GlyphEditorView::Parts::tabStops() const {
  std::vector<QWidget*> stops;
  for (QAction* action : toolbar->actions()) appendTabStops(toolbar->widgetForAction(action), stops);
  appendTabStops(side->canvas(), stops);
  appendTabStops(side->startOffer(), stops);
  appendTabStops(side->proofPanel(), stops);
  for (QWidget* stop : side->dockRow()->tabStops()) stops.push_back(stop);
  appendTabStops(inspector, stops);
  return stops;
}

bool GlyphEditorView::focusNextPrevChild(bool next) {
  // The stops are taken in the editor's own order rather than the window's focus chain, which
  // follows the order the widgets were made in (the colours and the way back come late).
  QWidget* target = tabStopAfter(this, d_->tabStops(), QApplication::focusWidget(), next);
  if (!target) return QWidget::focusNextPrevChild(next);
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void GlyphEditorView::Parts::enteredByTab(QWidget* old, QWidget* now) {
  const bool forward = focusReason == Qt::TabFocusReason;
  if ((!forward && focusReason != Qt::BacktabFocusReason) || !old || !now || !view.isVisible() || old->window() != view.window() ||
      old == &view || view.isAncestorOf(old) || !view.isAncestorOf(now))
    return;
  // Tab comes in at the editor's first stop (the way back) and Shift+Tab at its last. The stops
  // are put in the chain before the key moves the focus (eventFilter); this catches a control
  // that takes Tab and is none of them.
  const std::vector<QWidget*> stops = tabStops();
  QWidget* entry = tabStopFrom(&view, stops, forward ? 0 : static_cast<std::ptrdiff_t>(stops.size()) - 1, forward);
  if (entry && entry != now) entry->setFocus(focusReason);
}

bool GlyphEditorView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isVisible()) {
    // Tab from outside comes in where the window's chain first (or, by Shift+Tab, last) meets the
    // editor: the stops are put in the chain in the editor's order before the key moves the focus,
    // so that it lands on the way back (or the last stop) at once. Moved there afterwards, a screen
    // reader would hear of two controls, the second of them not the one with the keyboard.
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    const bool tab = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (tab && watched == focus && focus->window() == window() && focus != this && !isAncestorOf(focus))
      placeInTabOrder(this, d_->tabStops());
  }
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      // Before the key looks for its shortcut: the rules are read now rather than at every
      // re-read, each of which would copy the font out of the store again.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && isVisible() && (widget == this || isAncestorOf(widget))) d_->syncKeys();
      break;
    case QEvent::FocusIn:
      // Sent before the application says where the focus went (enteredByTab).
      d_->focusReason = static_cast<QFocusEvent*>(event)->reason();
      break;
    case QEvent::UpdateRequest:
      // The layouts still waiting for their turn settle before the window is drawn. Each layout
      // that settles asks its parent's in a further turn, which comes after the drawing: the
      // editor's first showing was drawn once as built and once more where its sections, the
      // inspector's scroll bar and the docks then went.
      if (watched == window() && isVisible()) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      break;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && (widget == canvas() || canvas()->isAncestorOf(widget)))
        d_->scheduleRefresh();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kadrill
