// The editor's commands as the command palette lists them: the rows of the command table that the
// palette offers now, each running its operation of this session while the session lives.

#include "editor/editor_clipboards.h"
#include "editor/editor_commands.h"
#include "editor/glyph_editor_session.h"

namespace kadrill {

std::vector<std::string> GlyphEditorSession::paletteKey() const {
  return {state_.character, clipboards_.glyphClipboard() ? "filled" : "empty"};
}

std::vector<PaletteCommand> GlyphEditorSession::paletteCommands() {
  const std::string group = "Editor " + state_.character;
  // A command run after the session is gone does nothing.
  const QPointer<GlyphEditorSession> guard(this);
  std::vector<PaletteCommand> commands;
  for (CommandRow& command : editorCommands(*this)) {
    if (!command.listed || command.id.empty()) continue;
    commands.push_back(PaletteCommand{std::move(command.id), std::move(command.title), group, std::move(command.symbol), shownKeys(command),
                                      std::move(command.keywords), [guard, run = std::move(command.run)] {
                                        if (guard) run();
                                      }});
  }
  return commands;
}

}  // namespace kadrill
