/*
 * Makes a font's drawn characters at once or through the scheduler, depending on the glyph count,
 * with one background making at a time.
 */
#include "screens/kerning/background_making.h"

#include "model/character_sections_memo.h"
#include "runtime/scheduler.h"

namespace kadrill {

BackgroundMaking::BackgroundMaking(Scheduler* background, std::function<void()> ready)
    : background_(background), ready_(std::move(ready)) {}

void BackgroundMaking::start(std::function<void()> make) {
  if (!background_ || making_) return;
  making_ = true;
  background_->runInBackground(std::move(make), [this, alive = std::weak_ptr<char>(alive_)] {
    if (alive.expired()) return;
    // Cleared before ready_ runs, so that ready_ can start the next making.
    making_ = false;
    if (ready_) ready_();
  });
}

std::shared_ptr<const std::vector<std::string>> drawnCharacters(const PixelFontDocument& font, BackgroundMaking& making) {
  if (auto made = CharacterSections::drawnAtHand(font)) return made;
  if (!making.inBackground(font.glyphs.size() >= drawnInBackgroundFrom)) return CharacterSections::drawnCharacters(font);
  // The font is copied, so the making doesn't depend on the caller's document staying alive.
  making.start([font] { CharacterSections::drawnCharacters(font); });
  return nullptr;
}

std::shared_ptr<const std::vector<std::string>> stripCharacters(const PixelFontDocument& font, BackgroundMaking& making) {
  // One shared empty list, so a strip comparing lists by pointer, as ChipStrip does, sees no
  // change between calls.
  static const auto none = std::make_shared<const std::vector<std::string>>();
  auto drawn = drawnCharacters(font, making);
  return drawn ? drawn : none;
}

}  // namespace kadrill
