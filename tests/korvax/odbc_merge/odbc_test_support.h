#pragma once
// A private ODBC set-up for one test program: odbcinst.ini and odbc.ini in a
// temporary folder, named through ODBCSYSINI and ODBCINI, so nothing of the
// system's ODBC files is read or touched.

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/temp_files.h"

namespace korvax::test {

inline std::string FirstExisting(const std::vector<std::string>& candidates)
{
    struct stat info {};
    for (const std::string& path : candidates)
        if (stat(path.c_str(), &info) == 0)
            return path;
    return {};
}

inline std::string SqliteOdbcDriver()
{
    return FirstExisting({"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                          "/usr/lib64/libsqlite3odbc.so"});
}

inline std::string MariaDbOdbcDriver()
{
    return FirstExisting({"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", "/usr/lib/odbc/libmaodbc.so",
                          "/usr/lib64/libmaodbc.so"});
}

// Keeps the merge library, the driver manager's libraries and the driver in the
// process to its end. The engine and the driver manager unload them after
// each test; their caches would then stand as lost blocks in the leak check
// of the sanitizer build, although nothing of ours is lost.
inline void KeepOdbcModulesResident(const std::string& mergeLibrary, const std::string& driver)
{
    // The driver manager loads its installer library itself and lets it go.
    for (const std::string& path : {mergeLibrary, driver, std::string("libodbcinst.so.2")})
        if (!path.empty())
            dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
}

class PrivateOdbcFiles {
public:
    explicit PrivateOdbcFiles(const std::string& folder) : folder_(folder)
    {
        setenv("ODBCSYSINI", folder_.c_str(), 1);
        setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
    }
    ~PrivateOdbcFiles()
    {
        unsetenv("ODBCSYSINI");
        unsetenv("ODBCINI");
    }
    // Writes both files anew with the drivers and data sources given as ini
    // sections ("[Name]\nKey=Value\n...").
    void Write(const std::string& drivers, const std::string& sources) const
    {
        std::ofstream(folder_ + "/odbcinst.ini", std::ios::trunc) << drivers;
        std::ofstream(folder_ + "/odbc.ini", std::ios::trunc) << sources;
    }
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

} // namespace korvax::test
