#include "korvax/core/notification.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/links.h"

namespace korvax {

bool g_notificationArmed = false;

namespace {

bool g_notifyOn = true;
NotifyCallback g_callback = nullptr;
intptr_t g_userValue = 0;
NotifyEvent StartEvent()
{
    NotifyEvent event{};
    event.reserved = 0;
    event.kind = 0;
    event.database = nullptr;
    event.entryId = -1;
    event.ownerCategory = -1;
    event.busy = 0;
    event.isCategory = 0;
    event.value1 = kNotifyNoValue;
    event.value2 = 0;
    event.value3 = 0;
    return event;
}

NotifyEvent g_event = StartEvent();

// Owner category and is-category of an entry into the record.
void DescribeEntry(TDBManager& db, int32_t id)
{
    int32_t isCategory = 0;
    g_event.ownerCategory = db.GetOwnerCategory(id, &isCategory);
    g_event.isCategory = isCategory;
}

// One call of the callback; gives its result byte.
int32_t CallHost(TDBManager& db, int32_t kind, int32_t id)
{
    g_event.busy = 1;
    g_event.kind = kind;
    g_event.database = reinterpret_cast<KORVAX_DB>(&db);
    g_event.entryId = id;
    const int32_t result = g_callback(g_userValue, &g_event) & 0xFF;
    g_event.busy = 0;
    return result;
}

bool Vetoable(int32_t kind) { return kind == kNotifyLeavingCurrent || kind == kNotifyDeleting; }

bool PassedOn(int32_t kind)
{
    switch (kind) {
    case kNotifyDeleting:
    case kNotifyDeleted:
    case kNotifyEntryAdded:
    case kNotifyValueChanged:
    case kNotifyTreeChanged:
    case kNotifyExpanded:
        return false;
    default:
        return true;
    }
}


// Events raised by the callback's own engine calls, waiting for it to return.
// An event raised while a waiting one is delivered is one level deeper; the
// levels are bounded, so two hosts' callbacks answering each other's writes
// cannot run forever.
constexpr int32_t kMaxNotifyDepth = 16;
struct PendingEvent {
    TDBManager* db;
    int32_t kind, id, value1, value2, value3;
    int32_t depth;
};
std::deque<PendingEvent> g_pending;
int32_t g_deliveryDepth = 0;
bool g_delivering = false;

// One event to the host and along the link chains.
int32_t Deliver(TDBManager& db, int32_t kind, int32_t id, int32_t value1, int32_t value2, int32_t value3)
{
    DescribeEntry(db, id);
    g_event.value1 = value1;
    g_event.value2 = value2;
    g_event.value3 = value3;
    int32_t result = CallHost(db, kind, id);
    if (Vetoable(kind) && result == 0)
        return 0;
    if (!PassedOn(kind))
        return result;

    // Along every intact link chain, each database reached gets the event for
    // the entry its predecessor's current entry links to, once per call.
    TDBChainList chains;
    BuildLinkChains(&db, chains, -1, nullptr, 0);
    std::vector<TDBManager*> reached{&db};
    for (const auto& chain : chains) {
        if (!chain->Intact())
            continue;
        for (size_t j = 1; j < chain->databases.size(); ++j) {
            TDBManager& from = *chain->databases[j - 1];
            TDBManager& to = *chain->databases[j];
            const TDBFieldInfo* linkField = from.Field(chain->fieldIndexes[j - 1]);
            const std::optional<std::string_view> value =
                linkField ? from.GetValue(from.CurrentEntry(), *linkField) : std::nullopt;
            if (!value)
                break;
            const int32_t linkedId = LeadingEntryId(*value);
            if (linkedId == kIdNone)
                break;
            DescribeEntry(to, linkedId);
            if (kind == kNotifyCurrentChanged)
                to.SetCurrentEntry(linkedId);
            if (std::find(reached.begin(), reached.end(), &to) != reached.end())
                continue;
            reached.push_back(&to);
            result = CallHost(to, kind, linkedId);
            if (Vetoable(kind) && result == 0)
                return 0;
        }
    }
    return result;
}

// Delivers the waiting events in order (those of databases closed meanwhile
// are dropped); the record is left as the first call left it, as a delete
// reads the callback's answer back from it.
void DeliverPending()
{
    if (g_delivering || g_pending.empty())
        return;
    g_delivering = true;
    const NotifyEvent outer = g_event;
    while (!g_pending.empty()) {
        const PendingEvent event = g_pending.front();
        g_pending.pop_front();
        if (!g_callback || !g_notifyOn || !TDBPoolManager::Instance().Find(event.db))
            continue;
        g_deliveryDepth = event.depth;
        try {
            Deliver(*event.db, event.kind, event.id, event.value1, event.value2, event.value3);
        } catch (...) {
            g_deliveryDepth = 0;
            g_delivering = false;
            g_event = outer;
            g_pending.clear();
            throw;
        }
    }
    g_deliveryDepth = 0;
    g_delivering = false;
    g_event = outer;
}

} // namespace

NotifyEvent& CurrentNotifyEvent() { return g_event; }

void ResetNotificationState()
{
    g_notifyOn = true;
    g_callback = nullptr;
    g_notificationArmed = false;
    g_userValue = 0;
    g_event = StartEvent();
    g_pending.clear();
    g_deliveryDepth = 0;
    g_delivering = false;
}

bool NotificationReachesHost()
{
    return g_notifyOn && g_callback && g_event.busy != 1;
}

int32_t TDBManager::Notify(int32_t kind, int32_t id, int32_t value1, int32_t value2, int32_t value3)
{
    if (!g_notifyOn || !g_callback)
        return 1;
    // The record is the callback's until it returns: an event that its own
    // engine calls raise waits and is delivered after it, in order. A
    // waiting event cannot refuse what already happened.
    if (g_event.busy == 1) {
        if (g_deliveryDepth < kMaxNotifyDepth)
            g_pending.push_back({this, kind, id, value1, value2, value3, g_deliveryDepth + 1});
        return 1;
    }
    const int32_t result = Deliver(*this, kind, id, value1, value2, value3);
    DeliverPending();
    return result;
}

bool TDBManager::RaiseNotification(int32_t kind, int32_t id, int32_t value1)
{
    return (Notify(kind, id, value1, 0, 0) & 0xFF) != 0;
}

} // namespace korvax

using namespace korvax;

extern "C" {

KORVAX_API int32_t KORVAX_SetNotify(int32_t on)
{
    g_notifyOn = on != 0;
    g_notificationArmed = g_notifyOn && g_callback;
    return g_notifyOn ? 1 : 0;
}

KORVAX_API intptr_t KORVAX_SetNotification(NotifyCallback callback, intptr_t userValue)
{
    g_callback = callback;
    g_notificationArmed = g_notifyOn && g_callback;
    g_userValue = userValue;
    return g_userValue;
}

} // extern "C"
