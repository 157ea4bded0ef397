#pragma once
// The file chooser that picks the glyph editor's reference image, and the alert that says why a
// picked file could not be used.

#include <functional>

class QWidget;

namespace kadrill {

class GlyphEditorSession;
class Scheduler;

// Opens the chooser over `parent`; a picked file is decoded in the background and becomes the
// session's reference image, after which `applied` runs.
void chooseReferenceImage(QWidget* parent, Scheduler& scheduler, GlyphEditorSession& session, std::function<void()> applied);

}  // namespace kadrill
