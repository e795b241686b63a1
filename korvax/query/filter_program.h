#pragma once
// Filters are mostly field tests joined by "and", "or" and "not". Such a tree
// is compiled once per run into a flat program that looks each entry up once
// for all its fields and compares without building value texts. It gives the
// very truth values and errors the tree gives; a tree with anything else in
// it (assignments, variables, other functions, link fields read as the
// linked entry's text, the entry name) is not compiled and is evaluated as it
// stands. A link field that a raw term names is its stored id and compiles.

#include "korvax/query/expressions.h"
#include "korvax/query/query_cache.h"
#include "korvax/query/query_database.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvax::query {

class QX_FilterProgram {
public:
    // Null when the tree holds a node the program does not cover. fieldFlags
    // are the terms' flags per field (kEvalRawLink on a link field).
    static std::unique_ptr<QX_FilterProgram> compile(const QX_Expression& tree, const QX_Database& database,
                                                     std::span<const int32_t> fieldFlags);

    // The tree's truth for the entry, or the error text its evaluation gives.
    const char* evaluate(const QX_Database& database, int32_t entry, bool& truth);
    // The same with the entry's stored values looked up already (haveValues
    // as entryValues answered).
    const char* evaluate(const QX_Database& database, int32_t entry, bool haveValues,
                         const TValueList* values, bool& truth);
    // Start loading the values the program reads, ahead of evaluate: first
    // the entry's value block, then (once that is in) the texts it holds.
    void prefetch(const TValueList* values) const;
    void prefetchTexts(const TValueList* values) const;

    // Reads the fields from the columns the database keeps for these entries
    // (QX_Database::fieldColumn) until unbindColumns; false, and nothing
    // bound, when it keeps none for a field the program reads.
    bool bindColumns(const QX_Database& database, std::span<const int32_t> entries);
    void unbindColumns();
    // evaluate for the entry at that row of the bound entries.
    const char* evaluateRow(const QX_Database& database, size_t row, int32_t entry, bool& truth);

    using KeyTest = QX_KeyTest;
    // The tests an entry must pass before anything else is evaluated: the
    // program's first test (the first operand of an "and" at the top, or the
    // top itself) when it is one key test or an "or" of key tests. An entry
    // whose values in those slots all read as numbers without an error and
    // equal none of them makes the program false without an error. Empty
    // when the first test is anything else.
    std::vector<KeyTest> keyTests() const;

    // What the program was compiled from: another tree, or another number of
    // fields, and the program no longer applies.
    const QX_Expression* source() const { return source_; }
    int32_t fieldCount() const { return fieldCount_; }

private:
    enum class Op : uint8_t { And, Or, Not, Compare, Number, Text, Field, DateField, Upcase, TextTest };
    struct Node {
        Op op;
        int32_t kindCode = 0; // comparisons: which of the six
        bool keyWithNumber = false; // comparisons: a date field (left) against a number literal (right)
        bool testWithNumber = false; // comparisons: a text test (left) against a number literal (right)
        bool fieldWithNumber = false; // comparisons: a stored field (left) against a number literal (right)
        uint8_t mask = 0;            // comparisons: the signs of left - right they hold for
        bool wholeRight = false;     // date comparisons: the number is whole below 10^18 ...
        int64_t rightWhole = 0;      // ... and this
        bool rawLink = false;       // fields: a link read as its stored id; empty is no value
        int32_t left = -1;
        int32_t right = -1;
        int32_t field = -1;
        int32_t slot = -1;
        int32_t keyOwner = -1; // date fields: the first node reading the same field
        uint64_t keyPass = 0;  // the evaluation whose key number holds
        long double number = 0;
        std::string text; // literals; the texts other nodes make, reused
        QX_TextTest test = nullptr;
        const QX_Database::FieldColumn* column = nullptr; // fields, while columns are bound
        std::vector<int32_t> operands; // "and" and "or": the chain, first to last
    };
    // A node's value: a number, a text, or a date field's sort key, whose
    // text (the key without decimals) is made only when a text is needed.
    struct Scalar {
        enum class Kind : uint8_t { Number, Text, Key } kind = Kind::Number;
        long double number = 0;
        std::string_view text;
    };

    int32_t add(const QX_Expression& node, const QX_Database& database, std::span<const int32_t> fieldFlags);
    bool noValue(int32_t index, const Scalar& value) const;
    bool keyTest(int32_t index, KeyTest& out) const;
    const char* truthOf(int32_t index, bool& truth);
    std::string_view storedValue(const Node& node) const;
    long double keyOf(const Node& node);
    const char* scalarOf(int32_t index, Scalar& out);
    const char* testOf(const Node& node, bool& found);
    std::string_view textOf(int32_t index, const Scalar& value);
    const char* numberOf(int32_t index, const Scalar& value, long double& number);

    std::vector<Node> nodes_;
    std::vector<int32_t> slots_; // every value slot a field node reads
    int32_t root_ = -1;
    const QX_Expression* source_ = nullptr;
    int32_t fieldCount_ = 0;
    bool failed_ = false;
    uint64_t pass_ = 0;

    // The entry being evaluated.
    const QX_Database* database_ = nullptr;
    int32_t entry_ = -1;
    bool haveValues_ = false;
    const TValueList* values_ = nullptr;
    bool columnsBound_ = false;
    size_t row_ = 0;
};

} // namespace korvax::query
