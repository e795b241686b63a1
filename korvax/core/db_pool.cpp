#include "korvax/core/db_pool.h"

#include <algorithm>

#include "korvax/base/native_path.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/database_attach.h"
#include "korvax/core/db_manager.h"
#include "platform/text.h"

namespace korvax {

namespace {

// The SQL source written back and the file let go, a modified database
// saved first. When that save fails both stay as they were (the next close
// writes the source back again), so what could not be saved is kept.
bool LetGoOfSourceAndFile(TDBManager& db)
{
    db.SqlCloseSource();
    if (CloseDatabaseFile(db))
        return true;
    db.ReopenSqlSource();
    return false;
}

} // namespace

TDBPoolManager::TDBPoolManager() = default;
TDBPoolManager::~TDBPoolManager() = default;

bool TDBPoolManager::FindListed(const TDBManager* db) const
{
    for (const auto& handle : handles_) {
        if (handle.get() == db) {
            lastFound_ = db;
            return true;
        }
    }
    return false;
}

TDBManager* TDBPoolManager::FindByName(const char* fileName, bool* asRegistered) const
{
    if (asRegistered)
        *asRegistered = false;
    if (!fileName)
        return nullptr;
    const std::string name = TrimBlanks(fileName);
    for (size_t i = 0; i < names_.size(); ++i) {
        if (zlv::equalsNoCase(names_[i], name)) {
            if (asRegistered)
                *asRegistered = true;
            return handles_[i].get();
        }
    }
    // Another spelling of the same file. Registered files are looked at
    // each time: a save replaces a file, and with it its inode.
    if (name.empty())
        return nullptr;
    const FileIdentity wanted = IdentityOf(name);
    for (size_t i = 0; i < names_.size(); ++i)
        if (!names_[i].empty() && SameFile(wanted, IdentityOf(names_[i])))
            return handles_[i].get();
    return nullptr;
}

TDBManager* TDBPoolManager::Add(const std::string& fileName, std::unique_ptr<TDBManager> db)
{
    if (TDBManager* registered = FindByName(fileName.c_str())) {
        DestroyDatabase(std::move(db));
        return registered;
    }
    handles_.push_back(std::move(db));
    names_.push_back(TrimBlanks(fileName));
    ++g_poolGeneration;
    return handles_.back().get();
}

TDBManager* TDBPoolManager::AddUnnamed(std::unique_ptr<TDBManager> db)
{
    handles_.push_back(std::move(db));
    names_.emplace_back();
    ++g_poolGeneration;
    return handles_.back().get();
}

std::unique_ptr<TDBManager> TDBPoolManager::Remove(TDBManager* db)
{
    for (size_t i = 0; i < handles_.size(); ++i) {
        if (handles_[i].get() == db) {
            std::unique_ptr<TDBManager> owned = std::move(handles_[i]);
            handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(i));
            names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
            lastFound_ = nullptr;
            ++g_poolGeneration;
            return owned;
        }
    }
    return nullptr;
}

bool TDBPoolManager::CloseAll()
{
    // Each database is destroyed while it is still registered, then removed,
    // as closing may look at the pool.
    std::vector<const TDBManager*> kept;
    for (;;) {
        size_t i = 0;
        while (i < handles_.size() && std::find(kept.begin(), kept.end(), handles_[i].get()) != kept.end())
            ++i;
        if (i == handles_.size())
            break;
        TDBManager& db = *handles_[i];
        if (!LetGoOfSourceAndFile(db)) {
            kept.push_back(&db);
            continue;
        }
        ReleaseDatabase(db);
        // Forgotten before the destructor runs: a look at the pool from
        // there must not find the database being destroyed.
        lastFound_ = nullptr;
        handles_[i].reset();
        handles_.erase(handles_.begin() + static_cast<std::ptrdiff_t>(i));
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
        ++g_poolGeneration;
    }
    return kept.empty();
}

void TDBPoolManager::CloseAllAtExit()
{
    if (CloseAll())
        return;
    for (auto& db : handles_) {
        RecoverUnsavedDatabase(*db);
        db->SkipSaveOnClose();
    }
    CloseAll();
}

TDBManager* TDBPoolManager::At(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return handles_[static_cast<size_t>(index)].get();
}

ErrorCode CloseDatabase(TDBManager& db)
{
    // Settled as every look through the pool leaves it, so the SQL table
    // receives the tree the host sees.
    db.SettleViews();
    if (!LetGoOfSourceAndFile(db))
        return kErrorFileWrite;
    DestroyDatabase(TDBPoolManager::Instance().Remove(&db));
    return kErrorNone;
}

void DestroyDatabase(std::unique_ptr<TDBManager> db)
{
    if (db)
        ReleaseDatabase(*db);
    db.reset();
}

} // namespace korvax
