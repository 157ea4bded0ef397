#pragma once
// Where a text crosses between the core's UTF-8 strings and Qt's QString.

#include <QString>
#include <string_view>

namespace kadrill {

inline QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace kadrill
