#pragma once
// Change notification to the host: one process-wide callback, switch and
// event record. TDBManager::Notify raises an event; events about the current
// entry travel on along the database's link fields.

#include <cstdint>

#include "korvax/korvax.h"

namespace korvax {

// Event kinds: the names of korvax.h.
constexpr int32_t kNotifyLeavingCurrent = KORVAX_NOTIFY_LEAVING_CURRENT;
constexpr int32_t kNotifyCurrentChanged = KORVAX_NOTIFY_CURRENT_CHANGED;
constexpr int32_t kNotifyDeleting = KORVAX_NOTIFY_DELETING;
constexpr int32_t kNotifyDeleted = KORVAX_NOTIFY_DELETED;
constexpr int32_t kNotifyEntryAdded = KORVAX_NOTIFY_ADDED;
constexpr int32_t kNotifyValueChanged = KORVAX_NOTIFY_VALUE_CHANGED;
constexpr int32_t kNotifyTreeChanged = KORVAX_NOTIFY_TREE_CHANGED;
constexpr int32_t kNotifyExpanded = KORVAX_NOTIFY_EXPANDED;
constexpr int32_t kNotifyFiltersEdited = KORVAX_NOTIFY_FILTERS_EDITED;
constexpr int32_t kNotifyListSettingsEdited = KORVAX_NOTIFY_LIST_SETTINGS_EDITED;

// Value 1 of a kind that has no use for it.
constexpr int32_t kNotifyNoValue = KORVAX_NOTIFY_NO_VALUE;
// Value 1 of kind 8 when an entry's name changed.
constexpr int32_t kNotifyNameChanged = KORVAX_NOTIFY_NAME_CHANGED;

// The one event record of the process. A delete raising kind 3 reads value 2
// back from here after the call: the callback may change the delete mode.
NotifyEvent& CurrentNotifyEvent();

// True when an event raised now reaches the host's callback (switch on, a
// callback set, none running).
bool NotificationReachesHost();

// Switch on, no callback, user value 0 and the start values of the record.
void ResetNotificationState();

} // namespace korvax
