#pragma once
// The body of a .dbd file: everything a database holds, in one fixed order.
// The version is the file version of the header; a block an older file lacks
// leaves its part of the database empty.
//
//   #  block                                                   present
//   1  int32 next category key, next data key, next entry id   from 2
//   2  int16 field count, the fields (field_stored_form.cpp)   always
//   3  list view and sort settings block (list_sort_settings.h) always
//   4  string name of the default print set-up                 from 4
//   5  int32 count, the print set-ups                          from 3
//   6  named filters block (filter_list.h)                     from 5
//   7-11 settings: clipboard 6, field configuration 7, file export 8,
//        e-mail 9, replace 10;  12 calculation 14
//  13  int32 count, category entries                           always
//  14  int32 count, record-data entries                        always
//  15  int32 count, entries                                    always
//  16  int32 "YMRA" end marker                                 always
//
// Category entry: int32 "YMRA", int32 key, int32 parent key, int32 stored
//   value, byte expanded, string name, string fallback name.
// Record-data entry: int32 0x0427EEF3, byte form version (2), int32 size
//   from this field to the entry's end, int32 data key, int32 reference
//   count, SYSTEMTIME change, SYSTEMTIME creation, byte changed, string
//   identifier, string title, int32 value count and the value strings.
//   Older form: int32 "YMRA", int32 size, int32 key, int32 references, two
//   SYSTEMTIMEs, two skipped int32, byte changed, title, values.
// Entry: int32 "YMRA", int32 id, int32 category key, int32 data key, byte
//   is-category, int32 sibling position, int16 3 (skipped), 3 x int32 user
//   values.
// Temporary entries and record data are not written and not counted.

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvax {

class TBaseFile;
class TBodyReadStream;
class TDBManager;
struct TDBCategoryData;

class TDBBody {
public:
    // Writes blocks 1 to 16 at the stream's position.
    static void Write(TDBManager& db, TBaseFile& stream);

    // Reads a whole body of the file version into an empty database. False
    // for a missing magic, a refused block, a count, key or field position
    // that does not fit, or bytes that end early.
    static bool Read(TDBManager& db, std::string_view body, int16_t version);
    static bool Read(TDBManager& db, TBodyReadStream& stream, int16_t version);
    // After a read that succeeded (and once the body's bytes are let go):
    // parents, counters, the entries in the views, the current entry.
    static void PlaceEntries(TDBManager& db);

    // Moves everything that reading fills from a freshly read object into
    // the database (whose old contents go to the fresh object).
    static void TakeOver(TDBManager& db, TDBManager& fresh);

private:
    static bool ReadBlocks(TDBManager& db, TBodyReadStream& stream, int16_t version);
    static bool ReadTables(TDBManager& db, TBodyReadStream& stream);
    static bool RepairFieldPositions(TDBManager& db);
    static std::vector<TDBCategoryData*> PlacementOrder(TDBManager& db);
    static void FitSiblingPositions(TDBManager& db, const std::vector<TDBCategoryData*>& all);
};

} // namespace korvax
