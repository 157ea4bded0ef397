/*
 * Keeps a command scope registered while a screen is visible. The constructor's first look and
 * later show and hide events lead to the same comparison with `shown_`, so a repeated event does
 * nothing. A changed value or the destructor acts only while that flag is set.
 */
#include "ui/palette_registration.h"

#include <utility>

namespace kadrill {

PaletteRegistrationBase::PaletteRegistrationBase(QWidget& screen, CommandPalette* palette, std::string scopeId, Builder commands)
    : QObject(&screen), screen_(&screen), palette_(palette), scopeId_(std::move(scopeId)), commands_(std::move(commands)) {
  screen.installEventFilter(this);
  // A screen already visible sends no new Show event, so its state is read once here.
  followVisibility();
}

PaletteRegistrationBase::~PaletteRegistrationBase() {
  if (shown_) unregisterScope();
}

void PaletteRegistrationBase::valueChanged() {
  if (shown_) registerScope();
}

bool PaletteRegistrationBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == screen_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) followVisibility();
  return false;
}

// A spontaneous hide (the window minimised) leaves the widget visible, so it changes nothing here;
// hiding the widget or one of its ancestors does.
void PaletteRegistrationBase::followVisibility() {
  const bool visible = screen_ && screen_->isVisible();
  if (visible == shown_) return;
  shown_ = visible;
  if (visible) {
    registerScope();
  } else {
    unregisterScope();
  }
}

void PaletteRegistrationBase::registerScope() {
  // Checked before the builder runs, so no list is built without a palette.
  if (!palette_) return;
  PaletteCommandList list = commands_();
  palette_->registerScope(scopeId_, owner_, std::move(list.commands), std::move(list.family));
}

void PaletteRegistrationBase::unregisterScope() {
  if (!palette_) return;
  palette_->unregister(scopeId_, owner_);
}

}  // namespace kadrill
