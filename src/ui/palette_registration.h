#pragma once
// Ties a scope of palette commands to a screen widget's visibility. The screen owns one
// PaletteRegistration: it registers the scope when the widget is shown, registers again when
// `setValue` gets a value unequal to the last one while shown, and unregisters when the widget is
// hidden or the registration is destroyed with its screen. Minimising the window changes nothing:
// the widget stays visible. Each registration carries its own random owner, so a screen that took
// over a scope id from another is not removed by the other's late unregister. Without a palette
// it does nothing.
//
// The builder is called only when the scope is registered; the palette keeps the list it returned
// until the next registration. A screen therefore passes as value whatever its command list
// depends on (titles, which commands exist), and the commands' run actions reach the screen
// through `guardedRun`.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <concepts>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uuid.h"
#include "ui/command_palette.h"
#include "ui/palette_command.h"

namespace kadrill {

// The part of a registration that does not depend on the value's type.
class PaletteRegistrationBase : public QObject {
 public:
  // The scope's commands, with a family of alike commands if the screen likes (a plain list converts).
  using Builder = std::function<PaletteCommandList()>;

  ~PaletteRegistrationBase() override;

  const Uuid& owner() const { return owner_; }
  const std::string& scopeId() const { return scopeId_; }

 protected:
  // A child of `screen`, so the screen owns it unless the screen keeps it as a member.
  PaletteRegistrationBase(QWidget& screen, CommandPalette* palette, std::string scopeId, Builder commands);

  // Registers again when the screen is shown; nothing while it is not.
  void valueChanged();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followVisibility();
  void registerScope();
  void unregisterScope();

  QPointer<QWidget> screen_;
  QPointer<CommandPalette> palette_;
  std::string scopeId_;
  Builder commands_;
  Uuid owner_ = Uuid::random();
  bool shown_ = false;  // whether the screen was visible when last looked at
};

template <std::equality_comparable Value>
class PaletteRegistration final : public PaletteRegistrationBase {
 public:
  // Registers at once when the screen is already visible.
  PaletteRegistration(QWidget& screen, CommandPalette* palette, std::string scopeId, Value value, Builder commands)
      : PaletteRegistrationBase(screen, palette, std::move(scopeId), std::move(commands)), value_(std::move(value)) {}

  const Value& value() const { return value_; }

  // An equal value changes nothing, so repainting a screen never rebuilds its commands.
  void setValue(Value value) {
    if (value == value_) return;
    value_ = std::move(value);
    valueChanged();
  }

 private:
  Value value_;
};

// A run action that reaches `screen` only while it exists: run after the screen is gone (a copy
// of the command can outlive its scope), it does nothing.
template <class Screen, class Action>
std::function<void()> guardedRun(Screen* screen, Action action) {
  return [screen = QPointer<Screen>(screen), action = std::move(action)]() mutable {
    if (screen) action(*screen);
  };
}

}  // namespace kadrill
