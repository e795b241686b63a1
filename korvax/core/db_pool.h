#pragma once
// The pool of open databases of the process. A handle is valid exactly while
// it is registered here; every export asks the pool before it touches one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvax/core/frame.h"
#include "korvax/crypto/secure_wipe.h"

namespace korvax {

class TDBManager;

// A remembered password is cleared before its memory is given back.
struct TPassWordSessionEntry {
    SecretText password;
    std::string fileName;
};

class TDBPoolManager {
public:
    // Made and destroyed where TDBManager is complete.
    TDBPoolManager();
    ~TDBPoolManager();

    // Inline, as every export asks for it at least once.
    static TDBPoolManager& Instance()
    {
        static TDBPoolManager pool;
        return pool;
    }

    // Compares addresses only; the pointer is never dereferenced.
    bool Find(const TDBManager* db) const { return (db && db == lastFound_) || FindListed(db); }
    // The database registered under the name (trimmed, compared without
    // regard to case), or nullptr; nullptr for a NULL name. Failing that,
    // one registered under another spelling of the same file; asRegistered
    // tells which of the two found it.
    TDBManager* FindByName(const char* fileName, bool* asRegistered = nullptr) const;
    // Registers a database under the trimmed name; when one is registered
    // under it already, that one is returned and the given one is destroyed.
    TDBManager* Add(const std::string& fileName, std::unique_ptr<TDBManager> db);
    TDBManager* AddUnnamed(std::unique_ptr<TDBManager> db);
    // Unregisters a database and gives it to the caller (who destroys it);
    // nullptr when it was not registered.
    std::unique_ptr<TDBManager> Remove(TDBManager* db);
    // Closes and destroys every database; one whose save fails stays open
    // (false then), so that what could not be saved is not thrown away.
    bool CloseAll();
    // At the end of the process, where nothing can be kept: a database
    // whose save fails is written to its recovery file first (the user is
    // told), then every database is destroyed.
    void CloseAllAtExit();

    int32_t Count() const { return static_cast<int32_t>(handles_.size()); }
    TDBManager* At(int32_t index) const;

    std::vector<TPassWordSessionEntry>& PasswordSessions() { return passwords_; }

private:
    // Find for a handle other than the last one found.
    bool FindListed(const TDBManager* db) const;

    std::vector<std::unique_ptr<TDBManager>> handles_;
    // The handle Find found last (a caller mostly asks for one database
    // many times in a row); forgotten whenever a handle leaves the pool.
    mutable const TDBManager* lastFound_ = nullptr;
    std::vector<std::string> names_;
    std::vector<TPassWordSessionEntry> passwords_;
};

// KORVAX_CloseDB's work: saves a modified database, lets its file and SQL
// source go, unregisters and destroys it. A database whose save fails stays
// open and registered (kErrorFileWrite), so the host can still save it
// elsewhere. Leaves the last error code alone.
ErrorCode CloseDatabase(TDBManager& db);

// Destroys a database object: it is marked closing first, so that an open
// of its name during the close gives nothing.
void DestroyDatabase(std::unique_ptr<TDBManager> db);

} // namespace korvax
