#pragma once
// The plain-text sources of the shipped data: UTF-8 files with one record a
// line and ";" between the columns. Lines starting with "#" are comments, the
// first other line names the columns. A value may stand in double quotes
// (needed for leading or trailing blanks; "" inside quotes is one quote).
// Values come back in Windows-1252, the engine's text.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zlv::mkdata {

// A malformed source: the message names the file and line.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SourceTable {
public:
    struct Row {
        int line = 0;                     // line number in the file, from 1
        std::vector<std::string> values;  // as many as the table has columns
    };

    // Parses the text of a file; name is used in error messages only.
    static SourceTable Parse(std::string_view utf8Text, const std::string& name);
    static SourceTable Load(const std::string& path);

    const std::string& Name() const { return name_; }
    const std::vector<Row>& Rows() const { return rows_; }
    // Index of a column; throws when the header lacks it.
    size_t Column(const std::string& header) const;

    // The value of a column in a row.
    const std::string& Value(const Row& row, const std::string& header) const;
    // A whole number (decimal, optional minus); throws with the place when
    // the text is none. An empty value gives emptyValue.
    long Number(const Row& row, const std::string& header, long emptyValue) const;
    // Throws a SourceError that names the file and the row's line.
    [[noreturn]] void Fail(const Row& row, const std::string& message) const;

private:
    std::string name_;
    std::vector<std::string> headers_;
    std::vector<Row> rows_;
};

} // namespace zlv::mkdata
