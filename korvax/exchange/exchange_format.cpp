// Reading and writing the bytes of the two exchange files (exchange_file.h
// holds the layout). Plain code without the engine, so the outside merge
// library writes and reads the same forms through it.

#include "korvax/exchange/exchange_file.h"

#include "platform/text.h"

#include <climits>
#include <cstring>

namespace korvax {

namespace {

// Reads little-endian values from bytes that came from outside: every read
// checks what is left first.
class ByteReader {
public:
    // Offset `at` lets Next resume in the middle of the bytes; it must not lie beyond their end,
    // as Remaining subtracts it unsigned.
    explicit ByteReader(std::string_view bytes, size_t at = 0) : bytes_(bytes), at_(at) {}

    size_t At() const { return at_; }
    size_t Remaining() const { return bytes_.size() - at_; }
    bool Int32(int32_t& value) { return Raw(&value, 4); }
    bool Int16(int16_t& value) { return Raw(&value, 2); }
    // A string as a view into the bytes; bytes checked before need no second
    // look for NUL bytes.
    bool View(std::string_view& text, bool checkNul = true)
    {
        int32_t length = 0;
        // The sign is tested before the cast, because a negative length would turn into a huge
        // size_t. On failure the position may already stand behind the length, so a reader that
        // has said false is not read further.
        if (!Int32(length) || length < 0 || static_cast<size_t>(length) > Remaining())
            return false;
        text = bytes_.substr(at_, static_cast<size_t>(length));
        // A value never holds a NUL byte: one inside a text is a broken file.
        if (checkNul && text.find('\0') != std::string_view::npos)
            return false;
        // Moved last, so a text refused for its NUL byte does not advance past its bytes.
        at_ += static_cast<size_t>(length);
        return true;
    }
    // An owning copy for values that must outlive the bytes; the NUL check applies here, and text
    // keeps its old value on failure.
    bool String(std::string& text)
    {
        std::string_view view;
        if (!View(view))
            return false;
        text.assign(view);
        return true;
    }

private:
    bool Raw(void* out, size_t size)
    {
        // Compared with what is left instead of adding size to at_, so the test itself cannot
        // overflow.
        if (Remaining() < size)
            return false;
        // Copied bytewise because a value may start at an odd address: strings of odd length shift
        // whatever follows them.
        std::memcpy(out, bytes_.data() + at_, size);   // the machine is little-endian, as the files
        at_ += size;
        return true;
    }

    std::string_view bytes_;
    size_t at_ = 0;
};

// Gives back false so that a check can store its reason and leave in one statement; reason may be
// null.
bool Refuse(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

void PutExchangeInt32(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void PutExchangeInt16(std::string& out, int16_t value) { out.append(reinterpret_cast<const char*>(&value), 2); }
void PutExchangeString(std::string& out, std::string_view text)
{
    // Up to the first NUL, as a value never holds one.
    text = text.substr(0, text.find('\0'));
    // Counted after the cut, so that count and bytes agree: a text of 'ab', NUL, 'cd' is written
    // as the count 2 and 'ab'.
    PutExchangeInt32(out, static_cast<int32_t>(text.size()));
    out.append(text);
}

// Two passes over the same bytes: this one proves that the header, the columns and each cell fit,
// then leaves the position at the first row for Next. After a refusal the reader is in its reset
// state with no rows, while the header may be partly filled and is not to be used.
bool ImportExchangeRows::Open(std::string_view bytes, ImportExchangeFile& file, std::string* reason)
{
    *this = ImportExchangeRows();
    file = ImportExchangeFile();
    ByteReader in(bytes);
    int32_t rowCount = 0;
    int16_t columnCount = 0;
    if (!in.Int32(rowCount) || !in.Int32(file.connection) || !in.Int32(file.highestEntryId) ||
        !in.Int32(file.reserved) || !in.Int16(file.mySql) || !in.String(file.databaseName) ||
        !in.String(file.tableName) || !in.String(file.keyColumnName) || !in.Int16(columnCount) ||
        !in.Int16(file.categoryColumnCount) || !in.Int16(file.mode))
        return Refuse(reason, "header cut off");
    if (rowCount < 0 || columnCount < 0)
        return Refuse(reason, "negative count");
    if (file.mode < kImportReplace || file.mode > kImportLinked)
        return Refuse(reason, "unknown import mode");
    if (file.categoryColumnCount < 0 || file.categoryColumnCount > columnCount)
        return Refuse(reason, "category column count out of range");
    // The id counter is raised past it, so it must leave room.
    if (file.highestEntryId < -1 || file.highestEntryId >= INT32_MAX - 1)
        return Refuse(reason, "highest entry id out of range");
    // A column takes at least 8 bytes, a cell at least 4.
    if (static_cast<size_t>(columnCount) * 8 > in.Remaining())
        return Refuse(reason, "column list cut off");
    file.columns.resize(static_cast<size_t>(columnCount));
    for (ImportColumn& column : file.columns)
        if (!in.String(column.name) || !in.Int16(column.sqlType) || !in.Int16(column.decimals))
            return Refuse(reason, "column list cut off");
    // Mode 3 appends the row key, so 3 columns make 4 cells per row there and 3 in the other
    // modes.
    const size_t cells = static_cast<size_t>(columnCount) + (file.mode == kImportLinked ? 1 : 0);
    // With no cells the size test below would compare 0 and let through whatever row count the
    // header claims.
    if (cells == 0 && rowCount > 0)
        return Refuse(reason, "rows without columns");
    // Multiplied in 64 bits, as the row count alone can come near INT32_MAX. For example, 10 rows
    // of 3 cells need at least 120 bytes for their length counts.
    if (static_cast<uint64_t>(rowCount) * cells * 4 > in.Remaining())
        return Refuse(reason, "rows cut off");
    // Every cell is checked now; Next reads them again.
    const size_t rowsAt = in.At();
    std::string_view cell;
    for (uint64_t n = static_cast<uint64_t>(rowCount) * cells; n > 0; --n)
        if (!in.View(cell))
            return Refuse(reason, "rows cut off");
    // A remainder means that the counts and the contents disagree, so the file is refused instead
    // of being read in part.
    if (in.Remaining() != 0)
        return Refuse(reason, "bytes after the last row");
    // The members are set after the last check, which is what lets Next rely on them.
    bytes_ = bytes;
    at_ = rowsAt;
    rowCount_ = static_cast<size_t>(rowCount);
    cellsPerRow_ = cells;
    return true;
}

// The caller's vector is resized and filled again for each row, so its views hold the current row;
// those of earlier rows stay valid as long as the bytes do, if the caller copied them.
bool ImportExchangeRows::Next(std::vector<std::string_view>& cells)
{
    if (rowsRead_ >= rowCount_)
        return false;
    ByteReader in(bytes_, at_);
    cells.resize(cellsPerRow_);
    for (std::string_view& cell : cells)
        if (!in.View(cell, false))
            return false;   // not after Open said yes
    // Stored once the row is complete, so a failed read leaves the reader at the start of that
    // row.
    at_ = in.At();
    ++rowsRead_;
    return true;
}

bool ReadImportExchangeFile(std::string_view bytes, ImportExchangeFile& file, std::string* reason)
{
    ImportExchangeRows rows;
    if (!rows.Open(bytes, file, reason))
        return false;
    file.rows.resize(rows.RowCount());
    std::vector<std::string_view> cells;
    for (auto& row : file.rows) {
        // The result needs no test: the loop asks for exactly the number of rows that Open has
        // checked.
        rows.Next(cells);
        row.assign(cells.begin(), cells.end());
    }
    return true;
}

char DefinitionSeparator(int type, const std::string& userSeparator)
{
    switch (type) {
    case 0: return '\t';
    case 1: return ';';
    case 2: return ',';
    case 3: return ' ';
    case 4: return userSeparator.empty() ? ';' : userSeparator[0];
    // Codes 33 to 126 stand for themselves: 124 gives '|', while 32 or 200 falls back to ';'.
    default: return type > 32 && type < 127 ? static_cast<char>(type) : ';';
    }
}

bool IsTextFileName(const std::string& path)
{
    for (const char* ending : {".txt", ".csv", ".tab", ".asc"})
        if (zlv::endsWithNoCase(path, ending))
            return true;
    return false;
}

// Writes in the order in which Open reads. The row and column counts come from the vectors, but
// mode and category count are taken as given. A row must bring one cell per column, plus the key
// in mode 3; this is not checked here, and a wrong number would shift the cells of the rows after
// it.
std::string WriteImportExchangeFile(const ImportExchangeFile& file)
{
    std::string out;
    PutExchangeInt32(out, static_cast<int32_t>(file.rows.size()));
    PutExchangeInt32(out, file.connection);
    PutExchangeInt32(out, file.highestEntryId);
    PutExchangeInt32(out, file.reserved);
    PutExchangeInt16(out, file.mySql);
    PutExchangeString(out, file.databaseName);
    PutExchangeString(out, file.tableName);
    PutExchangeString(out, file.keyColumnName);
    PutExchangeInt16(out, static_cast<int16_t>(file.columns.size()));
    PutExchangeInt16(out, file.categoryColumnCount);
    PutExchangeInt16(out, file.mode);
    for (const ImportColumn& column : file.columns) {
        PutExchangeString(out, column.name);
        PutExchangeInt16(out, column.sqlType);
        PutExchangeInt16(out, column.decimals);
    }
    for (const auto& row : file.rows)
        for (const std::string& cell : row) PutExchangeString(out, cell);
    return out;
}

// Each row needs one pair per column, since the reader finds the row borders by counting alone.
std::string WriteExportExchangeFile(const ExportExchangeFile& file)
{
    std::string out;
    PutExchangeInt32(out, static_cast<int32_t>(file.rows.size()));
    PutExchangeInt16(out, static_cast<int16_t>(file.columns.size()));
    for (const ExportColumn& column : file.columns) {
        PutExchangeString(out, column.name);
        PutExchangeString(out, column.caption);
        PutExchangeInt16(out, column.sqlType);
        PutExchangeInt32(out, column.width);
    }
    for (const auto& row : file.rows)
        for (const auto& [stored, shown] : row) {
            PutExchangeString(out, stored);
            PutExchangeString(out, shown);
        }
    return out;
}

bool ReadExportExchangeFile(std::string_view bytes, ExportExchangeFile& file)
{
    file = ExportExchangeFile();
    ByteReader in(bytes);
    int32_t rowCount = 0;
    int16_t columnCount = 0;
    if (!in.Int32(rowCount) || !in.Int16(columnCount) || rowCount < 0 || columnCount < 0)
        return false;
    // The least a column takes is 14 bytes: two empty strings with 4 each, the SQL type with 2 and
    // the width with 4.
    if (static_cast<size_t>(columnCount) * 14 > in.Remaining())
        return false;
    file.columns.resize(static_cast<size_t>(columnCount));
    for (ExportColumn& column : file.columns)
        if (!in.String(column.name) || !in.String(column.caption) || !in.Int16(column.sqlType) ||
            !in.Int32(column.width))
            return false;
    if (static_cast<uint64_t>(rowCount) * static_cast<size_t>(columnCount) * 8 > in.Remaining())
        return false;
    file.rows.resize(static_cast<size_t>(rowCount));
    for (auto& row : file.rows) {
        row.resize(static_cast<size_t>(columnCount));
        for (auto& [stored, shown] : row)
            if (!in.String(stored) || !in.String(shown))
                return false;
    }
    // Bytes left over make the file invalid although the rows have been read; the result counts
    // only when this is true.
    return in.Remaining() == 0;
}

} // namespace korvax
