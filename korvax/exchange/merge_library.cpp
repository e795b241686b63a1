/*
 * Loads two shared libraries on first use, keeps their entry points in call tables, and makes,
 * fills and wipes exchange files in the working folder. A library getter returns its table at once
 * while a handle is set; otherwise it loads the file and binds the entries by name first. The
 * holders and the last told name are heap objects behind plain pointers, so no static destructor
 * closes a library at exit. An exchange file must exist before WriteExchangeFile can fill it,
 * which is why NewExchangeFile comes first.
 */
#include "korvax/exchange/merge_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/core/frame.h"
#include "korvax/core/module.h"
#include "platform/file_lookup.h"

namespace korvax {

namespace {

// The folder of the module this code is linked into (libkorvax.so, or a
// test program).
std::string OwnFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    std::string file = info.dli_fname;
    // The main program may be named as it was started: relative.
    if (file.empty() || file[0] != '/') {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        // readlink writes no terminator, so the length it returns sets the string; a failed call
        // leaves it empty.
        file.assign(self, n > 0 ? static_cast<size_t>(n) : 0);
    }
    // The slash stays, so "/opt/x/libkorvax.so" gives "/opt/x/" and a file name can follow
    // directly. Without a slash, npos + 1 wraps to 0 and the folder is empty.
    return file.substr(0, file.rfind('/') + 1);
}

template <typename Entries>
struct LoadedLibrary {
    void* handle = nullptr;
    Entries entries;
    std::string path;   // empty: the default name beside the engine

    void Release()
    {
        if (handle)
            dlclose(handle);
        handle = nullptr;
        // The entries point into the library just let go, so they are cleared along with the
        // handle. The path stays, and a later load looks in the same place.
        entries = Entries();
    }
    // Loads the file when it exists; false while it is missing or broken.
    bool Load(const char* defaultName)
    {
        if (handle)
            return true;
        const std::string file = path.empty() ? OwnFolder() + defaultName : path;
        // dlopen would search the loader's directories for a name without a slash, so only an
        // absolute path goes on. An empty OwnFolder leaves the bare default name, which stops here
        // as well.
        if (file.empty() || file[0] != '/' || access(file.c_str(), R_OK) != 0)
            return false;
        // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load
        // instead of a later call.
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr;
    }
    template <typename Entry>
    void Bind(Entry& entry, const char* name)
    {
        // dlsym gives null for a name the library does not export; callers have to test an entry
        // before they call it.
        entry = reinterpret_cast<Entry>(dlsym(handle, name));
    }
};

// Made on first use and freed only by ForgetOutsideLibraries: a database
// closed at the engine's unload may still call through them.
LoadedLibrary<TODBCMergeLib>* g_merge = nullptr;
LoadedLibrary<TMySQLHelperLib>* g_mySql = nullptr;
// The application name the library was told last.
std::string* g_toldName = nullptr;

LoadedLibrary<TODBCMergeLib>& Merge()
{
    if (!g_merge)
        g_merge = new LoadedLibrary<TODBCMergeLib>();
    return *g_merge;
}
LoadedLibrary<TMySQLHelperLib>& MySql()
{
    if (!g_mySql)
        g_mySql = new LoadedLibrary<TMySQLHelperLib>();
    return *g_mySql;
}
std::string& ToldName()
{
    if (!g_toldName)
        g_toldName = new std::string();
    return *g_toldName;
}

// The library hears the host's application name whenever it changed.
const TODBCMergeLib* TellName(const TODBCMergeLib& e)
{
    const std::string& title = Settings().applicationTitle;
    // An empty title equals a cleared ToldName and is therefore not sent.
    if (e.ODBC_SETAPPNAME && title != ToldName()) {
        ToldName() = title;
        e.ODBC_SETAPPNAME(title.c_str());
    }
    return &e;
}

} // namespace

const TODBCMergeLib* MergeLibrary()
{
    auto& library = Merge();
    if (library.handle)
        return TellName(library.entries);
    if (!library.Load("libodbc_merge.so"))
        return nullptr;
    TODBCMergeLib& e = library.entries;
// The member's own name becomes the string to look up, so member and exported symbol must be
// spelled alike.
#define KORVAX_BIND(name) library.Bind(e.name, #name)
    KORVAX_BIND(ODBC_IMPORT_DQV);
    KORVAX_BIND(ODBC_EXPORT_DQV);
    KORVAX_BIND(ODBC_CLOSE_DBHANDLE);
    KORVAX_BIND(ODBC_EXEC_ADDNEW);
    KORVAX_BIND(ODBC_EXEC_UPDATE);
    KORVAX_BIND(ODBC_EXEC_DEL);
    KORVAX_BIND(ODBC_EXEC_GETVALUE);
    KORVAX_BIND(ODBC_EXEC_ADDFIELD);
    KORVAX_BIND(ODBC_EXEC_DELETEFIELD);
    KORVAX_BIND(ODBC_EXEC_CHANGEFIELD);
    KORVAX_BIND(ODBC_SETAPPNAME);
    KORVAX_BIND(ODBC_IMPORT_DQV_BATCH);
    KORVAX_BIND(ODBC_IMPORT_TEXTFILE);
#undef KORVAX_BIND
    // A freshly loaded library has heard nothing yet; without this, a title told to the one before
    // it would count as known and not be sent.
    ToldName().clear();
    return TellName(e);
}

// The pointer leads into the holder: after an unload its entries are null, and after
// ForgetOutsideLibraries it dangles, so it must not be kept across either.
const TMySQLHelperLib* MySqlLibrary()
{
    auto& library = MySql();
    if (library.handle)
        return &library.entries;
    // The helper brings MariaDB's client library through the loader; when
    // that is missing the helper does not load and counts as missing.
    if (!library.Load("libmysqlhelper.so"))
        return nullptr;
    TMySQLHelperLib& e = library.entries;
#define KORVAX_BIND(name) library.Bind(e.name, #name)
    KORVAX_BIND(MySQLNewRec);
    KORVAX_BIND(MySQLUpdateRec);
    KORVAX_BIND(MySQLDelRec);
    KORVAX_BIND(MySQLDeleteCon);
    KORVAX_BIND(MySQLExecuteSQL);
    KORVAX_BIND(CheckMySQLAvail);
    KORVAX_BIND(MySQLShutDownServer);
    KORVAX_BIND(MySQLStartServer);
    KORVAX_BIND(MySQLGetDataDir);
    KORVAX_BIND(MySQLListTable);
    KORVAX_BIND(MySQLSelectInfo);
    KORVAX_BIND(MySQLGetFieldValue);
    KORVAX_BIND(MySQLDeleteFieldValue);
#undef KORVAX_BIND
    return &e;
}

void SetMergeLibraryPath(const std::string& path)
{
    // Release comes first because Load returns at once while a handle is set and would stay with
    // the old file.
    Merge().Release();
    Merge().path = path;
}

void SetMySqlLibraryPath(const std::string& path)
{
    MySql().Release();
    MySql().path = path;
}

void UnloadOutsideLibraries()
{
    // The plain pointers are tested instead of calling Merge() and MySql(), which would create
    // holders just to empty them.
    if (g_merge)
        g_merge->Release();
    if (g_mySql)
        g_mySql->Release();
}

void ForgetOutsideLibraries()
{
    UnloadOutsideLibraries();
    delete g_merge;
    g_merge = nullptr;
    delete g_mySql;
    g_mySql = nullptr;
    delete g_toldName;
    g_toldName = nullptr;
}

bool OutsideLibraryLoaded(bool mySql) { return (mySql ? MySql().handle : Merge().handle) != nullptr; }

bool WriteExchangeFile(const std::string& path, std::string_view bytes)
{
    return WriteExchangeFile(path, [&](const ExchangeSink& sink) { return sink(bytes); });
}

bool WriteExchangeFile(const std::string& path, const std::function<bool(const ExchangeSink&)>& produce)
{
    // The file NewExchangeFile made keeps its 0600; no other name is used.
    const int fd = open(NativePath(path).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool written = true;
    const ExchangeSink sink = [&](std::string_view bytes) {
        size_t done = 0;
        // write may take fewer bytes than offered: if 4 of 10 are taken, the next call offers the
        // remaining 6. After a failure `written` stays false, so later pieces are refused without
        // another write.
        while (written && done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                written = false;
            else
                done += static_cast<size_t>(n);
        }
        return written;
    };
    bool produced = false;
    try {
        produced = produce(sink);
    } catch (...) {
        close(fd);
        throw;
    }
    // close stands first so that the descriptor is released whatever the other two say; its own
    // result counts because a write error may surface only there.
    return close(fd) == 0 && produced && written;
}

std::string NewExchangeFile(const char* prefix)
{
    const std::string& folder = EngineWorkingFolder();
    if (folder.empty())
        return {};
    std::string name = NativePath(folder) + prefix + "XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    // mkostemp replaces the six X in place and needs a writable, terminated buffer.
    buffer.push_back('\0');
    const int fd = mkostemp(buffer.data(), O_CLOEXEC);   // 0600
    if (fd < 0)
        return {};
    // The descriptor is not needed: the empty file stays on disk, holds the name, and is opened
    // again by whoever fills it.
    close(fd);
    return zlv::engineName(buffer.data());
}

OwnExchangeFile::OwnExchangeFile(const char* prefix) : path_(NewExchangeFile(prefix)) {}

OwnExchangeFile::~OwnExchangeFile()
{
    // The path is empty when creation failed, and the file may already have been removed by its
    // user.
    if (!path_.empty() && FileExists(path_))
        WipeFile(path_);
}

} // namespace korvax
