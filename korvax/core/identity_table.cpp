/*
 * Finds record data by identifier through a hash table that each database owns and that is made on
 * first use. Build spreads the data keys over the buckets by the hash of their identifiers, and
 * Find hashes the wanted text the same way and compares within one bucket. Only keys are stored,
 * so an identifier changed after Build is still filed under its old hash until the table is built
 * again.
 */
#include "korvax/core/identity_table.h"

#include <memory>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "platform/text.h"

namespace korvax {

namespace {

// The identifier text of a record data, or "" when it no longer exists.
std::string_view IdentityText(const TDBManager& db, int32_t dataKey)
{
    const TDBRecordData* data = db.GetRecordData(dataKey);
    return data ? std::string_view(data->identifier) : std::string_view();
}

} // namespace

uint32_t IdentityHash(std::string_view text, bool skipBlanks)
{
    constexpr uint32_t kFactor = 6293815u;
    uint32_t hash = 0;
    uint32_t power = 1;
    uint32_t i = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (skipBlanks) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
                ++at;
            if (at == text.size())
                break;
        }
        // i counts only the characters hashed, from 1, so with skipBlanks "a b" hashes like "ab".
        // The text "A" gives 1 * 6293815 * 65 = 409097975.
        ++i;
        power *= kFactor;
        // Goes through signed char so that the result is the same whether plain char is signed or
        // not: byte 0xFC counts as -4, and the sum wraps modulo 2^32.
        const auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[at])));
        hash += i * power * c;
    }
    return hash;
}

// At least one bucket, as the hash is taken modulo the bucket count.
TIdentityTable::TIdentityTable(int32_t bucketCount)
    : buckets_(static_cast<size_t>(bucketCount > 0 ? bucketCount : 1))
{
}

void TIdentityTable::Clear()
{
    for (auto& bucket : buckets_)
        bucket.clear();
}

void TIdentityTable::Build(TDBManager& db)
{
    Clear();
    for (const TDBRecordData* data : db.AllRecordData()) {
        const uint32_t hash = IdentityHash(data->identifier, false);
        buckets_[hash % buckets_.size()].push_back(data->dataKey);
    }
}

bool TIdentityTable::Find(TDBManager& db, std::string_view text, int32_t& dataKey) const
{
    // Must hash with the same skipBlanks value as Build, or the search looks in the wrong bucket.
    const auto& bucket = buckets_[IdentityHash(text, false) % buckets_.size()];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        if (zlv::compareText(IdentityText(db, *it), text) == 0) {
            dataKey = *it;
            return true;
        }
    }
    return false;
}

TIdentityTable& IdentityTableOf(TDBManager& db)
{
    if (!db.identityTable_)
        db.identityTable_ = std::make_unique<TIdentityTable>(TDBManager::HashSizeForClass(db.sizeClass));
    return *db.identityTable_;
}

} // namespace korvax

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_InitIdentity(KORVAX_DB handle)
{
    return RunFramedDb("InitIdentity", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        IdentityTableOf(db).Build(db);
        return 1;
    });
}

KORVAX_API int32_t KORVAX_ClearIdentity(KORVAX_DB handle)
{
    return RunFramedDb("ClearIdentity", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        db.ClearIdentityTable();
        return 1;
    });
}

KORVAX_API int32_t KORVAX_FindIdentity(KORVAX_DB handle, const char* text, int32_t* dataKey)
{
    return RunFramedDb("FindIdentity", handle, int32_t{0}, [&](TDBManager& db) -> int32_t {
        // Only a missing table is built here. One that exists is used as it stands, even if
        // records have changed since.
        if (!db.IdentityTable())
            IdentityTableOf(db).Build(db);
        int32_t found = -1;
        // A miss sets no error code and leaves the caller's dataKey untouched, but 0 is also the
        // failure result, so the frame still writes a trace line.
        if (!db.IdentityTable()->Find(db, text ? text : "", found))
            return 0;
        if (dataKey)
            *dataKey = found;
        return 1;
    });
}

} // extern "C"
