/*
 * Answers each question of the dialogs afresh, by opening a session for that call or by reading
 * the text file, and keeps nothing in between. Output lists are emptied first, and a failure
 * returns false.
 */
#include "korvax/odbc_merge/odbc_catalog.h"

#include "korvax/odbc_merge/odbc_session.h"
#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"

namespace odbc_merge {

std::vector<std::string> OdbcCatalog::DataSources() { return OdbcSession::DataSourceNames(); }

bool OdbcCatalog::Tables(const std::string& dataSource, std::vector<std::string>& tables, std::string& error)
{
    tables.clear();
    std::unique_ptr<OdbcSession> session = OdbcSession::Open(dataSource, error);
    // A null session means that opening failed, and Tables is then not called.
    return session && session->Tables(tables, error);
}

bool OdbcCatalog::Columns(const MergeDefinition& definition, std::vector<std::string>& columns, std::string& error)
{
    columns.clear();
    if (definition.textFile) {
        std::string bytes;
        TextTable table;
        // For a text file, dataSource holds the path.
        if (!zlv::readWholeFile(definition.dataSource, bytes)) {
            error = "Die Textdatei " + definition.dataSource + " kann nicht gelesen werden.";
            return false;
        }
        if (!ReadTextTable(bytes, definition, table)) {
            error = "Die Textdatei " + definition.dataSource + " endet in einem offenen Textbegrenzer.";
            return false;
        }
        columns = table.names;
        return true;
    }
    // Checked before a session is opened, so a bad name costs no connection.
    if (!OdbcSession::ValidName(definition.table)) {
        error = "Ungültiger Tabellenname."_cp1252;
        return false;
    }
    std::unique_ptr<OdbcSession> session = OdbcSession::Open(definition.dataSource, error);
    std::vector<ResultColumn> described;
    if (!session || !session->Columns(definition.table, described, error))
        return false;
    for (const ResultColumn& column : described) columns.push_back(column.name);
    return true;
}

} // namespace odbc_merge
