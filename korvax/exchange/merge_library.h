#pragma once
// The two outside data libraries the engine binds at run time, each loaded
// on first use by absolute path from the engine's own folder and bound by
// entry name: TODBCMergeLib (libodbc_merge.so) and TMySQLHelperLib
// (libmysqlhelper.so, which brings MariaDB's client library with it). While
// a file is missing every use tries again; a missing entry stays null and
// fails only the calls that need it. Both are let go by
// UnloadOutsideLibraries once every database is closed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "korvax/exchange/merge_entries.h"

namespace korvax {

// The bound library, or null when its file is missing or cannot be loaded.
const TODBCMergeLib* MergeLibrary();
const TMySQLHelperLib* MySqlLibrary();

// Tests load doubles from other paths (empty: the default again); the
// library loaded before is let go.
void SetMergeLibraryPath(const std::string& path);
void SetMySqlLibraryPath(const std::string& path);

// Lets both libraries go; the next use loads them again.
void UnloadOutsideLibraries();
// The same, with what the engine keeps about them (paths, the name told):
// the engine's unload, after every database is closed.
void ForgetOutsideLibraries();
// Whether a library is loaded now (tests).
bool OutsideLibraryLoaded(bool mySql);

// A fresh empty file (0600) in the engine's private working folder for an
// exchange file (engine path); empty when none can be made.
std::string NewExchangeFile(const char* prefix);
// Such a file of the engine's own, wiped on every path out (also when an
// exception passes); an empty path when none could be made.
class OwnExchangeFile {
public:
    explicit OwnExchangeFile(const char* prefix);
    ~OwnExchangeFile();
    OwnExchangeFile(const OwnExchangeFile&) = delete;
    OwnExchangeFile& operator=(const OwnExchangeFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
// Writes the bytes into that file; false when any write fails.
bool WriteExchangeFile(const std::string& path, std::string_view bytes);
// Takes the pieces of a file in order; false when a piece cannot be written.
using ExchangeSink = std::function<bool(std::string_view)>;
// The same, the bytes handed over piece by piece by `produce`, so that a
// large file never lies in memory whole; false when `produce` fails or any
// write does.
bool WriteExchangeFile(const std::string& path, const std::function<bool(const ExchangeSink&)>& produce);

} // namespace korvax
