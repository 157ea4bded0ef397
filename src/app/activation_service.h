#pragma once
// What the application needs of the test-font activation: clearing what an earlier run left,
// following the library's fonts, and taking every registered font back out at quit. The default
// does nothing, for a build or a test without activation.

#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

class FontActivation;

class ActivationService {
 public:
  virtual ~ActivationService() = default;
  // Unregisters and deletes every test font an earlier run left behind.
  virtual void purgeLeftovers() {}
  // Unregisters and deletes every test font this run registered.
  virtual void deactivateAll() {}
  // The library's fonts changed (added, removed, moved or edited): the whole current list.
  virtual void fontsChanged(const std::vector<PixelFontDocument>& /*fonts*/) {}
  // The service itself, for the screens that show and switch test fonts; none without activation.
  virtual FontActivation* fontActivation() { return nullptr; }
};

}  // namespace kadrill
