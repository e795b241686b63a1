#pragma once
// The identity table of a database: record data found by the identifier
// text. It is a snapshot of the record-data table when it was built; the
// texts are looked up again at every comparison.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvax {

class TDBManager;

// The hash of a text: sum of i * 6293815^i * c_i over the characters
// (signed bytes, 32-bit wrap-around). skipBlanks passes blanks and tabs
// before each character.
uint32_t IdentityHash(std::string_view text, bool skipBlanks);

class TIdentityTable {
public:
    explicit TIdentityTable(int32_t bucketCount);

    // Empties the table, then adds every record data of the database in
    // the order of its record-data table.
    void Build(TDBManager& db);
    void Clear();
    // The data key of the first item (the one added last among equals)
    // whose identity text equals the text, case-sensitively.
    bool Find(TDBManager& db, std::string_view text, int32_t& dataKey) const;

    int32_t BucketCount() const { return static_cast<int32_t>(buckets_.size()); }

private:
    // Each bucket keeps its items in the order added; the front of the
    // list is the back of the vector.
    std::vector<std::vector<int32_t>> buckets_;
};

// The database's table, made (empty) on first use.
TIdentityTable& IdentityTableOf(TDBManager& db);

} // namespace korvax
