#pragma once
// .dbd files built byte by byte for every file version, from the layout of
// the header and body tables, without the engine's writer. A fixture holds
// one data field "Name", a category "Kunden" (entry 0) and in it a record
// "Meier" (entry 1) whose value is "Meier GmbH".

#include <cstdint>
#include <string>
#include <vector>

namespace korvax::test {

class Bytes {
public:
    Bytes& i8(uint8_t v) { data.push_back(char(v)); return *this; }
    Bytes& i16(int16_t v) { return i8(uint8_t(uint16_t(v))).i8(uint8_t(uint16_t(v) >> 8)); }
    Bytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            i8(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& str(const std::string& s) { i32(int32_t(s.size())); data += s; return *this; }
    Bytes& raw(const std::string& s) { data += s; return *this; }
    Bytes& zeros(size_t n) { data.append(n, '\0'); return *this; }
    Bytes& time(uint16_t year, uint16_t month, uint16_t day)
    {
        const uint16_t parts[8] = {year, month, 0, day, 12, 30, 15, 250};
        for (uint16_t p : parts)
            i16(int16_t(p));
        return *this;
    }
    std::string data;
};

constexpr int32_t kYmra = 0x41524D59;
constexpr int32_t kNewMagic = 0x0427EEF3;
inline const std::string kFixtureGuid = "11111111-2222-3333-4444-555555555555";
inline const std::string kRecordGuid = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEE0";

// One text field at a value position, type description of version 4.
inline void AppendField(Bytes& b, const std::string& name, int16_t position)
{
    b.i32(kYmra).i32(1).i32(0).str(name).i16(position).i8(0).i8(1);
    b.i32(4).i32(0).i16(0).i16(0).i32(0).i32(-1).i16(2);
    b.zeros(10).zeros(10).i8(0).i8(0).i8(0).zeros(10).zeros(10);
    b.i8(0).i8(0).i8(1).i8(1).i8(0);
    b.str("%d.%m.%Y").str("").str("").str("").str("").str("");
    b.i8(0).i8(0).i8(0).str("");
    b.str(name);   // caption
}

struct FixtureOptions {
    int16_t version = 14;
    std::vector<int16_t> fieldPositions = {0};
    bool oldRecordForm = false;   // record data in the older "YMRA" form
    bool endMarker = true;
    int32_t categoryMagic = kYmra;
    int32_t entryMagic = kYmra;
    int32_t recordSiblingPosition = 0;
};

// The body of the fixture for a file version.
inline std::string FixtureBody(const FixtureOptions& o)
{
    Bytes b;
    if (o.version >= 2)
        b.i32(1).i32(2).i32(2);
    b.i16(int16_t(o.fieldPositions.size()));
    for (size_t i = 0; i < o.fieldPositions.size(); ++i)
        AppendField(b, i == 0 ? "Name" : "Feld" + std::to_string(i), o.fieldPositions[i]);
    // List view and sort settings: the older form before version 5, with
    // one sort setting of one key; the current form after.
    if (o.version < 5) {
        b.i32(kYmra).i32(1);
        b.i32(kYmra).i32(1).i32(0).i8(1).i32(-2).i8(0).i8(1).str("Nach Name");
        b.i32(1).i32(kYmra).i32(2).i32(0).i8(255).i8(1).i8(0).i8(0).i32(100).str("Name").str("").i32(0);
        b.i32(0);
    } else {
        b.i32(kNewMagic).i32(1).str("").i32(0);
    }
    if (o.version >= 4)
        b.str("Standard");
    if (o.version >= 3)
        b.i32(0);
    if (o.version >= 5) {
        // One filter with one condition of version 3.
        b.i8(1).str("Alle Meier").i32(1);
        b.i8(1).str("Alle Meier").i32(1);
        b.i8(3).i16(0).i16(0).i8(0).i8(0).i8(0).i8(1).i8(0).str("").str("").str("Name").str("Meier");
    }
    for (int16_t from : {6, 7, 8, 9, 10, 14})
        if (o.version >= from)
            b.i32(kNewMagic).i32(1).str("").i32(0);
    // Categories.
    b.i32(1).i32(o.categoryMagic).i32(0).i32(-2).i32(0).i8(1).str("Kunden").str("Kunden");
    // Record data: the category's and the record's.
    b.i32(2);
    const struct {
        int32_t key;
        const char* title;
        const char* value;
    } data[] = {{0, "", ""}, {1, "Meier", "Meier GmbH"}};
    for (const auto& d : data) {
        Bytes entry;
        entry.i32(d.key).i32(1).time(2024, 3, 14).time(2023, 1, 2);
        if (o.oldRecordForm)
            entry.i32(0).i32(0);
        entry.i8(0);
        if (!o.oldRecordForm)
            entry.str(kRecordGuid.substr(0, kRecordGuid.size() - 1) + std::to_string(d.key));
        entry.str(d.title).i32(int32_t(o.fieldPositions.size()));
        for (size_t i = 0; i < o.fieldPositions.size(); ++i)
            entry.str(i == 0 ? d.value : "");
        if (o.oldRecordForm)
            b.i32(kYmra);
        else
            b.i32(kNewMagic).i8(2);
        b.i32(int32_t(entry.data.size() + 4)).raw(entry.data);
    }
    // Entries.
    b.i32(2);
    b.i32(o.entryMagic).i32(0).i32(0).i32(0).i8(1).i32(0).i16(3).i32(-1).i32(-1).i32(-1);
    b.i32(kYmra).i32(1).i32(0).i32(1).i8(0).i32(o.recordSiblingPosition).i16(3).i32(5).i32(6).i32(7);
    if (o.endMarker)
        b.i32(kYmra);
    return b.data;
}

// A whole plain file of the version.
inline std::string FixtureFile(const FixtureOptions& o)
{
    const std::string body = FixtureBody(o);
    Bytes b;
    b.i32(kYmra).i16(o.version).i32(0).i8(0).i8(0).i32(int32_t(body.size())).i32(int32_t(body.size()));
    if (o.version >= 11)
        b.str(kFixtureGuid);
    if (o.version >= 12)
        b.i32(1);
    if (o.version >= 13)
        b.i8(1);
    return b.data + body;
}

} // namespace korvax::test
