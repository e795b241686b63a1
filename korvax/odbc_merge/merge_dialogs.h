#pragma once
// The merge library's dialogs as rules without widgets: choosing what to
// import (an ODBC data source and a table, or a text file, and which of its
// columns feed which field) and choosing or editing an export target. The
// library asks through the installed MergeDialogs; with none installed (no
// window system, or a test that scripts nothing) every question is answered
// Cancel. The Qt widgets that mirror these rules are in
// merge_dialogs_widget.h. Texts are 1252.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/odbc_merge/merge_definition.h"

namespace odbc_merge {

// What the dialogs list; the library's own asks unixODBC and reads files.
class SourceCatalog {
public:
    virtual ~SourceCatalog() = default;
    // The data sources of the user's and the system's ODBC set-up.
    virtual std::vector<std::string> DataSources() = 0;
    virtual bool Tables(const std::string& dataSource, std::vector<std::string>& tables, std::string& error) = 0;
    // The column names of the definition's table or text file.
    virtual bool Columns(const MergeDefinition& definition, std::vector<std::string>& columns, std::string& error) = 0;
};

// The separator kinds of a text file, as TXT_IMPORT_SEPTYPE numbers them.
enum SeparatorKind { kSeparatorTab, kSeparatorSemicolon, kSeparatorComma, kSeparatorBlank, kSeparatorOther };
SeparatorKind SeparatorKindOf(char separator);
char SeparatorOf(SeparatorKind kind, char other);

// The text-file part both dialogs share.
struct TextFileOptions {
    SeparatorKind separator = kSeparatorSemicolon;
    char otherSeparator = ';';
    char delimiter = '"';        // '\0': none
    bool firstLineNames = true;
};

// The caller's judge of the links (KORVAX_MergeCallback): context, field
// name, linked flag, last flag; non-zero accepts.
using FieldCallback = int32_t (*)(intptr_t, const char*, int32_t, int32_t);

struct OfferedField {
    std::string name;
    std::string caption;
};

// "Daten importieren": a data source and one of its tables, or a text file;
// then, when the caller offers fields, the column that feeds each of them
// (linked by name or caption at first), else the columns to import (all at
// first).
class ImportChoice {
public:
    ImportChoice(SourceCatalog& catalog, std::vector<OfferedField> offered, FieldCallback callback = nullptr);

    const std::vector<std::string>& DataSources() const { return dataSources_; }
    const std::vector<std::string>& Tables() const { return tables_; }
    const std::vector<std::string>& Columns() const { return columns_; }
    const std::vector<OfferedField>& Offered() const { return offered_; }
    bool UsesTextFile() const { return definition_.textFile; }
    const TextFileOptions& TextOptions() const { return text_; }
    const std::string& DataSource() const { return definition_.dataSource; }
    const std::string& Table() const { return definition_.table; }
    // The last failure, for the dialog to show; empty when none.
    const std::string& Error() const { return error_; }

    // Nothing chosen (the user switched between a data source and a file).
    void Clear();
    // A data source lists its tables; the table and its columns are dropped.
    bool SelectDataSource(const std::string& name);
    bool SelectTable(const std::string& name);
    // A text file, read with the options; its columns are listed.
    bool SelectTextFile(const std::string& path, const TextFileOptions& options);

    // Offered field -> column index, -1 for none.
    int LinkOf(size_t field) const { return field < links_.size() ? links_[field] : -1; }
    void Link(size_t field, int column);
    // Without offered fields: whether a column is imported.
    bool Imported(size_t column) const { return column < imported_.size() && imported_[column]; }
    void SetImported(size_t column, bool imported);

    // OK: needs a table (or a file) and at least one column; the caller's
    // field callback then judges the links (it shows its own message and
    // the dialog stays). False keeps the dialog open.
    bool Accept();
    // The definition the import runs with once accepted.
    const MergeDefinition& Result() const { return definition_; }

private:
    void LoadColumns();

    SourceCatalog& catalog_;
    std::vector<OfferedField> offered_;
    FieldCallback callback_;
    std::vector<std::string> dataSources_, tables_, columns_;
    std::vector<int> links_;
    std::vector<bool> imported_;
    TextFileOptions text_;
    MergeDefinition definition_;
    std::string error_;
};

// "Daten exportieren" and "Exportdefinition bearbeiten": a text file with its
// options, or a table of an ODBC data source (a new name makes a new table).
class ExportChoice {
public:
    // Starts from a definition (empty for a new one).
    ExportChoice(SourceCatalog& catalog, const MergeDefinition& start);

    const std::vector<std::string>& DataSources() const { return dataSources_; }
    const std::vector<std::string>& Tables() const { return tables_; }
    bool UsesTextFile() const { return definition_.textFile; }
    const TextFileOptions& TextOptions() const { return text_; }
    const std::string& Target() const { return definition_.dataSource; }
    const std::string& Table() const { return definition_.table; }
    const std::string& Error() const { return error_; }

    void UseTextFile(const std::string& path, const TextFileOptions& options);
    bool SelectDataSource(const std::string& name);
    void SetTable(const std::string& name);

    // OK: a file name, or a data source with a valid table name.
    bool Accept();
    const MergeDefinition& Result() const { return definition_; }

private:
    SourceCatalog& catalog_;
    std::vector<std::string> dataSources_, tables_;
    TextFileOptions text_;
    MergeDefinition definition_;
    std::string error_;
};

// The dialogs the library shows; each gives true for OK.
class MergeDialogs {
public:
    virtual ~MergeDialogs() = default;
    virtual bool ChooseImport(ImportChoice& choice, void* parent) = 0;
    // editing: the caption is "Exportdefinition bearbeiten", else "Daten exportieren".
    virtual bool ChooseExport(ExportChoice& choice, bool editing, void* parent) = 0;
};

// The installed dialogs, null when none; the setter gives the previous ones.
MergeDialogs* CurrentMergeDialogs();
MergeDialogs* SetMergeDialogs(MergeDialogs* dialogs);

// Writes the keys a dialog sets into a definition file (section
// "ODBC_IMPORT", links in "FIELDS"); other keys of the file stay.
bool WriteMergeDefinition(const std::string& path, const MergeDefinition& definition, std::string& error);

} // namespace odbc_merge
