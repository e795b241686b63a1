#pragma once
// Change notification to the host: one process-wide callback, switch and
// event record. TDBManager::Notify raises an event; events about the current
// entry travel on along the database's link fields.

#include <cstdint>

#include "korvax/korvax.h"

namespace korvax {

// Event kinds (5, 7, 11 and 13 are never raised).
constexpr int32_t kNotifyLeavingCurrent = 1;
constexpr int32_t kNotifyCurrentChanged = 2;
constexpr int32_t kNotifyDeleting = 3;
constexpr int32_t kNotifyDeleted = 4;
constexpr int32_t kNotifyEntryAdded = 6;
constexpr int32_t kNotifyValueChanged = 8;
constexpr int32_t kNotifyTreeChanged = 9;
constexpr int32_t kNotifyExpanded = 10;
constexpr int32_t kNotifyFiltersEdited = 12;
constexpr int32_t kNotifyListSettingsEdited = 14;

// Value 1 of a kind that has no use for it.
constexpr int32_t kNotifyNoValue = -10;
// Value 1 of kind 8 when an entry's name changed.
constexpr int32_t kNotifyNameChanged = -8;

// The one event record of the process. A delete raising kind 3 reads value 2
// back from here after the call: the callback may change the delete mode.
NotifyEvent& CurrentNotifyEvent();

// Switch on, no callback, user value 0 and the start values of the record.
void ResetNotificationState();

} // namespace korvax
