#pragma once
// Named filters of a database: lists of conditions on data fields, kept as
// structure (their meaning for a database is korvax/views/filter_conditions.h).
//
// Filter block of the database body (little-endian; string = int32 byte
// count, then the bytes):
//   byte version (1), string default filter name, int32 filter count, then
//   per filter: byte version (1), string name, int32 condition count, then
//   per condition: byte version (3), int16 connective, int16 operator,
//   byte exact, byte case-sensitive, byte reserved, byte starts-with
//   (version > 1), byte wildcard (version > 2), string opening text,
//   string closing text, string field name, string value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvax {

class TBaseFile;

// One condition.
struct TDBFilterParts {
    uint8_t version = 3;
    int16_t connective = 0;   // 0 nothing, 1 "and", 2 "or"
    std::string openingText;
    std::string fieldName;
    int16_t op = 2;           // 0 "<", 1 "<=", 2 "=", 3 "<>", 4 ">", 5 ">="
    std::string value;
    std::string closingText;
    uint8_t exact = 0;
    uint8_t caseSensitive = 0;
    uint8_t reserved = 0;
    uint8_t startsWith = 0;
    uint8_t wildcard = 0;

    void Write(TBaseFile& stream);
    void Read(TBaseFile& stream);
};

// A named filter.
struct TDBFilterPartsItem {
    uint8_t version = 1;
    std::vector<TDBFilterParts> conditions;
    std::string name;

    void Write(TBaseFile& stream);
    void Read(TBaseFile& stream);
};

class TDBFilterList {
public:
    uint8_t version = 1;
    std::vector<std::unique_ptr<TDBFilterPartsItem>> filters;
    std::string defaultName;

    // First filter whose name equals the name without regard to case.
    TDBFilterPartsItem* Find(const std::string& name) const;
    // Drops the filter's conditions and gives it this one; a new filter of
    // that name is appended when there is none.
    void SetSingleCondition(const std::string& name, const TDBFilterParts& condition);

    // Reading first drops every filter; a stream too short raises the
    // stream's exception (the filters read so far stay).
    void Write(TBaseFile& stream);
    void Read(TBaseFile& stream);
};

} // namespace korvax
