#include "screens/kerning/background_making.h"

#include "model/character_sections_memo.h"
#include "runtime/scheduler.h"

namespace kadrill {

BackgroundMaking::BackgroundMaking(Scheduler* background, std::function<void()> ready)
    : background_(background), ready_(std::move(ready)) {}

void BackgroundMaking::start(std::function<void()> make) {
  if (!background_ || making_) return;
  making_ = true;
  // A making that failed is not announced, so the tab does not ask again at once; it shows without
  // what was to be made, and a later showing starts the making again.
  background_->runInBackground(lifetime_, std::move(make), [this](BackgroundResult<void> made) {
    making_ = false;
    if (made && ready_) ready_();
  });
}

std::shared_ptr<const std::vector<std::string>> drawnCharacters(const PixelFontDocument& font, BackgroundMaking& making) {
  if (auto made = CharacterSections::drawnAtHand(font)) return made;
  if (!making.inBackground(font.glyphs.size() >= drawnInBackgroundFrom)) return CharacterSections::drawnCharacters(font);
  making.start([font] { CharacterSections::drawnCharacters(font); });
  return nullptr;
}

std::shared_ptr<const std::vector<std::string>> stripCharacters(const PixelFontDocument& font, BackgroundMaking& making) {
  static const auto none = std::make_shared<const std::vector<std::string>>();
  auto drawn = drawnCharacters(font, making);
  return drawn ? drawn : none;
}

}  // namespace kadrill
