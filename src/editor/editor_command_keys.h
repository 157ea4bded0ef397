#pragma once
// A command's keys as the key sequences that bind them.

#include <QKeySequence>
#include <QList>

#include "editor/editor_commands.h"

namespace kadrill {

QList<QKeySequence> keySequences(const EditorCommand& command);

}  // namespace kadrill
