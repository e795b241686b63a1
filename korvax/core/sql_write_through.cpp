// The one place a database's changes reach its linked SQL table.

#include "korvax/core/db_manager.h"
#include "korvax/core/hooks.h"

namespace korvax {

namespace {

// One hook shared by all databases, null until one is set. Nothing here deletes it, so whoever
// sets it must keep it alive while it is set.
SqlWriteThrough* g_writeThrough = nullptr;

} // namespace

SqlWriteThrough* SetSqlWriteThrough(SqlWriteThrough* writeThrough)
{
    // The previous hook is handed back so that a caller can restore it later.
    SqlWriteThrough* previous = g_writeThrough;
    g_writeThrough = writeThrough;
    return previous;
}

bool TDBManager::SqlInsertRecord(void* window, TDBCategoryData& entry)
{
    // Without a connection there is nothing to write and the answer is true; with a connection but
    // no hook it is false, which AddRecord turns into kErrorSqlInsert.
    return sqlLink_.connection == 0 || (g_writeThrough && g_writeThrough->InsertRecord(*this, window, entry));
}

bool TDBManager::SqlDeleteRecord(void* window, TDBCategoryData& entry)
{
    return sqlLink_.connection == 0 || (g_writeThrough && g_writeThrough->DeleteRecord(*this, window, entry));
}

bool TDBManager::SqlUpdateLinkedValue(void* window, std::string_view value, int32_t rowKey,
                                      const TDBFieldInfo& field)
{
    // A missing connection does not count as success here: without a hook the answer is false,
    // otherwise the hook decides.
    return g_writeThrough && g_writeThrough->UpdateValue(*this, window, value, rowKey, field);
}

bool TDBManager::SqlAddField(void* window, const TDBFieldInfo& field)
{
    return sqlLink_.connection == 0 || (g_writeThrough && g_writeThrough->AddField(*this, window, field));
}

bool TDBManager::SqlDeleteField(void* window, const TDBFieldInfo& field)
{
    return sqlLink_.connection == 0 || (g_writeThrough && g_writeThrough->DeleteField(*this, window, field));
}

bool TDBManager::SqlChangeField(void* window, const TDBFieldInfo& field, const TDBFieldInfo& changed)
{
    return sqlLink_.connection == 0 || (g_writeThrough && g_writeThrough->ChangeField(*this, window, field, changed));
}

void TDBManager::SqlCloseSource()
{
    if (g_writeThrough && !sqlSourceClosed_) {
        // Set before the call, so that a nested call during CloseSource does nothing.
        sqlSourceClosed_ = true;
        g_writeThrough->CloseSource(*this);
    }
}

void TDBManager::SqlReleaseConnection()
{
    if (sqlLink_.connection != 0 && g_writeThrough)
        g_writeThrough->ReleaseConnection(*this);
    // Cleared only after the hook has run, which still sees the connection; from then on inserts
    // and deletes succeed without reaching a table.
    sqlLink_.connection = 0;
}

void UnloadSqlLibraries()
{
    if (g_writeThrough)
        g_writeThrough->Unload();
}

} // namespace korvax
