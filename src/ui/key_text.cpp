#include "ui/key_text.h"

#include "platform/unicode.h"

namespace kadrill {

QString keyText(std::string_view key) { return QString::fromStdString(Unicode::visibleKey(key)); }

}  // namespace kadrill
