/*
 * Builds the text of the base exception from the type name, the bare unit name and the line.
 */
#include "korvax/base/exceptions.h"

#include <cstring>

namespace korvax {

namespace {

std::string unitOf(const char* sourceFile)
{
    std::string unit = sourceFile ? sourceFile : "";
    const std::size_t slash = unit.find_last_of("/\\");
    if (slash != std::string::npos)
        unit.erase(0, slash + 1);
    // Cuts at the first point, not the last: "src/mem_file.test.cpp" gives "mem_file".
    const std::size_t dot = unit.find('.');
    if (dot != std::string::npos)
        unit.erase(dot);
    return unit;
}

} // namespace

TBaseException::TBaseException(const char* typeName, const char* sourceFile, int line)
    : unit_(unitOf(sourceFile)), line_(line)
{
    text_ = std::string(typeName) + " in " + unit_ + " line " + std::to_string(line_);
}

} // namespace korvax
