#pragma once
// The inspector's requests to the glyph editor: a glyph transform, or one of the plain actions.

#include "model/glyph_action.h"

namespace kadrill {

struct GlyphInspectorAction {
  enum class Kind {
    transform,
    copyGlyph,
    pasteGlyph,
    removeSelection,
    duplicateArea,
    flipAreaHorizontally,
    flipAreaVertically,
    copyArea,
    pasteArea,
    chooseUnderlay,
    removeUnderlay,
    toggleUnderlay,
    removePaths,
    closePath,
    finishPath,
    discardPath,
    centreReference,
    removeReference,
  };

  Kind kind = Kind::copyGlyph;
  GlyphAction action = GlyphAction::embolden;  // for transform only

  constexpr GlyphInspectorAction(Kind kind) : kind(kind) {}  // NOLINT: the plain cases read as values
  static constexpr GlyphInspectorAction transformWith(GlyphAction action) {
    GlyphInspectorAction request(Kind::transform);
    request.action = action;
    return request;
  }
  friend bool operator==(const GlyphInspectorAction&, const GlyphInspectorAction&) = default;
};

}  // namespace kadrill
