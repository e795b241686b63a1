#pragma once
// The controls' small edge helpers: engine texts (Windows-1252) to Qt and
// back, and the engine's text results read safely.

#include "platform/text.h"

#include <QString>

#include <string>
#include <string_view>

namespace zelvaro::controls {

inline QString FromEngine(std::string_view text) { return QString::fromStdString(zlv::utf8FromCp1252(text)); }
inline QString FromEngine(const char* text) { return text ? FromEngine(std::string_view(text)) : QString(); }
inline std::string ToEngine(const QString& text) { return zlv::cp1252FromUtf8(text.toStdString()); }

} // namespace zelvaro::controls
