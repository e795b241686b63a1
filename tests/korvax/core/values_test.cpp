// Field values: writing with its checks, reading in stored and display form,
// searching, counting fields, initial values, special and internal data.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "platform/win_time.h"

namespace korvax::test {
namespace {

// Adds two shortcuts to the engine fixture. Both work on whatever database db names at the moment,
// so a test may close it and open another halfway through.
class ValuesTest : public EngineTest {
protected:
    // Looks the database up on each call and keeps no reference, because one kept over
    // KORVAX_CloseDB would dangle. db must name an open database.
    TDBManager& manager() { return *FindDatabase(db); }
    // Writes without the check unless the caller passes 1, so a test of refusals has to ask for
    // it. A buffer given as error needs room for 260 bytes. The reason for a result of 0 is read
    // with KORVAX_GetLastError.
    int32_t set(int32_t field, const char* value, int32_t id, int32_t check = 0, char* error = nullptr)
    {
        return KORVAX_SetData(db, field, value, id, check, error, nullptr);
    }
};

TEST_F(ValuesTest, SetDataStoresTheStoredFormAndStampsTheEntry)
{
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t date = addField("Datum", kTypeDate);
    const int32_t id = addRecord();
    TDBRecordData& data = *manager().GetRecordData(manager().GetEntry(id)->dataKey);
    // Making the entry may already have stamped it and marked the database. Both are wiped, so
    // that what is found below can only come from the two writes.
    data.changeTime = {};
    manager().ClearModified();

    const zlv::SYSTEMTIME before = zlv::localSystemTime();
    ASSERT_EQ(set(amount, "1.234,5", id), 1);
    ASSERT_EQ(set(date, "1.2.07", id), 1);
    const zlv::SYSTEMTIME after = zlv::localSystemTime();
    // The dot groups thousands and the comma is the decimal sign on input. The stored form has a
    // decimal point, no grouping and the field's two decimals, so "1.234,5" becomes 1234.50.
    EXPECT_EQ(raw(amount, id), "1234.50");
    // A stored date has seven parts: day, month, year and four for the time, which stay zero for a
    // pure date. The two-digit year 07 is read as 2007.
    EXPECT_EQ(raw(date, id), "1.2.2007.0.0.0.0");
    EXPECT_STREQ(KORVAX_GetData(db, amount, id, 0, 0), "1234,50");
    EXPECT_STREQ(KORVAX_GetData(db, date, id, 0, 0), "01.02.2007");
    EXPECT_TRUE(data.changed);
    EXPECT_GE(data.changeTime.wYear, 2024);
    // The local time of the change, to the millisecond.
    zlv::FILETIME from, stamp, to;
    // The broken-down times are turned into ticks because only those compare as a single number.
    // The stamp then has to lie between the moments taken before and after the writes.
    ASSERT_TRUE(zlv::systemTimeToFileTime(before, from));
    ASSERT_TRUE(zlv::systemTimeToFileTime(data.changeTime, stamp));
    ASSERT_TRUE(zlv::systemTimeToFileTime(after, to));
    EXPECT_LE(zlv::fileTimeTicks(from), zlv::fileTimeTicks(stamp));
    EXPECT_LE(zlv::fileTimeTicks(stamp), zlv::fileTimeTicks(to));
    // If midnight passes between the two readings, the stamp may belong to either day, so the
    // weekday is compared only when both fall on the same one.
    if (before.wDay == after.wDay) {
        EXPECT_EQ(data.changeTime.wDayOfWeek, after.wDayOfWeek);
    }
    EXPECT_TRUE(manager().IsModified());
}

// Values in their stored form and values to be brought into it are stored
// as normalizing gives them, checked or not.
TEST_F(ValuesTest, SetDataStoresWhatNormalizingGives)
{
    struct Case {
        int16_t type;
        bool allowEmpty;
        std::vector<const char*> inputs;
    };
    const Case cases[] = {
        {kTypeNumber, true, {"1.50", "-0.00", "0.0", "01.50", "1,5", "1.234,5", "7", "", " 1.50", "12345,25",
                             "+3,1", "-,5", "12,", "007", "1,255", "1,250", "99999999999999999,99", "1,5x"}},
        {kTypeNumber, false, {"", "2.00", "-"}},
        {kTypeYesNo, true, {"1", "0", "-1", "Ja", "nein", ""}},
        {kTypeDate, true, {"1.2.2007.0.0.0.0", "1.2.2007", "1.2.07", "1.2.2007.0.0.0. ", "", "\\RVALUE:NOW"}},
        {kTypeDate, false, {""}},
        {kTypeTime, true, {"0.0.0.14.5.9.0", "14:05:09"}},
        {kTypeDateTime, true, {"1.2.2007.14.5.0.0", "1.2.2007 14:05"}},
        {kTypeBinary, true, {"", "x"}},
        {kTypeText, false, {"", "Text"}},
        {kTypeLink, true, {"42", " 7x"}},
    };
    // Each type gets a fresh database, so the field under test is always field 0 and no earlier
    // field can influence it.
    for (const Case& c : cases) {
        KORVAX_CloseDB(db);
        db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        FieldDesc d = desc("Feld", c.type);
        d.allowEmpty = c.allowEmpty;
        ASSERT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
        const int32_t id = addRecord();
        const TDataTypeInfo& type = manager().Field(0)->typeInfo;
        for (const char* input : c.inputs)
            for (int32_t check : {0, 1}) {
                ASSERT_EQ(set(0, "<before>", id), 1);
                // The marker is read back instead of being compared as "<before>", because what is
                // stored for it depends on the type. A refused write must leave exactly this text.
                const std::string before = raw(0, id);
                std::string in = input;
                std::string expected;
                // The expected result comes from the type's own Normalize. The test therefore ties
                // SetData to Normalize for accepted and refused input alike, but does not itself
                // say which stored form is right.
                const bool taken = type.Normalize(in, expected, check != 0, nullptr);
                if (std::string_view(input) == "\\RVALUE:NOW") {   // the time moves on
                    ASSERT_EQ(set(0, input, id, check), 1);
                    const std::string now = raw(0, id);
                    // Two readings of the clock could differ, so only the shape is checked: seven
                    // parts are separated by six dots.
                    EXPECT_EQ(std::count(now.begin(), now.end(), '.'), 6) << now;
                    continue;
                }
                EXPECT_EQ(set(0, input, id, check), taken ? 1 : 0) << c.type << " '" << input << "' " << check;
                EXPECT_EQ(raw(0, id), taken ? expected : before) << c.type << " '" << input << "' " << check;
            }
    }
}

TEST_F(ValuesTest, RefusedWritesReportTheirCodeAndChangeNothing)
{
    FieldDesc counter = desc("Nr", kTypeNumber);
    counter.counting = 1;
    KORVAX_AddField(db, &counter, -1, 1);
    FieldDesc fixed = desc("Fest");
    fixed.readOnly = 1;
    KORVAX_AddField(db, &fixed, -1, 1);
    FieldDesc strict = desc("Datum", kTypeDate);
    strict.allowEmpty = 0;
    strict.errorText = "Bitte ein g\xFCltiges Datum eingeben!";
    KORVAX_AddField(db, &strict, -1, 1);
    const int32_t id = addRecord();
    // The counting field got its number when the entry was made. Writing that same number back is
    // the first refused case, which shows that the refusal does not depend on the value.
    const std::string counted = raw(0, id);
    // Setting up fields and the entry modifies the database. The flag is cleared here so that it
    // stays false only if all the refused writes leave it alone.
    manager().ClearModified();

    struct Case {
        int32_t field;
        const char* value;
        int32_t id;
        int32_t check;
        int32_t error;
    };
    const Case cases[] = {
        {0, counted.c_str(), id, 0, 9},   // counting, even its own value
        {1, "x", id, 0, 9},               // read only
        {2, "32.1.2007", id, 1, 11},      // date check
        {2, "", id, 1, 11},               // empty not allowed
        {5, "x", id, 0, 2},               // no such field
        {2, "1.1.2007", -1, 0, 5},        // none
        {2, "1.1.2007", 99, 0, 5},        // no such entry
        {2, "1.1.2007", -2, 0, 10},       // the root holds no values
        {2, nullptr, id, 0, 11},          // no text
    };
    // The cases share one entry and one database, and the flags are looked at once after the loop.
    // A single refused write that left a trace would fail the test.
    for (const Case& c : cases) {
        EXPECT_EQ(set(c.field, c.value, c.id, c.check), 0) << c.field << " " << (c.value ? c.value : "NULL");
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.field << " " << (c.value ? c.value : "NULL");
    }
    EXPECT_FALSE(manager().IsModified());
    EXPECT_FALSE(manager().GetRecordData(manager().GetEntry(id)->dataKey)->changed);

    char error[300];
    std::memset(error, '#', sizeof error);
    // Month 13 fails the date check, and the caller gets the field's own errorText in the buffer.
    EXPECT_EQ(set(2, "1.13.2007", id, 1, error), 0);
    EXPECT_STREQ(error, "Bitte ein g\xFCltiges Datum eingeben!");
    EXPECT_EQ(set(2, "32.1.2007", id, 0), 1);   // without the check it is stored
    EXPECT_EQ(raw(2, id), "32.1.2007.0.0.0.0");
}

TEST_F(ValuesTest, LongErrorTextIsCutToTheBufferSize)
{
    FieldDesc strict = desc("Pflicht");
    strict.allowEmpty = 0;
    const std::string longText(1000, 'E');
    strict.errorText = longText.c_str();
    KORVAX_AddField(db, &strict, -1, 1);
    char error[300];
    std::memset(error, '#', sizeof error);
    EXPECT_EQ(set(0, "", addRecord(), 1, error), 0);
    // The text is cut to 259 characters and a terminating zero, 260 bytes in all. The marker at
    // index 260 proves that nothing is written behind them, although the buffer is larger.
    EXPECT_EQ(std::strlen(error), 259u);
    EXPECT_EQ(error[260], '#');
}

TEST_F(ValuesTest, DuplicatesAreRefusedOnlyWhenCheckedAndForbidden)
{
    FieldDesc unique = desc("Kennung");
    unique.allowDuplicates = 0;
    KORVAX_AddField(db, &unique, -1, 1);
    const int32_t a = addRecord();
    const int32_t b = addRecord();
    ASSERT_EQ(set(0, "K1", a, 1), 1);
    EXPECT_EQ(set(0, "K1", b, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    // The search for duplicates has to leave out the entry being written, or saving an unchanged
    // value would be refused.
    EXPECT_EQ(set(0, "K1", a, 1), 1);   // its own value again
    // The unchecked write succeeds although a already holds K1, so a field that forbids duplicates
    // can still contain them.
    EXPECT_EQ(set(0, "K1", b, 0), 1);   // unchecked
    const int32_t category = KORVAX_AddCategory(db, -2, "K");
    set(0, "K2", category, 0);
    EXPECT_EQ(set(0, "K2", a, 1), 0);   // categories count too
}

TEST_F(ValuesTest, DisplayBufferIsSharedAndYesNoWordsOnRequest)
{
    const int32_t paid = addField("Bezahlt", kTypeYesNo);
    const int32_t name = addField("Name");
    const int32_t id = addRecord();
    set(paid, "j", id);
    set(name, "Meier", id);
    EXPECT_STREQ(KORVAX_GetData(db, paid, id, 0, 0), "1");
    EXPECT_STREQ(KORVAX_GetData(db, paid, id, 0, 1), "Ja");
    // The pointer is kept over the next call on purpose. That call writes "Meier" into the same
    // buffer, so a caller must copy a value before asking for another.
    const char* first = KORVAX_GetData(db, paid, id, 0, 1);
    KORVAX_GetData(db, name, id, 0, 0);
    EXPECT_STREQ(first, "Meier");

    const char* stored = KORVAX_GetData(db, name, id, 1, 0);
    EXPECT_STREQ(stored, "Meier");
    EXPECT_EQ(KORVAX_GetData(db, name, -1, 1, 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_GetData(db, 9, id, 1, 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 2);
    // Reading from the root reports 5, as for no entry at all, while writing to it reports 10.
    EXPECT_EQ(KORVAX_GetData(db, name, -2, 1, 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

TEST_F(ValuesTest, CategoriesHoldValuesToo)
{
    FieldDesc withInitial = desc("Status");
    withInitial.initialValue = "neu";
    KORVAX_AddField(db, &withInitial, -1, 1);
    const int32_t category = KORVAX_AddCategory(db, -2, "Konten");
    // The category takes the field's initial value when it is made, just as a record does, without
    // any write.
    EXPECT_EQ(raw(0, category), "neu");
    ASSERT_EQ(set(0, "alt", category), 1);
    EXPECT_EQ(raw(0, category), "alt");
}

TEST_F(ValuesTest, InitialValuesOfEveryTypeAreStoredForms)
{
    struct Case {
        int16_t type;
        const char* initial;
        const char* stored;
    };
    const Case cases[] = {
        {kTypeText, "Text", "Text"},          {kTypeNumber, "1,5", "1.50"},
        {kTypeYesNo, "Ja", "1"},              {kTypeBinary, "x", ""},
        {kTypeDateTime, "1.2.2007 14:05", "1.2.2007.14.5.0.0"},
        {kTypeDate, "1.2.07", "1.2.2007.0.0.0.0"}, {kTypeTime, "14:05:09", "0.0.0.14.5.9.0"},
        {kTypeLink, "42", "42"},
    };
    for (const Case& c : cases) {
        const std::string name = "F" + std::to_string(c.type);
        FieldDesc d = desc(name.c_str(), c.type);
        d.initialValue = c.initial;
        ASSERT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
    }
    // The entry is made after all fields exist, so one creation has to bring every initial value
    // into the stored form of its type. For the binary field "x" becomes an empty value.
    const int32_t id = addRecord();
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
        EXPECT_EQ(raw(i, id), cases[i].stored) << cases[i].type;
}

// A database with more fields than a record's initial values are usually
// gathered for: every field still gets its own.
TEST_F(ValuesTest, InitialValuesReachEveryFieldOfAWideDatabase)
{
    constexpr int32_t kFields = 70;
    for (int32_t i = 0; i < kFields; ++i) {
        const std::string name = "F" + std::to_string(i);
        // Fields 0, 3, 6 and so on up to 69 have a value and the two after each are empty. With
        // the number in the text, a value that lands one field off is noticed.
        const std::string initial = i % 3 ? "" : "Wert " + std::to_string(i);
        FieldDesc d = desc(name.c_str());
        d.initialValue = initial.c_str();
        ASSERT_EQ(KORVAX_AddField(db, &d, -1, 1), 1);
    }
    const int32_t id = addRecord();
    for (int32_t i = 0; i < kFields; ++i)
        EXPECT_EQ(raw(i, id), i % 3 ? "" : "Wert " + std::to_string(i)) << i;
}

// What a field's settings say when the entry is made counts, however many
// entries got its initial value before.
TEST_F(ValuesTest, NewEntriesTakeTheInitialValueAsTheFieldNowHasIt)
{
    FieldDesc amount = desc("Betrag", kTypeNumber);
    amount.initialValue = "1,5";
    ASSERT_EQ(KORVAX_AddField(db, &amount, -1, 1), 1);
    EXPECT_EQ(raw(0, addRecord()), "1.50");
    EXPECT_EQ(raw(0, addRecord()), "1.50");
    amount.decimals = 3;
    // With 0 as the last argument the call changes the field of the same name, where 1 added it.
    // The initial value is still "1,5", but a new entry now gets it with three decimals.
    ASSERT_EQ(KORVAX_AddField(db, &amount, -1, 0), 1);   // the existing field takes the decimals
    EXPECT_EQ(raw(0, addRecord()), "1.500");
    amount.type = kTypeYesNo;
    ASSERT_EQ(KORVAX_AddField(db, &amount, -1, 0), 1);
    // The same text "1,5" now goes through the yes/no type and is stored as 1.
    EXPECT_EQ(raw(0, addRecord()), "1");
    // Changing the decimals or the type does not convert what is stored. Entry 0 keeps the two
    // decimals it was made with.
    EXPECT_EQ(raw(0, 0), "1.50");   // the values already stored stay
}

TEST_F(ValuesTest, CountingFieldNumbersEntriesConsecutively)
{
    for (int i = 0; i < 5; ++i)
        addRecord();
    FieldDesc counter = desc("Nr", kTypeNumber);
    counter.counting = 1;
    counter.counterValue = 16;
    // Adding the field numbers the five entries that already exist. The counter holds the last
    // number given, so 16 leads to 17 for entry 0 and 21 for entry 4.
    KORVAX_AddField(db, &counter, -1, 1);
    for (int32_t id = 0; id < 5; ++id)
        EXPECT_EQ(raw(0, id), std::to_string(17 + id));
    // Records and categories draw from the same counter, so the next two entries get 22 and 23
    // whatever their kind.
    EXPECT_EQ(raw(0, addRecord()), "22");
    EXPECT_EQ(raw(0, KORVAX_AddCategory(db, -2, "K")), "23");
}

// The next count is written as printf's "%.0Lf" writes it, whole or not.
TEST_F(ValuesTest, ACountThatIsNotWholeIsRoundedAsPrintfRoundsIt)
{
    // One is added first and the sum is rounded, with halves going to the even number: 16.5 gives
    // 17.5 and then 18, while 17.5 gives 18.5 and also 18. For -1.25 the sum -0.25 keeps its sign
    // as "-0". The sum 1e18 + 1 needs more digits than a double holds.
    const struct {
        double before;
        const char* next;
    } cases[] = {
        {16, "17"}, {-3, "-2"}, {-1, "0"}, {16.5, "18"}, {17.5, "18"}, {-1.25, "-0"}, {1e18, "1000000000000000001"},
    };
    for (const auto& c : cases) {
        KORVAX_CloseDB(db);
        db = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 1, 0, 0);
        FieldDesc counter = desc("Nr", kTypeNumber);
        counter.counting = 1;
        counter.counterValue = c.before;
        ASSERT_EQ(KORVAX_AddField(db, &counter, -1, 1), 1);
        EXPECT_EQ(raw(0, addRecord()), c.next) << c.before;
    }
}

TEST_F(ValuesTest, HasDataMemberFindsTheFirstEntryInTreeOrder)
{
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t a = addRecord();
    const int32_t category = KORVAX_AddCategory(db, -2, "K");
    const int32_t b = addRecord(category);
    const int32_t temp = KORVAX_AddRecord(db, -2, nullptr, 1, nullptr, -1, 0, nullptr);
    // The value goes straight into the record's list in its stored form. The temporary entry thus
    // really matches the search for "5.00", and being passed over is due to its kind alone.
    manager().GetRecordData(manager().GetEntry(temp)->dataKey)->values.Set(0, "5.00");
    set(amount, "5", b);
    set(amount, "5", category);

    int32_t found = 99;
    // With the first flag 0 the text "5,0" is normalized to 5.00 before comparing. With the second
    // flag 0 categories are left out, so the match is the record b.
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, "5,0", 0, 0, &found, -1), 1);
    EXPECT_EQ(found, b);
    // Once categories count, the category is found before b, because a parent comes before its
    // children in tree order.
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, "5,0", 0, 1, &found, -1), 1);
    EXPECT_EQ(found, category);
    // The last argument names an entry to leave out. Without b and without categories only the
    // temporary entry matches, so nothing is found and found is set to -1.
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, "5.00", 1, 0, &found, b), 0);   // temporary is skipped
    EXPECT_EQ(found, -1);
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, "5,0", 1, 0, &found, -1), 0);   // compared unchanged
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, nullptr, 0, 1, &found, -1), 0);
    // An unknown field is simply "not found" here: the result is 0 and the last error is 0 too,
    // unlike the code 2 that reading or writing reports.
    EXPECT_EQ(KORVAX_HasDataMember(db, 7, "5", 0, 1, &found, -1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_HasDataMember(db, amount, "", 0, 1, nullptr, -1), 1);   // a's empty value
    (void)a;
}

TEST_F(ValuesTest, FieldPositionsAndDisplayValuesInside)
{
    addField("A");
    const int32_t amount = addField("Betrag", kTypeNumber);
    const int32_t id = addRecord();
    set(amount, "2,5", id);
    TDBManager& m = manager();
    // Names are matched without regard to case. The second argument chooses the answer: false
    // gives the field's index, true the position of its value in a record.
    EXPECT_EQ(m.FindFieldPos("BETRAG", false), 1);
    EXPECT_EQ(m.FindFieldPos("betrag", true), m.Field(1)->valuePosition);
    const std::vector<std::string> oneValue(1);
    EXPECT_EQ(m.FindFieldPos("Betrag", true, &oneValue), -1);   // position outside the list
    EXPECT_EQ(m.FindFieldPos(nullptr, false), -1);

    std::string out;
    EXPECT_STREQ(m.GetDisplayValue(id, m.Field(1), true, out, false, false), "2,50");
    // For an entry that does not exist the third argument decides between a null pointer and an
    // empty string, so only callers passing true can tell a missing entry from an empty value.
    EXPECT_EQ(m.GetDisplayValue(99, m.Field(1), true, out, false, false), nullptr);
    EXPECT_STREQ(m.GetDisplayValue(99, m.Field(1), false, out, false, false), "");
    EXPECT_EQ(m.GetDisplayValue(id, nullptr, true, out, false, false), nullptr);
}

TEST_F(ValuesTest, SpecialDataSlots)
{
    const int32_t id = addRecord();
    // A slot that was never set reads as -1.
    EXPECT_EQ(KORVAX_GetSpecialData(db, 0, id), -1);
    manager().ClearModified();
    EXPECT_EQ(KORVAX_SetSpecialData(db, 2, 42, id), 1);
    EXPECT_TRUE(manager().IsModified());
    EXPECT_EQ(KORVAX_GetSpecialData(db, 2, -4), 42);

    EXPECT_EQ(KORVAX_SetSpecialData(db, 3, 1, id), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 22);
    // A bad slot number answers 0, while a bad entry or database answers -1. Since 0 and -1 are
    // also possible contents, only the last error tells a failure from a value.
    EXPECT_EQ(KORVAX_GetSpecialData(db, 3, id), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 22);
    EXPECT_EQ(KORVAX_SetSpecialData(db, 0, 1, -2), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 22);
    // The root refuses a write with 22, yet reading its slot gives -1.
    EXPECT_EQ(KORVAX_GetSpecialData(db, 0, -2), -1);
    EXPECT_EQ(KORVAX_GetSpecialData(db, 0, 99), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
    EXPECT_EQ(KORVAX_GetSpecialData(nullptr, 0, id), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(ValuesTest, InternalDataReadAndWritten)
{
    addField("Name");
    const int32_t id = addRecord();
    KORVAX_SYSTEMTIME created{}, changed{};
    int32_t flag = 7;
    char identifier[40];
    std::memset(identifier, '#', sizeof identifier);
    ASSERT_EQ(KORVAX_GetInternalData(db, id, &created, &changed, &flag, identifier), 1);
    EXPECT_GE(created.wYear, 2024);
    EXPECT_EQ(std::memcmp(&created, &changed, sizeof created), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(IsGuidText(identifier));
    // The identifier and its terminating zero take at most 37 bytes, so the marker at index 37
    // must survive.
    EXPECT_EQ(identifier[37], '#');

    set(0, "x", id);
    // Each output may be null when the caller does not want it. The write before has turned the
    // changed flag from 0 to 1.
    ASSERT_EQ(KORVAX_GetInternalData(db, id, nullptr, nullptr, &flag, nullptr), 1);
    EXPECT_EQ(flag, 1);

    // The order is year, month, day of the week, day, then the time: Thursday, 1 February 2007,
    // 14:05:09.123.
    const KORVAX_SYSTEMTIME when{2007, 2, 4, 1, 14, 5, 9, 123};
    const int32_t cleared = 0x100;   // only the first byte counts: 0
    manager().ClearModified();
    ASSERT_EQ(KORVAX_SetInternalData(db, id, &when, nullptr, &cleared, "ABC"), 1);
    EXPECT_TRUE(manager().IsModified());
    ASSERT_EQ(KORVAX_GetInternalData(db, id, &created, &changed, &flag, identifier), 1);
    EXPECT_EQ(std::memcmp(&created, &when, sizeof when), 0);
    // Null for the change time leaves it as it was, so it still differs from the new creation
    // time.
    EXPECT_NE(std::memcmp(&changed, &when, sizeof when), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_STREQ(identifier, "ABC");

    // The two failures are told apart: the root exists but has no record data (10), while entry 42
    // does not exist (5).
    EXPECT_EQ(KORVAX_GetInternalData(db, -2, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 10);
    EXPECT_EQ(KORVAX_SetInternalData(db, 42, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 5);
}

} // namespace
} // namespace korvax::test
