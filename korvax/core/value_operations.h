#pragma once
// The work of the exports that write and read values, one home each, for the
// exports and for the engine's own callers (the query language). Each gives an error
// code (kErrorNone when done) and leaves the last error code alone: only an
// export's frame sets it.

#include <cstdint>
#include <optional>
#include <string>

#include "korvax/core/frame.h"
#include "platform/win_time.h"

namespace korvax {

class TDBManager;
struct TDBRecordData;

// Stores a value of a field in an entry (id: any id, resolved in place):
// brought into stored form, validated with check. refusal (may be null)
// receives the field's error text when validation refuses the value.
ErrorCode SetValue(TDBManager& db, int32_t fieldIndex, const char* value, int32_t& id, bool check,
                   std::optional<std::string>* refusal, void* messageWindow);

// A value of a field in an entry (id: any id, resolved here) as the host
// reads it. raw: the stored form itself, followed by a zero byte and valid
// while the entry's data stays as it is; otherwise the display form, kept in
// display. text is set only when done.
ErrorCode GetValueText(TDBManager& db, int32_t fieldIndex, int32_t id, bool raw, bool yesNoAsText,
                       TResultBuffer& display, const char*& text);

// An entry's (any id, resolved here) three special values. kErrorCursor
// without the entry, kErrorSpecialSlot for a slot outside 0..2; the root
// takes no value (it has no stored header, the value would never be saved).
ErrorCode GetSpecialData(TDBManager& db, int32_t slot, int32_t id, int32_t& value);
ErrorCode SetSpecialData(TDBManager& db, int32_t slot, int32_t value, int32_t id);

// A record's (any id, resolved here) time stamps, changed flag and
// identifier. kErrorCursor without the entry, kErrorTargetData for an entry
// without record data.
ErrorCode GetRecordExtras(TDBManager& db, int32_t id, const TDBRecordData*& data);
struct RecordExtrasChange {
    std::optional<zlv::SYSTEMTIME> created;
    std::optional<zlv::SYSTEMTIME> changed;
    std::optional<bool> changedFlag;
    const char* identifier = nullptr;
};
// Sets the parts given; marks the database modified.
ErrorCode SetRecordExtras(TDBManager& db, int32_t id, const RecordExtrasChange& change);

} // namespace korvax
