/*
 * Reads semicolon-separated source files into rows whose values are found by column name. Parse
 * cuts the text into lines, converts each to Windows-1252, splits it and takes the first line that
 * is neither empty nor a comment as the header. Every later row must have as many values as the
 * header, which is what makes the lookup in Value valid without a further check. Rows keep their
 * line number so that Fail can name the place of a fault found long after reading.
 */
#include "tools/mkdata/source_table.h"

#include "platform/text.h"

#include <fstream>
#include <sstream>

namespace zlv::mkdata {
namespace {

// Splits one line at ";" outside quotes.
std::vector<std::string> SplitLine(std::string_view line, const std::string& where)
{
    std::vector<std::string> values;
    std::string value;
    bool quoted = false;
    // Remembers that the current value had quotes, even after they closed. Without it, text behind
    // the closing quote would be joined to the value.
    bool wasQuoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one: "a ""b""" gives a "b". The second
                // is skipped so it can't close the value.
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    value += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                value += c;
            }
        } else if (c == '"' && value.empty() && !wasQuoted) {
            // Quotes open only at the start of a value; in ab"c the quote is an ordinary
            // character.
            quoted = wasQuoted = true;
        } else if (c == ';') {
            values.push_back(std::move(value));
            value.clear();
            wasQuoted = false;
        } else if (wasQuoted) {
            throw SourceError(where + ": text after a closing quote");
        } else {
            value += c;
        }
    }
    // Parse passes single lines, so a quoted value can't run on into the next one.
    if (quoted)
        throw SourceError(where + ": quote not closed");
    // The last value has no separator behind it. A line ending in ";" therefore yields an empty
    // last value, which counts as a column.
    values.push_back(std::move(value));
    return values;
}

} // namespace

SourceTable SourceTable::Parse(std::string_view utf8Text, const std::string& name)
{
    SourceTable table;
    table.name_ = name;
    int lineNumber = 0;
    size_t start = 0;
    while (start < utf8Text.size()) {
        size_t end = utf8Text.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8Text.size();
        std::string_view line = utf8Text.substr(start, end - start);
        start = end + 1;
        // Counted before empty lines and comments are skipped, so messages show the line as an
        // editor does.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = name + ":" + std::to_string(lineNumber);
        // The sources are UTF-8; a byte sequence that is none would turn into
        // "?" silently, so it is refused here.
        const std::string text = cp1252FromUtf8(line);
        // The way back must give the same bytes. This also catches valid characters that
        // Windows-1252 lacks.
        if (utf8FromCp1252(text) != line)
            throw SourceError(where + ": not UTF-8 text that Windows-1252 can hold");
        std::vector<std::string> values = SplitLine(text, where);
        if (table.headers_.empty()) {
            table.headers_ = std::move(values);
            continue;
        }
        if (values.size() != table.headers_.size())
            throw SourceError(where + ": " + std::to_string(values.size()) + " columns, the header has " +
                              std::to_string(table.headers_.size()));
        table.rows_.push_back(Row{lineNumber, std::move(values)});
    }
    if (table.headers_.empty())
        throw SourceError(name + ": no header line");
    return table;
}

SourceTable SourceTable::Load(const std::string& path)
{
    // Binary mode keeps the bytes as they are; Parse removes the "\r" of Windows line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SourceError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

// Finds columns by exact name, so their order in the file is free and extra columns do no harm.
size_t SourceTable::Column(const std::string& header) const
{
    for (size_t i = 0; i < headers_.size(); ++i)
        if (headers_[i] == header)
            return i;
    throw SourceError(name_ + ": no column \"" + header + "\"");
}

const std::string& SourceTable::Value(const Row& row, const std::string& header) const
{
    return row.values[Column(header)];
}

// Takes only digits with an optional leading minus; "+5", "1,5" or a blank before the number is
// refused. "-42" starts at index 1, builds 4 and then 42, and is negated at the end.
long SourceTable::Number(const Row& row, const std::string& header, long emptyValue) const
{
    const std::string& text = Value(row, header);
    if (text.empty())
        return emptyValue;
    size_t at = text[0] == '-' ? 1 : 0;
    // Catches a lone "-" and anything longer than ten characters, the sign included.
    if (at == text.size() || text.size() > 10)
        Fail(row, "\"" + header + "\" is no number: " + text);
    long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            Fail(row, "\"" + header + "\" is no number: " + text);
        value = value * 10 + (text[at] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// Always throws, so callers go on after it without a return. The message may quote cell values in
// 1252 and is turned back into UTF-8; the file name is used as it was given.
void SourceTable::Fail(const Row& row, const std::string& message) const
{
    throw SourceError(name_ + ":" + std::to_string(row.line) + ": " + utf8FromCp1252(message));
}

} // namespace zlv::mkdata
