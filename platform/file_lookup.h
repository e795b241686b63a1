#pragma once
// File names compare without regard to case, as on the system the data was
// made on: when an exact name is missing, a case-insensitive match in the same
// folder is used. Stored paths may use "\" or "/"; in memory we use "/".

#include <string>

namespace zlv {

// "\" becomes "/".
std::string toInternalPath(std::string path);

// The existing path for a name: the name itself when it exists, else the
// first entry (in sorted order) of each folder level that equals the wanted
// part without regard to case (1252 rules on the UTF-8 names). When nothing
// matches, the name is given back unchanged.
std::string resolveFileName(const std::string& path);

// File-system names are UTF-8; the engine's texts are 1252.
std::string fileSystemName(const std::string& cp1252Path);
std::string engineName(const std::string& fileSystemPath);

} // namespace zlv
