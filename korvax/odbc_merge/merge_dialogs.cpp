/*
 * Keeps the state behind the import and export dialogs and writes a finished choice to a
 * definition file. Each choice object asks the SourceCatalog what there is to pick and gathers the
 * answers in definition_, with messages in error_. An import picks a data source and then a table,
 * or a text file alone; a new pick reloads the columns and with them the links and import marks.
 * Accept comes last: it checks the selection and, for an import, puts the links or the wanted
 * columns into the definition.
 */
#include "korvax/odbc_merge/merge_dialogs.h"

#include "korvax/odbc_merge/odbc_session.h"
#include "platform/cp1252_literal.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace odbc_merge {

namespace {

MergeDialogs* g_dialogs = nullptr;

void ApplyTextOptions(const TextFileOptions& options, MergeDefinition& definition)
{
    definition.separator = SeparatorOf(options.separator, options.otherSeparator);
    definition.delimiter = options.delimiter;
    definition.firstLineNames = options.firstLineNames;
}

TextFileOptions TextOptionsOf(const MergeDefinition& definition)
{
    TextFileOptions options;
    options.separator = SeparatorKindOf(definition.separator);
    // Set for the known kinds too, though SeparatorOf reads it just for kSeparatorOther: '|'
    // becomes that kind plus '|' and comes back as '|'.
    options.otherSeparator = definition.separator;
    options.delimiter = definition.delimiter;
    options.firstLineNames = definition.firstLineNames;
    return options;
}

// An empty name matches nothing; otherwise a field without a caption could link to a column
// without a name. Of several equal names the first wins.
int FindNoCase(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && zlv::equalsNoCase(names[i], name))
            return static_cast<int>(i);
    return -1;
}

} // namespace

SeparatorKind SeparatorKindOf(char separator)
{
    switch (separator) {
    case '\t': return kSeparatorTab;
    case ';': return kSeparatorSemicolon;
    case ',': return kSeparatorComma;
    case ' ': return kSeparatorBlank;
    default: return kSeparatorOther;
    }
}

char SeparatorOf(SeparatorKind kind, char other)
{
    switch (kind) {
    case kSeparatorTab: return '\t';
    case kSeparatorSemicolon: return ';';
    case kSeparatorComma: return ',';
    case kSeparatorBlank: return ' ';
    // A blank or control character does not count as another separator; '\0', for instance, gives
    // ';'.
    case kSeparatorOther: return other > ' ' ? other : ';';
    }
    return ';';
}

// --- import ----------------------------------------------------------------

ImportChoice::ImportChoice(SourceCatalog& catalog, std::vector<OfferedField> offered, FieldCallback callback)
    : catalog_(catalog), offered_(std::move(offered)), callback_(callback), dataSources_(catalog.DataSources()),
      links_(offered_.size(), -1)
{
}

// With neither table nor file set, LoadColumns does not ask the catalog; it empties the columns
// and sets each link to -1.
void ImportChoice::Clear()
{
    error_.clear();
    definition_ = MergeDefinition();
    tables_.clear();
    LoadColumns();
}

bool ImportChoice::SelectDataSource(const std::string& name)
{
    error_.clear();
    definition_ = MergeDefinition();
    definition_.dataSource = name;
    tables_.clear();
    // No table is chosen yet, so this just drops the old columns and links. The new source stays
    // in definition_ even when listing its tables fails.
    LoadColumns();
    if (!catalog_.Tables(name, tables_, error_)) {
        tables_.clear();
        return false;
    }
    return true;
}

// LoadColumns returns nothing, so success is read from error_, which must be cleared first. An
// empty name is no error here; it leaves no columns, and Accept refuses it.
bool ImportChoice::SelectTable(const std::string& name)
{
    error_.clear();
    definition_.table = name;
    LoadColumns();
    return error_.empty();
}

bool ImportChoice::SelectTextFile(const std::string& path, const TextFileOptions& options)
{
    error_.clear();
    definition_ = MergeDefinition();
    definition_.path = path;
    definition_.dataSource = path;
    definition_.textFile = true;
    text_ = options;
    // Must precede LoadColumns: the catalog is handed definition_ and needs the separator,
    // delimiter and first-line setting in it.
    ApplyTextOptions(options, definition_);
    tables_.clear();
    LoadColumns();
    return error_.empty();
}

// The columns of the chosen table or file; every offered field is linked to
// the column of its name or caption, and every column is imported.
void ImportChoice::LoadColumns()
{
    columns_.clear();
    const bool ready = definition_.textFile ? !definition_.dataSource.empty() : !definition_.table.empty();
    if (ready && !catalog_.Columns(definition_, columns_, error_))
        columns_.clear();
    // The name goes before the caption. With the columns Id and Ort, a field named City with the
    // caption ORT gets link 1; a field matching neither gets -1. Links set by hand are
    // overwritten.
    for (size_t f = 0; f < offered_.size(); ++f) {
        int column = FindNoCase(columns_, offered_[f].name);
        if (column < 0)
            column = FindNoCase(columns_, offered_[f].caption);
        links_[f] = column;
    }
    // Must stay as long as columns_, since Accept indexes both with one counter.
    imported_.assign(columns_.size(), true);
}

// A column out of range, such as -1, removes the link. Several fields may share one column.
void ImportChoice::Link(size_t field, int column)
{
    if (field < links_.size())
        links_[field] = column >= 0 && static_cast<size_t>(column) < columns_.size() ? column : -1;
}

// The mark counts only when no fields are offered; with offered fields Accept goes by the links
// alone.
void ImportChoice::SetImported(size_t column, bool imported)
{
    if (column < imported_.size())
        imported_[column] = imported;
}

// On false error_ may be empty: that happens when the callback refused, so the caller must not
// rely on a message being there.
bool ImportChoice::Accept()
{
    error_.clear();
    if (definition_.textFile ? definition_.dataSource.empty() : definition_.table.empty()) {
        error_ = definition_.textFile ? "Bitte wählen Sie eine Textdatei aus."_cp1252
                                      : "Bitte wählen Sie eine Tabelle aus."_cp1252;
        return false;
    }
    if (columns_.empty()) {
        error_ = "Die Quelle hat keine Spalten.";
        return false;
    }
    // Accept may run again after a refusal, so results of the earlier run have to go first.
    definition_.fieldLinks.clear();
    definition_.importedColumns.clear();
    definition_.linksJudged = false;
    if (offered_.empty()) {
        for (size_t c = 0; c < columns_.size(); ++c)
            if (imported_[c])
                definition_.importedColumns.push_back(columns_[c]);
        if (definition_.importedColumns.empty()) {
            error_ = "Bitte wählen Sie mindestens eine Spalte aus."_cp1252;
            return false;
        }
        return true;
    }
    for (size_t f = 0; f < offered_.size(); ++f)
        if (links_[f] >= 0)
            definition_.fieldLinks.emplace_back(offered_[f].name, columns_[static_cast<size_t>(links_[f])]);
    if (definition_.fieldLinks.empty()) {
        // The caller's rules say so in their own words.
        if (callback_)
            callback_(0, "", 0, 1);
        else
            error_ = "Bitte verknüpfen Sie mindestens ein Datenfeld mit einer Spalte."_cp1252;
        return false;
    }
    // One call per link, stopping at the first refusal. The last argument marks the final link:
    // three links pass 0, 0, 1.
    if (callback_) {
        // The caller's rules judge the links; they tell the user themselves.
        for (size_t i = 0; i < definition_.fieldLinks.size(); ++i)
            if (!callback_(0, definition_.fieldLinks[i].first.c_str(), 1,
                               i + 1 == definition_.fieldLinks.size() ? 1 : 0))
                return false;
        definition_.linksJudged = true;
        return true;
    }
    return true;
}

// --- export ----------------------------------------------------------------

ExportChoice::ExportChoice(SourceCatalog& catalog, const MergeDefinition& start)
    : catalog_(catalog), dataSources_(catalog.DataSources()), definition_(start)
{
    // With no target given, the export starts as a text file; the separator stays the definition's
    // own.
    if (definition_.dataSource.empty() && !definition_.textFile) {
        definition_.textFile = true;
        definition_.firstLineNames = true;
        definition_.delimiter = '"';
    }
    // Taken after the defaults above, so that text_ and definition_ agree.
    text_ = TextOptionsOf(definition_);
    // A failed listing is not reported here: its message goes to a local string and error_ stays
    // empty.
    if (!definition_.textFile && !definition_.dataSource.empty()) {
        std::string ignored;
        catalog_.Tables(definition_.dataSource, tables_, ignored);
    }
}

// Unlike an import, the definition is not reset. The table name is dropped only on the change from
// a data source to a file, which is why the old textFile is tested before it is set.
void ExportChoice::UseTextFile(const std::string& path, const TextFileOptions& options)
{
    error_.clear();
    if (!definition_.textFile)
        definition_.table.clear();
    definition_.textFile = true;
    definition_.dataSource = path;
    text_ = options;
    ApplyTextOptions(options, definition_);
    tables_.clear();
}

// The reverse change: a table name survives moving from one data source to another, but not coming
// from a text file.
bool ExportChoice::SelectDataSource(const std::string& name)
{
    error_.clear();
    if (definition_.textFile)
        definition_.table.clear();
    definition_.textFile = false;
    definition_.dataSource = name;
    tables_.clear();
    if (!catalog_.Tables(name, tables_, error_)) {
        tables_.clear();
        return false;
    }
    return true;
}

void ExportChoice::SetTable(const std::string& name)
{
    error_.clear();
    definition_.table = name;
}

bool ExportChoice::Accept()
{
    error_.clear();
    if (definition_.textFile) {
        if (definition_.dataSource.empty()) {
            error_ = "Bitte geben Sie den Namen der Textdatei an.";
            return false;
        }
        return true;
    }
    if (definition_.dataSource.empty()) {
        error_ = "Bitte wählen Sie eine Datenquelle aus."_cp1252;
        return false;
    }
    // The name is checked by form alone and need not be in tables_, so a new table can be named.
    if (!OdbcSession::ValidName(definition_.table)) {
        error_ = "Bitte geben Sie einen gültigen Tabellennamen an."_cp1252;
        return false;
    }
    return true;
}

// --- installed dialogs and the definition file -----------------------------

MergeDialogs* CurrentMergeDialogs() { return g_dialogs; }

// The pointer is borrowed and not deleted here. The previous one is returned so that the caller
// can put it back; null removes the dialogs.
MergeDialogs* SetMergeDialogs(MergeDialogs* dialogs)
{
    MergeDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

bool WriteMergeDefinition(const std::string& path, const MergeDefinition& definition, std::string& error)
{
    // Must equal kSection in merge_definition.cpp, or ReadMergeDefinition will not find the
    // values.
    const char* section = "ODBC_IMPORT";
    // The enum's number goes into the file, so renumbering SeparatorKind would change what
    // existing definitions mean.
    const SeparatorKind kind = SeparatorKindOf(definition.separator);
    // TXT_IMPORT_USECOLUMNS is inverted: "0" stands for names in the first line, as
    // ReadMergeDefinition expects.
    std::vector<zlv::ProfileWrite> writes{
        {section, "DATASOURCE", definition.dataSource},
        {section, "TABLE", definition.table},
        {section, "TXT_IMPORT_USE", definition.textFile ? "1" : "0"},
        {section, "TXT_IMPORT_USECOLUMNS", definition.firstLineNames ? "0" : "1"},
        {section, "TXT_IMPORT_SEPTYPE", std::to_string(static_cast<int>(kind))},
        {section, "TXT_IMPORT_USER_SEP", std::string(1, definition.separator)},
        {section, "TXT_IMPORT_STRING_DELIM", definition.delimiter ? std::string(1, definition.delimiter) : ""},
    };
    for (const auto& [field, column] : definition.fieldLinks) writes.push_back({"FIELDS", field, column});
    if (!zlv::writeProfileStrings(path, writes)) {
        error = "Die Definition " + path + " kann nicht geschrieben werden.";
        return false;
    }
    return true;
}

} // namespace odbc_merge
