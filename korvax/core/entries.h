#pragma once
// The three kinds of objects in which a database keeps its entries: the
// entry header of every record and category, the definition of a category,
// and the record data (title, one stored value per field, time stamps).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvax/base/small_block_heap.h"
#include "korvax/core/value_list.h"
#include "korvax/korvax.h"
#include "platform/win_time.h"

namespace korvax {

struct TDBNode;

constexpr uint32_t kEntryTag = 0x3CADDB;

// Ids with fixed meanings.
constexpr int32_t kIdNone = KORVAX_ID_NONE;
constexpr int32_t kIdRoot = KORVAX_ID_ROOT;
constexpr int32_t kIdFirst = KORVAX_ID_FIRST;
constexpr int32_t kIdCurrent = KORVAX_ID_CURRENT;
constexpr int32_t kIdLast = KORVAX_ID_LAST;
constexpr int32_t kIdFirstSibling = KORVAX_ID_FIRST_SIBLING;
constexpr int32_t kIdNext = KORVAX_ID_NEXT;
constexpr int32_t kIdPrevious = KORVAX_ID_PREVIOUS;

// The header of one record or category.
struct TDBCategoryData : TSmallBlockObject {
    uint32_t tag = kEntryTag;
    int32_t id = -1;
    // A category's own key; for a record the key of the category holding it
    // (-2 top level, -1 created with parent -1).
    int32_t categoryKey = -1;
    int32_t dataKey = -1;
    bool isCategory = false;
    int32_t siblingPosition = -1;
    int32_t userData[3] = {-1, -1, -1};
    uint8_t flagBytes[2] = {0, 0};
    uint8_t printMark = 0;     // set by the print preparation, not stored
    TDBNode* node = nullptr;   // the entry's node in the default view
    bool imported = false;
    bool temporary = false;    // not saved until it receives a value
    int32_t sqlRowKey = -1;
};

struct TDBCategoryDef {
    uint32_t tag = kEntryTag;
    int32_t key = -1;
    int32_t parentKey = -1;
    int32_t storedValue = 0;
    std::string name;
    std::string fallbackName;
    bool expanded = false;
    uint8_t extraByte = 0;
};

constexpr uint8_t kRecordDataFormVersion = 2;

struct TDBRecordData : TSmallBlockObject {
    uint32_t tag = kEntryTag;
    TValueList values;   // one per field, at the field's value position
    int32_t dataKey = -1;
    std::string title;
    zlv::SYSTEMTIME changeTime;
    zlv::SYSTEMTIME creationTime;
    bool changed = false;
    std::string identifier;
    int32_t storedSize = 0;
    uint8_t storedFormVersion = kRecordDataFormVersion;
    int32_t referenceCount = 1;
    bool imported = false;
    bool temporary = false;

    // False for a position outside the list.
    bool SetValue(int32_t position, std::string_view text) { return values.Set(position, text); }
    // The value at a position, or nothing outside the list.
    std::optional<std::string_view> Value(int32_t position) const { return values.Get(position); }
};

} // namespace korvax
