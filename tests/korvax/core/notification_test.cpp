// Change notification: the callback's veto, its re-entrance guard, the
// switch, the event record, and events passed on along link fields.

#include <functional>
#include <string>
#include <vector>

#include "linked_databases.h"

namespace korvax::test {
namespace {

// Records the events the engine raises and compares them, in order, with the expected ones. SetUp
// registers one static callback, which reaches the running test through current, stores the event
// in seen, and then lets the test's answer function decide the return value. Tests usually build
// their data first, clear seen, and trigger the one action they examine. Later tests link several
// databases and check which of them are told about an entry and whether their current entry moves.
class NotificationTest : public LinkedDatabasesTest {
protected:
    void SetUp() override
    {
        LinkedDatabasesTest::SetUp();
        // Must be set before the callback is registered, since the callback dereferences it.
        current = this;
        KORVAX_SetNotification(&NotificationTest::Callback, 4711);
    }
    void TearDown() override
    {
        current = nullptr;
        LinkedDatabasesTest::TearDown();
    }

    static int32_t Callback(intptr_t userValue, NotifyEvent* event)
    {
        EXPECT_EQ(userValue, 4711);
        EXPECT_EQ(event->busy, 1);
        // Recorded before answer runs, so an answer that calls the engine finds its own event
        // already in seen. The fields follow the order used in the expected lists: kind, database,
        // entry, owner category, category flag, value.
        current->seen.push_back({event->kind, event->database, event->entryId, event->ownerCategory,
                                 event->isCategory, event->value1});
        // Without an answer function the callback returns 1, which agrees to everything.
        return current->answer ? current->answer(*event) : 1;
    }

    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> result;
        for (const SeenEvent& event : seen)
            result.push_back(event.kind);
        return result;
    }

    // The engine takes a plain function, so the instance is found through this static; the user
    // value is merely checked to arrive unchanged.
    static inline NotificationTest* current = nullptr;
    std::vector<SeenEvent> seen;
    std::function<int32_t(const NotifyEvent&)> answer;
};

TEST_F(NotificationTest, SettersGiveBackWhatTheyStored)
{
    // The switch is stored as 0 or 1, so 5 comes back as 1; the user value is kept as it is, so -3
    // comes back as -3.
    EXPECT_EQ(KORVAX_SetNotify(5), 1);
    EXPECT_EQ(KORVAX_SetNotify(0), 0);
    EXPECT_EQ(KORVAX_SetNotification(nullptr, -3), -3);
}

TEST_F(NotificationTest, AddRecordRaisesLeavingAddedAndCurrentInThatOrder)
{
    // The first record gives the database a current entry, so the leaving event below has a real
    // id to name.
    const int32_t first = addRecord();
    seen.clear();
    const int32_t second = addRecord();
    ASSERT_GE(second, 0);
    const std::vector<SeenEvent> expected = {
        {kNotifyLeavingCurrent, db, first, -2, 0, kNotifyNoValue},
        {kNotifyEntryAdded, db, second, -2, 0, kNotifyNoValue},
        {kNotifyCurrentChanged, db, second, -2, 0, kNotifyNoValue},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(CurrentNotifyEvent().busy, 0);
}

// A refusal counts only where the host is asked (kinds 1 and 3).
TEST_F(NotificationTest, RefusingTheLeaveStopsAddRecordButRefusingTheAddChangesNothing)
{
    // 0x100 is not zero, yet it refuses: its low byte is zero. A test of the whole integer against
    // zero would take it for consent.
    answer = [](const NotifyEvent& event) { return event.kind == kNotifyLeavingCurrent ? 0x100 : 1; };
    EXPECT_EQ(addRecord(), -1);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCancelled);
    EXPECT_EQ(of(db).EntryCount(), 0);
    // The refusal comes before anything is created, so no added or current event follows. The
    // leave is asked even though the database is still empty.
    EXPECT_EQ(kinds(), std::vector<int32_t>{kNotifyLeavingCurrent});

    // The added event reports something already done; its answer of 0 is ignored and the record
    // stays and becomes current.
    answer = [](const NotifyEvent& event) { return event.kind == kNotifyEntryAdded ? 0 : 1; };
    const int32_t id = addRecord();
    EXPECT_GE(id, 0);
    EXPECT_EQ(of(db).EntryCount(), 1);
    EXPECT_EQ(of(db).CurrentEntry(), id);
}

TEST_F(NotificationTest, RefusingTheLeaveStopsDuplicateRecord)
{
    const int32_t id = addRecord();
    // Set after addRecord, which raises the same leaving event and would otherwise be refused
    // itself.
    answer = [](const NotifyEvent& event) { return event.kind == kNotifyLeavingCurrent ? 0 : 1; };
    EXPECT_EQ(KORVAX_DuplicateRecord(db, id, -2, "copy"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), kErrorCancelled);
    EXPECT_EQ(of(db).EntryCount(), 1);
}

// An event raised by the callback's own engine calls waits until the
// callback returns and then arrives, in order; the record is left as the
// outer call left it.
TEST_F(NotificationTest, EngineCallsOfTheCallbackRaiseTheirEventsAfterItAndLeaveTheOuterEvent)
{
    const int32_t name = addField("Name");
    const int32_t other = addField("Anderes");
    const int32_t id = addRecord();
    seen.clear();
    int writes = 0;
    answer = [&](const NotifyEvent& event) {
        // The counter is touched only for changes of name, and only the first of them writes
        // again. Without it the event of the "second" write would start another round.
        if (event.kind == kNotifyValueChanged && event.value1 == name && writes++ == 0) {
            EXPECT_EQ(KORVAX_SetData(db, other, "inner", id, 0, nullptr, nullptr), 1);
            EXPECT_EQ(KORVAX_SetData(db, name, "second", id, 0, nullptr, nullptr), 1);
            EXPECT_EQ(seen.size(), 1u) << "nothing arrives while the callback runs";
        }
        return 1;
    };
    ASSERT_EQ(KORVAX_SetData(db, name, "outer", id, 0, nullptr, nullptr), 1);
    // The outer event comes first, then the two waiting ones in the order of their writes.
    const std::vector<SeenEvent> expected = {
        {kNotifyValueChanged, db, id, -2, 0, name},
        {kNotifyValueChanged, db, id, -2, 0, other},
        {kNotifyValueChanged, db, id, -2, 0, name},
    };
    EXPECT_EQ(seen, expected);
    // Only the events wait; the nested writes take effect at once. So "second", written while the
    // outer event was being delivered, is what remains in name.
    EXPECT_EQ(raw(other, id), "inner");
    EXPECT_EQ(raw(name, id), "second");
    const NotifyEvent& event = CurrentNotifyEvent();
    EXPECT_EQ(event.kind, kNotifyValueChanged);
    EXPECT_EQ(event.entryId, id);
    EXPECT_EQ(event.value1, name);
    EXPECT_EQ(event.busy, 0);
}

// A callback that answers every change with another write ends: the waiting
// events are bounded in depth.
TEST_F(NotificationTest, CallbacksAnsweringEachWriteWithAnotherEndAtTheDepthBound)
{
    const int32_t name = addField("Name");
    const int32_t id = addRecord();
    seen.clear();
    int writes = 0;
    // Each event causes one more write, so this would go on forever without a bound.
    answer = [&](const NotifyEvent& event) {
        if (event.kind == kNotifyValueChanged)
            KORVAX_SetData(db, name, std::to_string(++writes).c_str(), id, 0, nullptr, nullptr);
        return 1;
    };
    ASSERT_EQ(KORVAX_SetData(db, name, "0", id, 0, nullptr, nullptr), 1);
    // The write of "0" raises the first event and sixteen waiting levels follow. The seventeenth
    // callback still writes, which makes 17 writes, but the event of that last write is not
    // delivered.
    EXPECT_EQ(seen.size(), 17u) << "the first event and sixteen levels of waiting ones";
    EXPECT_EQ(writes, 17);
    // Removes the writing answer so that the next call raises a single event: 17 + 1 = 18.
    // Reaching the bound must not leave the notification blocked.
    answer = nullptr;
    ASSERT_EQ(KORVAX_SetData(db, name, "x", id, 0, nullptr, nullptr), 1);
    EXPECT_EQ(seen.size(), 18u) << "after the bound events arrive again";
}

TEST_F(NotificationTest, SwitchedOffNothingArrivesAndNothingIsRefused)
{
    // This answer would refuse each leave, so the two successful adds show that the callback is
    // not consulted at all.
    answer = [](const NotifyEvent&) { return 0; };
    EXPECT_EQ(KORVAX_SetNotify(0), 0);
    EXPECT_GE(addRecord(), 0);
    EXPECT_GE(addRecord(), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(of(db).EntryCount(), 2);
}

TEST_F(NotificationTest, EventsAboutCategoriesAndMissingEntriesCarryTheirOwner)
{
    const int32_t category = KORVAX_AddCategory(db, -2, "Kunden");
    const int32_t inside = addRecord(category);
    seen.clear();
    // An entry that does not exist is reported with owner -1 and the category flag set.
    of(db).Notify(kNotifyDeleted, 999, kNotifyNoValue);
    of(db).Notify(kNotifyValueChanged, category, kNotifyNameChanged);
    of(db).Notify(kNotifyValueChanged, inside, 0);
    // A category is given as its own owner, while a record names the category it lies in.
    const std::vector<SeenEvent> expected = {
        {kNotifyDeleted, db, 999, -1, 1, kNotifyNoValue},
        {kNotifyValueChanged, db, category, category, 1, kNotifyNameChanged},
        {kNotifyValueChanged, db, inside, category, 0, 0},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(NotificationTest, TheStartRecordAndADatabaseFreeCallRaiseNothing)
{
    ResetNotificationState();
    // After the reset the record names no database, entry or owner. The Notify call below still
    // returns 1, the consenting value, although the callback is not reached.
    const NotifyEvent& event = CurrentNotifyEvent();
    EXPECT_EQ(event.database, nullptr);
    EXPECT_EQ(event.entryId, -1);
    EXPECT_EQ(event.ownerCategory, -1);
    EXPECT_EQ(event.value1, kNotifyNoValue);
    EXPECT_EQ(of(db).Notify(kNotifyLeavingCurrent, -1, kNotifyNoValue, 0, 0), 1);
    EXPECT_TRUE(seen.empty());
}

// a.Kunde links to b.Name: moving to an a record that names a b record tells
// both databases, and b's current entry follows for kind 2.
TEST_F(NotificationTest, CurrentEntryEventsTravelAlongLinks)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    const int32_t bName = field(b, "Name");
    const int32_t meier = record(b, bName, "Meier");
    const int32_t other = record(b, bName, "Schulz");
    const int32_t kunde = link(a, "Kunde", "/data/b.dbd", "Name");
    const int32_t order = record(a, kunde, std::to_string(meier).c_str());
    // Adding Schulz last left it current in b, so a move to Meier can be seen later.
    ASSERT_EQ(of(b).CurrentEntry(), other);

    seen.clear();
    EXPECT_TRUE(of(a).Notify(kNotifyLeavingCurrent, order, kNotifyNoValue));
    EXPECT_EQ(of(a).Notify(kNotifyCurrentChanged, order, kNotifyNoValue, 0, 0), 1);
    // For each call the database itself is told first, then the linked one with the entry its link
    // value names: order in a, meier in b.
    const std::vector<SeenEvent> expected = {
        {kNotifyLeavingCurrent, a, order, -2, 0, kNotifyNoValue},
        {kNotifyLeavingCurrent, b, meier, -2, 0, kNotifyNoValue},
        {kNotifyCurrentChanged, a, order, -2, 0, kNotifyNoValue},
        {kNotifyCurrentChanged, b, meier, -2, 0, kNotifyNoValue},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(of(b).CurrentEntry(), meier);

    // A refusal by the linked database refuses the whole leave.
    answer = [&](const NotifyEvent& event) { return event.database == b ? 0 : 1; };
    // a agrees and b refuses; one refusal along the link is enough to make the whole call false.
    EXPECT_FALSE(of(a).Notify(kNotifyLeavingCurrent, order, kNotifyNoValue));
    // Kinds that stay with their database are not passed on.
    seen.clear();
    answer = nullptr;
    of(a).Notify(kNotifyEntryAdded, order, kNotifyNoValue);
    // One event although order has a valid link: an added entry concerns a alone.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(NotificationTest, ThroughThreeDatabasesEachGetsItsLinkedEntryOnce)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    KORVAX_DB c = named("/data/c.dbd");
    const int32_t city = field(c, "Ort");
    const int32_t bonn = record(c, city, "Bonn");
    // A second record moves c's current entry off bonn, and the empty record in b does the same
    // for meier; otherwise the final check on c would hold without any event.
    record(c, city, "Koeln");
    const int32_t place = link(b, "Ort", "/data/c.dbd", "Ort");
    const int32_t meier = record(b, place, std::to_string(bonn).c_str());
    record(b);
    // Kunde shows b.Ort, itself a link, so the event passes through b on its way to c. b is told
    // meier, read from order, and c is told bonn, read from meier.
    const int32_t kunde = link(a, "Kunde", "/data/b.dbd", "Ort");
    const int32_t order = record(a, kunde, std::to_string(meier).c_str());

    seen.clear();
    of(a).Notify(kNotifyCurrentChanged, order, kNotifyNoValue);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].database, b);
    EXPECT_EQ(seen[1].entryId, meier);
    EXPECT_EQ(seen[2].database, c);
    EXPECT_EQ(seen[2].entryId, bonn);
    EXPECT_EQ(of(c).CurrentEntry(), bonn);
}

TEST_F(NotificationTest, SettingALinkFieldTellsTheLinkedDatabaseWithoutMovingIt)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    const int32_t bName = field(b, "Name");
    const int32_t meier = record(b, bName, "Meier");
    const int32_t last = record(b, bName, "Schulz");
    const int32_t kunde = link(a, "Kunde", "/data/b.dbd", "Name");
    const int32_t order = record(a);

    seen.clear();
    ASSERT_EQ(KORVAX_SetData(a, kunde, std::to_string(meier).c_str(), order, 0, nullptr, nullptr), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (SeenEvent{kNotifyValueChanged, a, order, -2, 0, kunde}));
    // b gets the same kind of event as when a's current entry changes, but here its current entry
    // stays on Schulz: setting a value announces the linked entry without going to it.
    EXPECT_EQ(seen[1], (SeenEvent{kNotifyCurrentChanged, b, meier, -2, 0, kNotifyNoValue}));
    EXPECT_EQ(of(b).CurrentEntry(), last);
}

// The chain a link field resolves to is kept between value sets; every
// change of what the walk reads in between must show at the next set: the
// entry told and the value shown are those of the database and field the
// link now names. Two databases named kunden.dbd, in a's folder and
// elsewhere, with the display field at other places.
TEST_F(NotificationTest, ALinkSetAgainFollowsWhatChangedSinceTheLastSet)
{
    KORVAX_DB a = named("/daten/firma/a.dbd");
    KORVAX_DB far = named("/data/kunden.dbd");
    KORVAX_DB near = named("/daten/firma/kunden.dbd");
    const int32_t farEntry = record(far, field(far, "Name"), "Fern");
    // near has Ort at index 0 and Name at index 1, while far has Name at index 0. A field index
    // kept from one database would show the wrong field in the other.
    const int32_t nearCity = field(near, "Ort");
    const int32_t nearEntry = record(near, field(near, "Name"), "Nah");
    KORVAX_SetData(near, nearCity, "Bonn", nearEntry, 0, nullptr, nullptr);
    const int32_t kunde = link(a, "Kunde", "/data/kunden.dbd", "Name");
    const int32_t order = record(a);
    TDBFieldInfo& linkField = *of(a).Field(kunde);

    struct Case {
        const char* what;
        std::function<void()> change;
        // Points to the handle variable instead of holding its value, because reopened is filled
        // in while the cases run, after the table is built.
        KORVAX_DB* told;   // nullptr: the link is broken, nobody is told
        int32_t entry;
        const char* shown;
    };
    KORVAX_DB reopened = nullptr;
    // The cases run in order and each starts from the state the one before it left, so they cannot
    // be reordered or run alone.
    const Case cases[] = {
        {"as defined", [] {}, &far, farEntry, "Fern"},
        {"once more, unchanged", [] {}, &far, farEntry, "Fern"},
        {"the local lookup switched on", [] { KORVAX_SetTryResolveDBReferencesLocal(1); }, &near, nearEntry,
         "Nah"},
        {"the display field renamed, another takes its name",
         [&] {
             // The old Name is renamed first, so two fields do not share the name. The link then
             // resolves to index 0, whose value is "Bonn".
             of(near).Field(nearCity + 1)->name = "Alt";
             of(near).Field(nearCity)->name = "Name";
         },
         &near, nearEntry, "Bonn"},
        {"a field placed before the display field",
         [&] {
             // Inserting PLZ at position 0 shifts the display field from index 0 to 1. A kept
             // index 0 would now show the empty PLZ.
             FieldDesc first = desc("PLZ");
             ASSERT_EQ(KORVAX_AddField(near, &first, 0, 1), 1);
         },
         &near, nearEntry, "Bonn"},
        {"the linked database closed and another opened under its name",
         [&] {
             ASSERT_EQ(KORVAX_CloseDB(near), 1);
             // The new database has the same file name and again its display field at index 1, so
             // a kept chain can be told apart only by the database it points to. The record must
             // get nearEntry's id, since the table already holds that number.
             reopened = named("/daten/firma/kunden.dbd");
             field(reopened, "PLZ");
             ASSERT_EQ(record(reopened, field(reopened, "Name"), "Neu"), nearEntry);
         },
         &reopened, nearEntry, "Neu"},
        {"the link's file changed in place",
         [&] {
             // The local lookup is switched off and the path written anew, as that lookup stores
             // the path it found in the field.
             KORVAX_SetTryResolveDBReferencesLocal(0);
             linkField.typeInfo.linkDatabaseFile = "/data/kunden.dbd";
         },
         &far, farEntry, "Fern"},
        {"the linked database closed", [&] { ASSERT_EQ(KORVAX_CloseDB(far), 1); }, nullptr, farEntry, ""},
    };
    for (const Case& c : cases) {
        c.change();
        // Cleared after the change, so that events raised by closing databases or adding records
        // do not count.
        seen.clear();
        ASSERT_EQ(KORVAX_SetData(a, kunde, std::to_string(c.entry).c_str(), order, 0, nullptr, nullptr), 1)
            << c.what;
        // The value event of a arrives even when the same id is stored again or the link is
        // broken; the second event depends on the link leading somewhere.
        std::vector<SeenEvent> expected = {{kNotifyValueChanged, a, order, -2, 0, kunde}};
        if (c.told)
            expected.push_back({kNotifyCurrentChanged, *c.told, c.entry, -2, 0, kNotifyNoValue});
        EXPECT_EQ(seen, expected) << c.what;
        EXPECT_EQ(shown(a, kunde, order), c.shown) << c.what;
    }
}

TEST_F(NotificationTest, UpdateCrossValueTellsTheLinkingAndTheLinkedDatabase)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    const int32_t bName = field(b, "Name");
    const int32_t meier = record(b, bName, "Meier");
    const int32_t schulz = record(b, bName, "Schulz");
    const int32_t kunde = link(a, "Kunde", "/data/b.dbd", "Name");
    const int32_t order = record(a, kunde, std::to_string(meier).c_str());
    const int32_t current = of(b).CurrentEntry();

    seen.clear();
    ASSERT_EQ(KORVAX_UpdateCrossValue(b, a, bName, meier, schulz), 1);
    // The update counts as a change of order's link field, and b is told the new id schulz, not
    // the old one. As with a plain set, b's current entry does not move.
    const std::vector<SeenEvent> expected = {
        {kNotifyValueChanged, a, order, -2, 0, kunde},
        {kNotifyCurrentChanged, b, schulz, -2, 0, kNotifyNoValue},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(of(b).CurrentEntry(), current);
}

TEST_F(NotificationTest, AnUnsetLinkPassesNothingOn)
{
    KORVAX_DB a = named("/data/a.dbd");
    KORVAX_DB b = named("/data/b.dbd");
    field(b, "Name");
    record(b);   // entry 0 of b, which an empty value must not name
    link(a, "Kunde", "/data/b.dbd", "Name");
    const int32_t order = record(a);
    seen.clear();
    of(a).Notify(kNotifyCurrentChanged, order, kNotifyNoValue);
    // Were an empty value read as 0, b's entry 0 would be told as well and two events would
    // arrive.
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace korvax::test
