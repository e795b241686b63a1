#pragma once
// Every process-wide hook of the engine core in one place. A layer above the
// core (the dialogs) installs its part through its own installer
// (InstallUiHooks), which the library calls once when it
// is loaded; tests call the installers they need and put doubles in place.
// The core calls through these and never includes an upper layer's header.
// Each setter gives what was installed before; nullptr restores the default.

#include <cstdint>
#include <string>
#include <string_view>

namespace zlv {
class FileLayer;
}

namespace korvax {

class TBaseFile;
class TDBFieldInfo;
class TDBManager;
struct TDBCategoryData;
struct TBackupDialogRequest;
struct LinkOpenRequest;
enum ErrorCode : int32_t; // frame.h

// The backup dialog KORVAX_Backup runs (a layer with windows installs it);
// it runs modally and destroys the dialog when it closes. Without one the
// export shows nothing.
using BackupDialogRunner = void (*)(const TBackupDialogRequest& request);
BackupDialogRunner SetBackupDialogRunner(BackupDialogRunner runner);

// Opens the database a link names when it is not in the pool yet (links.h);
// the default is the file layer's open of an existing file.
using LinkDatabaseOpener = TDBManager* (*)(const LinkOpenRequest& request);
LinkDatabaseOpener SetLinkDatabaseOpener(LinkDatabaseOpener opener);

// The compression of a saved body (database_file_format.h); tests put one
// in place that refuses, to show the fallback to a plain body.
using BodyCompressor = bool (*)(std::string_view body, std::string& out);
BodyCompressor SetBodyCompressor(BodyCompressor compressor);

// The write-through of changes to a database's linked SQL table, which the
// outside data library fills. Without it a database linked to a table
// refuses every change that would need it; one that is not linked never
// asks. Each call gives false when the table refused the change.
class SqlWriteThrough {
public:
    virtual bool InsertRecord(TDBManager& db, void* window, TDBCategoryData& entry) = 0;
    virtual bool DeleteRecord(TDBManager& db, void* window, TDBCategoryData& entry) = 0;
    virtual bool UpdateValue(TDBManager& db, void* window, std::string_view value, int32_t rowKey,
                             const TDBFieldInfo& field) = 0;
    virtual bool AddField(TDBManager& db, void* window, const TDBFieldInfo& field) = 0;
    virtual bool DeleteField(TDBManager& db, void* window, const TDBFieldInfo& field) = 0;
    virtual bool ChangeField(TDBManager& db, void* window, const TDBFieldInfo& field,
                             const TDBFieldInfo& changed) = 0;
    // Closing a database: first (while it still knows whether it was
    // changed) the write-back into its text source and the tree into its
    // table, for every database; after its save the connection is let go.
    virtual void CloseSource(TDBManager&) {}
    virtual void ReleaseConnection(TDBManager&) {}
    // The engine's unload, after every database is closed: the outside
    // libraries go.
    virtual void Unload() {}

protected:
    // Installed objects are never deleted through this interface; the
    // engine's own lives as long as the library without a destructor to run.
    ~SqlWriteThrough() = default;
};
SqlWriteThrough* SetSqlWriteThrough(SqlWriteThrough* writeThrough);
// Called by the engine's unload once every database is closed.
void UnloadSqlLibraries();

// Fills a database opened from an import definition (".imp") by running the
// import with the definition as its source; the exchange layer installs it.
// It gives the import's error code (kErrorNone when filled) and leaves the
// last error alone: the open export's frame reports it. Without it such a
// name opens nothing.
using DefinitionImporter = ErrorCode (*)(TDBManager& db, const std::string& definition);
DefinitionImporter SetDefinitionImporter(DefinitionImporter importer);

// The file layer every file write goes through (platform/file_layer.h);
// tests put a fault-injecting double in place.
void InstallFileLayer(zlv::FileLayer* layer);

} // namespace korvax
