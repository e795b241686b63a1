#pragma once
// What the merge library's dialogs list, asked of unixODBC and the files
// themselves: the data sources of the user's and the system's ODBC set-up, a
// source's tables and views, and the columns of a table or a text file.

#include "korvax/odbc_merge/merge_dialogs.h"

namespace odbc_merge {

class OdbcCatalog : public SourceCatalog {
public:
    std::vector<std::string> DataSources() override;
    bool Tables(const std::string& dataSource, std::vector<std::string>& tables, std::string& error) override;
    bool Columns(const MergeDefinition& definition, std::vector<std::string>& columns, std::string& error) override;
};

} // namespace odbc_merge
