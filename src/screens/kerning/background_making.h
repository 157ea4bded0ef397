#pragma once
// What a spacing or kerning tab shows that costs time in proportion to a large font: the
// characters of its strips, the counts of its kerning pairs. For a small font it is made at once;
// for a large one, a state that no screen made before is made in the background while the tab
// shows without it, and the tab is told on the main thread when it is ready.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "runtime/lifetime_token.h"

namespace kadrill {

class Scheduler;

class BackgroundMaking {
 public:
  // Without a scheduler everything is made at once. `ready` runs on the main thread after each
  // making, never once this is gone.
  BackgroundMaking(Scheduler* background, std::function<void()> ready);
  // Whether something this large is made in the background.
  bool inBackground(bool large) const { return background_ && large; }
  // Starts `make` in the background unless a making is under way (whose `ready` has the tab ask
  // again, for the state it shows then).
  void start(std::function<void()> make);
  bool making() const { return making_; }

 private:
  Scheduler* background_;
  std::function<void()> ready_;
  bool making_ = false;
  LifetimeToken<BackgroundMaking> lifetime_{*this};
};

// From this many glyphs on, a font's drawn characters not made yet are made in the background.
inline constexpr std::size_t drawnInBackgroundFrom = 10'000;
// The characters the strips offer (CharacterSections::drawnCharacters): those at hand, else made
// now for a smaller font, else nothing while `making` makes them.
std::shared_ptr<const std::vector<std::string>> drawnCharacters(const PixelFontDocument& font, BackgroundMaking& making);
// The same for a strip: no characters (an empty list) while they are made.
std::shared_ptr<const std::vector<std::string>> stripCharacters(const PixelFontDocument& font, BackgroundMaking& making);

}  // namespace kadrill
