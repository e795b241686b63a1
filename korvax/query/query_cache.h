#pragma once
// The runtime that binds a QueryExpr to one open database for one run: it
// defines the constants and built-in functions, makes data fields known,
// reads and writes the fields of its current entry, evaluates the query
// entry by entry and keeps the first error. Filter mode expands and parses a
// filter text; script mode makes every field known and leaves parsing to the
// caller. Only script mode may touch files, the clipboard or message boxes.

#include "korvax/query/query_database.h"
#include "korvax/query/query_expr.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvax::query {

class QX_FilterProgram;

// An equality of a stored field's value with a number, which a compiled
// filter tests first (QX_FilterProgram::keyTests).
struct QX_KeyTest {
    int32_t slot = -1;      // the field's value slot
    long double number = 0; // the number it must equal
    bool rawLink = false;   // a raw link: an empty value is no number
};

// An output file of WriteTextFile; closed when the runtime ends.
struct TQXWriteTextFile {
    std::string fileName; // as the script gave it
    int handle = -1;      // negative when the open failed
    TQXWriteTextFile() = default;
    TQXWriteTextFile(const TQXWriteTextFile&) = delete;
    TQXWriteTextFile& operator=(const TQXWriteTextFile&) = delete;
    ~TQXWriteTextFile();
};

class QX_QueryCache : public QueryExpr {
public:
    QX_QueryCache(QX_Database& database, std::string_view text, bool scriptMode);
    ~QX_QueryCache() override;

    const char* ReadField(std::string& text, int32_t fieldIndex) override;
    const char* ReadFieldValue(QX_Value& out, int32_t fieldIndex) override;
    const char* WriteField(int32_t fieldIndex, std::string_view text) override;

    // Makes the id the current entry and tests the query for it. After the
    // first error every entry is false.
    bool EvaluateEntry(int32_t entryId);
    // Tests the candidates in order exactly as EvaluateEntry does one by one,
    // appending those that pass. A compiled filter looks a batch of entries
    // up before testing them, so that their memory loads overlap.
    void SelectEntries(const std::vector<int32_t>& candidates, std::vector<int32_t>& selected);
    // The same with each candidate's stored values looked up already (as
    // QX_Database::entryValues answered them, one per candidate).
    void SelectEntries(const std::vector<int32_t>& candidates, const std::vector<const TValueList*>& values,
                       std::vector<int32_t>& selected);

    const char* firstError() const { return firstError_; }
    void setTestMode(bool on) { testMode_ = on; }
    bool testMode() const { return testMode_; }
    int32_t assignmentCount() const { return assignmentCount_; }
    const std::string& queryText() const { return queryText_; }
    bool scriptMode() const { return scriptMode_; }
    // Whether the parsed filter runs as a compiled program (see filter_program.h).
    bool filterCompiled() const { return programApplies(); }
    // The compiled filter's key tests (filter_program.h); none without one.
    std::vector<QX_KeyTest> keyTests() const;

    int32_t currentEntry() const { return currentEntry_; }
    void setCurrentEntry(int32_t id) { currentEntry_ = id; }
    QX_Database& database() { return database_; }

    // State of the built-in functions.
    std::string& clipboardText() { return clipboardText_; }
    void markClipboardUsed() { clipboardUsed_ = true; }
    std::vector<int32_t>& resultList() { return resultList_; }
    std::vector<std::unique_ptr<TQXWriteTextFile>>& outputFiles() { return outputFiles_; }

protected:
    void evaluationStarting() override { lastRead_.valid = false; }

private:
    bool programApplies() const;
    void selectEntries(const std::vector<int32_t>& candidates, const std::vector<const TValueList*>* knownValues,
                       std::vector<int32_t>& selected);

private:
    int32_t currentEntry_;
    QX_Database& database_;
    const char* firstError_ = nullptr;
    std::string queryText_;
    std::string clipboardText_;
    std::vector<int32_t> fieldFlags_;
    bool testMode_ = false;
    int32_t assignmentCount_ = 0;
    bool clipboardUsed_ = false;
    bool scriptMode_;
    std::vector<int32_t> resultList_;
    std::vector<std::unique_ptr<TQXWriteTextFile>> outputFiles_;
    std::unique_ptr<QX_FilterProgram> program_; // filter mode: the parsed filter compiled, when it can be
    struct LastRead {
        bool valid = false;
        int32_t entry = -1;
        int32_t field = -1;
        uint64_t generation = 0;
        std::string text;
    } lastRead_;
};

// Defines "PI", "CR", "TAB" and the 19 built-in functions in the runtime's
// local table.
void QX_DefineBuiltins(QX_QueryCache& runtime);

// The built-ins that only test two texts (StrStartsWith, StrFindWildCard)
// as plain functions, so filters call them without building argument texts
// and a "1" or "0" result; null for every other function.
using QX_TextTest = bool (*)(std::string_view text, std::string_view pattern);
QX_TextTest QX_PureTextTest(QX_BuiltinFunction function);

// Reads a date text from its end (day, month, year); -1 when it is none.
int32_t QX_DateTextToNumber(std::string_view text, int& day, int& month, int& year, char& separator);

} // namespace korvax::query
