#pragma once
// The inspector's requests to the glyph editor that no command of the editor's table makes: the
// area's flips, the picked-up shape's removal, the underlay's and the reference image's buttons
// and the path draft's. Copy, paste, duplicating an area, the underlay's eye and the transforms
// run their commands (the area's commands perform the requests of the same names).

namespace kadrill {

struct GlyphInspectorAction {
  enum class Kind {
    removeSelection,
    duplicateArea,
    flipAreaHorizontally,
    flipAreaVertically,
    copyArea,
    pasteArea,
    chooseUnderlay,
    removeUnderlay,
    removePaths,
    closePath,
    finishPath,
    discardPath,
    centreReference,
    removeReference,
  };

  Kind kind = Kind::removeSelection;

  constexpr GlyphInspectorAction(Kind kind) : kind(kind) {}  // NOLINT: the cases read as values
  friend bool operator==(const GlyphInspectorAction&, const GlyphInspectorAction&) = default;
};

}  // namespace kadrill
