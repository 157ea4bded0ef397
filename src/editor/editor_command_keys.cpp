/*
 * Parses a command's key strings in their given order as portable text, independent of the user's
 * locale.
 */
#include "editor/editor_command_keys.h"

#include <QString>

namespace kadrill {

QList<QKeySequence> keySequences(const EditorCommand& command) {
  QList<QKeySequence> sequences;
  for (const std::string& keys : command.keys) sequences.push_back(QKeySequence(QString::fromStdString(keys), QKeySequence::PortableText));
  return sequences;
}

}  // namespace kadrill
