#pragma once
// A character key as the app prints it in text (findings, captions, titles, lists): a key with a
// control or format character in it reads "U+XXXX", which every font can show, instead of boxes
// or nothing. A glyph's own drawing is not text and keeps the key as it is.

#include <QString>
#include <string_view>

namespace kadrill {

QString keyText(std::string_view key);

}  // namespace kadrill
