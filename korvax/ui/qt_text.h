#pragma once
// The one crossing between the engine's 1252 texts and Qt's strings. Every
// widget of the engine gets and gives its text through these two.

#include "platform/text.h"

#include <QString>
#include <string>
#include <string_view>

namespace korvax {

inline QString ToQString(std::string_view text)
{
    return QString::fromStdString(zlv::utf8FromCp1252(text));
}

inline std::string FromQString(const QString& text)
{
    return zlv::cp1252FromUtf8(text.toStdString());
}

} // namespace korvax
