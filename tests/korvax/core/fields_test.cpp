// Data fields through the exports: adding, updating, naming, lookup,
// descriptions, conversion, comparing field lists, and the values that a new
// field gives every entry.

#include <cstring>
#include <string>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_operations.h"
#include "korvax/core/frame.h"

namespace korvax::test {
namespace {

// The database must be open when manager() is called, since the result of the lookup is used
// without a check.
class FieldsTest : public EngineTest {
protected:
    TDBManager& manager() { return *FindDatabase(db); }
};

// An update is found by name, replaces the description and moves the field to the given position,
// while the values of the entries stay as they are.
TEST_F(FieldsTest, AddingAnExistingNameUpdatesAndMovesTheField)
{
    addField("A");
    addField("B");
    addField("C");
    const int32_t id = addRecord();
    ASSERT_EQ(KORVAX_SetData(db, 2, "wert", id, 0, nullptr, nullptr), 1);
    // Cleared here so that the modified mark checked below can only come from the update.
    manager().ClearModified();
    // Set behind the export's back; the update has to put it back to 0.
    manager().Field(2)->typeInfo.hidden = true;

    // The lower-case "c" finds the field "C", and the field keeps its old spelling.
    FieldDesc update = desc("c", kTypeNumber);
    update.decimals = 4;
    // The literal is split because a hex escape takes every hex digit that follows, and "be" would
    // be read as part of it.
    update.caption = "Neue \xDC" "berschrift";
    update.linkDatabaseFile = nullptr;
    update.errorText = "ignoriert";
    // On an update this member is neither used as a position nor written: it is still 77
    // afterwards.
    update.fieldIndex = 77;
    ASSERT_EQ(KORVAX_AddField(db, &update, 0, 0), 1);

    EXPECT_EQ(KORVAX_GetFieldSize(db), 3);
    EXPECT_STREQ(KORVAX_GetFieldName(db, 0), "C");
    EXPECT_STREQ(KORVAX_GetFieldName(db, 1), "A");
    FieldDesc out{};
    ASSERT_EQ(KORVAX_GetFieldInfo(db, 0, &out, nullptr), 1);
    // The plus hands the macro a temporary value, so no reference is bound to the member of the
    // struct itself.
    EXPECT_EQ(+out.type, kTypeNumber);
    EXPECT_EQ(+out.decimals, 4);
    EXPECT_STREQ(out.caption, "Neue \xDC" "berschrift");
    EXPECT_STREQ(out.errorText, "");
    EXPECT_EQ(+out.hidden, 0);
    EXPECT_EQ(+update.fieldIndex, 77);
    EXPECT_EQ(raw(0, id), "wert");   // values are not converted
    EXPECT_TRUE(manager().IsModified());

    // -1 moves it to the end again.
    ASSERT_EQ(KORVAX_AddField(db, &update, -1, 0), 1);
    EXPECT_STREQ(KORVAX_GetFieldName(db, 2), "C");

    // With the last argument 1 the name must be new, so the same description now fails with error
    // 11.
    EXPECT_EQ(KORVAX_AddField(db, &update, -1, 1), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
}

TEST_F(FieldsTest, NewFieldIsAlwaysAppended)
{
    addField("A");
    FieldDesc d = desc("B");
    // Position 0 is asked for, but a new field goes to the end. Its real index, 1, comes back in
    // the description.
    ASSERT_EQ(KORVAX_AddField(db, &d, 0, 1), 1);
    EXPECT_EQ(+d.fieldIndex, 1);
    EXPECT_STREQ(KORVAX_GetFieldName(db, 1), "B");
    EXPECT_TRUE(manager().IsModified());
}

TEST_F(FieldsTest, NamesWithReservedCharactersAreRefused)
{
    for (const char* name : {"A|B", "A\\B", "A{B", "A}B", "{", "}"}) {
        FieldDesc d = desc(name);
        // A refused name gives -3 and no error code, whereas a missing name gives 0 and error 11.
        // Callers that test only for 0 would take -3 for success.
        EXPECT_EQ(KORVAX_AddField(db, &d, -1, 0), -3) << name;
        EXPECT_EQ(KORVAX_GetLastError(), 0) << name;
    }
    EXPECT_EQ(KORVAX_GetFieldSize(db), 0);
    FieldDesc noName = desc(nullptr);
    EXPECT_EQ(KORVAX_AddField(db, &noName, -1, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
}

// The operation tells the refusals apart by their code alone (a name it does
// not take has none, which the export turns into -3) and leaves the last
// error code to the export's frame.
TEST_F(FieldsTest, AddFieldOperationGivesRefusalsWithoutTouchingTheLastError)
{
    addField("A");
    struct Case {
        const char* name;
        bool mustBeNew;
        ErrorCode code;
    };
    // A reserved character and an empty name carry no code. A null name does, and so does "a",
    // which matches the existing "A" without regard to case while a new field is demanded.
    for (const Case& c : {Case{"A|B", false, kErrorNone}, Case{"", false, kErrorNone},
                          Case{nullptr, false, kErrorInputData}, Case{"a", true, kErrorInputData}}) {
        // None of the cases gives this code, so finding it unchanged afterwards shows that the
        // operation did not touch the last error.
        SetLastError(kErrorFileWrite);
        FieldDesc d = desc(c.name);
        const Outcome result = AddField(manager(), &d, -1, c.mustBeNew);
        EXPECT_FALSE(result.done) << (c.name ? c.name : "(null)");
        EXPECT_EQ(result.code, c.code) << (c.name ? c.name : "(null)");
        EXPECT_EQ(LastError(), kErrorFileWrite) << (c.name ? c.name : "(null)");
    }
    // Only "A" is there: a refusal adds nothing.
    EXPECT_EQ(manager().FieldCount(), 1);
}

TEST_F(FieldsTest, FieldWithoutDescriptionGetsTheNextFreeDefaultName)
{
    addField("Neues Datenfeld1");
    // Written in lower case to show that the search for a free number ignores case as well: 1 and
    // 2 are taken, so the new field gets 3.
    addField("neues datenfeld2");
    ASSERT_EQ(KORVAX_AddField(db, nullptr, -1, 0), 1);
    FieldDesc out{};
    ASSERT_EQ(KORVAX_GetFieldInfo(db, 2, &out, nullptr), 1);
    EXPECT_STREQ(out.name, "Neues Datenfeld3");
    EXPECT_STREQ(out.caption, "Neues Datenfeld3");
    EXPECT_EQ(+out.type, kTypeText);
    EXPECT_EQ(+out.allowEmpty, 1);
    EXPECT_STREQ(out.dateFormat, "%d.%m.%Y");
}

TEST_F(FieldsTest, LookupByNameIgnoresCase)
{
    addField("Name");
    // Split for the same reason as above: "e" is a hex digit.
    addField("Stra\xDF" "e");
    EXPECT_EQ(KORVAX_GetFieldIndex(db, "NAME"), 0);
    EXPECT_EQ(KORVAX_GetFieldIndex(db, "STRA\xDF" "E"), 1);
    EXPECT_EQ(KORVAX_GetFieldIndex(db, "Vorname"), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 2);
    EXPECT_EQ(KORVAX_GetFieldIndex(db, nullptr), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 2);

    // The last error was 2 until here. Closing a null handle makes it 1, and that value shows that
    // the lookups after it leave the code alone.
    KORVAX_CloseDB(nullptr);
    EXPECT_EQ(KORVAX_GetFieldName(db, 5), nullptr);
    EXPECT_EQ(KORVAX_GetFieldName(nullptr, 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 1);   // left as it was
    EXPECT_EQ(KORVAX_GetFieldSize(nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

// Sets the members to values that can be told apart from a default where possible, stores them
// with one call and reads them back with another.
TEST_F(FieldsTest, DescriptionCarriesEveryMember)
{
    FieldDesc in{};
    in.type = kTypeNumber;
    in.sqlType = 8;
    in.contentKind = 16;
    in.maxLength = 40;
    in.decimals = 3;
    in.minValue = -1.5;
    in.maxValue = 1e6;
    in.hasMin = 1;
    in.hasMax = 1;
    in.reservedFlagA = 1;
    in.counterStart = 100;
    in.counterValue = 0;
    in.reservedFlagB = 1;
    in.allowEmpty = 0;
    in.allowDuplicates = 0;
    in.readOnly = 0;
    in.hidden = 1;
    in.runningNumber = 1;
    in.runningTotal = 1;
    in.localLinkLookup = 1;
    in.dateFormat = "%H:%M";
    in.initialValue = "7";
    in.reservedText = "r";
    in.errorText = "Fehler!";
    in.linkDatabaseFile = "Konten.dbd";
    in.linkDisplayField = "KONTO";
    in.name = "Betrag";
    in.caption = "Betrag (EUR)";
    in.runningTotalSource = "SUMME";
    ASSERT_EQ(KORVAX_AddField(db, &in, -1, 1), 1);

    FieldDesc out;
    // The two buffers get different fillers. Bytes that GetFieldInfo does not write keep theirs,
    // and the two can be equal only if the second was copied whole from the first, unwritten bytes
    // included.
    std::memset(&out, 0xAB, sizeof out);
    FieldDesc linked;
    std::memset(&linked, 0xCD, sizeof linked);
    ASSERT_EQ(KORVAX_GetFieldInfo(db, 0, &out, &linked), 1);
    EXPECT_EQ(std::memcmp(&out, &linked, sizeof out), 0);   // not a link: a byte copy
    EXPECT_EQ(+out.fieldIndex, static_cast<int32_t>(0xABABABAB));   // not written

    // Texts are compared by content, since the two descriptions point to different storage; none
    // of them may be null here. The field index is left out because adding writes it and reading
    // does not.
    const auto same = [](const FieldDesc& a, const FieldDesc& b) {
        return a.type == b.type && a.sqlType == b.sqlType && a.contentKind == b.contentKind
            && a.maxLength == b.maxLength && a.decimals == b.decimals && a.minValue == b.minValue
            && a.maxValue == b.maxValue && a.hasMin == b.hasMin && a.hasMax == b.hasMax
            && a.counting == b.counting && a.reservedFlagA == b.reservedFlagA
            && a.counterStart == b.counterStart && a.counterValue == b.counterValue
            && a.reservedFlagB == b.reservedFlagB && a.allowEmpty == b.allowEmpty
            && a.allowDuplicates == b.allowDuplicates && a.readOnly == b.readOnly
            && a.hidden == b.hidden && a.runningNumber == b.runningNumber
            && a.runningTotal == b.runningTotal && a.localLinkLookup == b.localLinkLookup
            && !std::strcmp(a.dateFormat, b.dateFormat) && !std::strcmp(a.initialValue, b.initialValue)
            && !std::strcmp(a.reservedText, b.reservedText) && !std::strcmp(a.errorText, b.errorText)
            && !std::strcmp(a.linkDatabaseFile, b.linkDatabaseFile)
            && !std::strcmp(a.linkDisplayField, b.linkDisplayField) && !std::strcmp(a.name, b.name)
            && !std::strcmp(a.caption, b.caption) && !std::strcmp(a.runningTotalSource, b.runningTotalSource);
    };
    EXPECT_TRUE(same(in, out));
    EXPECT_EQ(KORVAX_GetFieldInfo(db, 1, &out, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 2);
    EXPECT_EQ(KORVAX_GetFieldInfo(db, -1, &out, nullptr), 0);
}

// The entries 0, 1 and 2 are a record, a category and a record, so the category gets the value
// too. The initial text "1,5" is converted like any input and stored as "1.50".
TEST_F(FieldsTest, NewFieldGivesEveryEntryItsInitialValue)
{
    addRecord();
    KORVAX_AddCategory(db, -2, "Kategorie");
    addRecord();
    FieldDesc number = desc("Betrag", kTypeNumber);
    number.initialValue = "1,5";
    ASSERT_EQ(KORVAX_AddField(db, &number, -1, 1), 1);
    for (int32_t id = 0; id < 3; ++id)
        EXPECT_EQ(raw(0, id), "1.50") << id;
}

TEST_F(FieldsTest, NewCountingFieldNumbersEveryEntry)
{
    for (int i = 0; i < 3; ++i)
        addRecord();
    FieldDesc counter = desc("Nr", kTypeNumber);
    counter.counting = 1;
    // The counter holds the last number given, not the next one. From 10 the three entries get 11,
    // 12 and 13 in the order of their ids, the counter stands at 13 afterwards, and a record added
    // later gets 14.
    counter.counterValue = 10;
    ASSERT_EQ(KORVAX_AddField(db, &counter, -1, 1), 1);
    EXPECT_EQ(raw(0, 0), "11");
    EXPECT_EQ(raw(0, 1), "12");
    EXPECT_EQ(raw(0, 2), "13");
    FieldDesc out{};
    KORVAX_GetFieldInfo(db, 0, &out, nullptr);
    EXPECT_EQ(+out.counterValue, 13.0);
    EXPECT_EQ(raw(0, addRecord()), "14");
}

// A field finds its value in an entry through its value position. Removing one must therefore take
// its value out of the list and lower the positions behind it, here from 1 and 2 to 0 and 1;
// otherwise "B" would show the value of "C".
TEST_F(FieldsTest, RemovingAFieldClosesTheGapInEveryValueList)
{
    addField("A");
    addField("B");
    addField("C");
    const int32_t id = addRecord();
    KORVAX_SetData(db, 1, "b", id, 0, nullptr, nullptr);
    KORVAX_SetData(db, 2, "c", id, 0, nullptr, nullptr);
    TDBManager& m = manager();
    ASSERT_TRUE(m.RemoveField(0));
    EXPECT_EQ(m.Field(0)->valuePosition, 0);
    EXPECT_EQ(m.Field(1)->valuePosition, 1);
    EXPECT_EQ(raw(0, id), "b");
    EXPECT_EQ(raw(1, id), "c");
    EXPECT_EQ(m.GetRecordData(m.GetEntry(id)->dataKey)->values.Size(), 2);
    // Two fields are left, so 2 is already one past the end.
    EXPECT_FALSE(m.RemoveField(2));
    EXPECT_FALSE(m.RemoveField(-1));
    // The last field goes first, then the remaining one, which leaves the value list empty rather
    // than filled with blanks.
    ASSERT_TRUE(m.RemoveField(1));
    ASSERT_TRUE(m.RemoveField(0));
    EXPECT_TRUE(m.GetRecordData(m.GetEntry(id)->dataKey)->values.Empty());
}

TEST_F(FieldsTest, SameDataFieldsComparesNamesTypesAndOptionallyOrder)
{
    addField("A", kTypeText);
    addField("B", kTypeNumber);
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    // The same two fields in reverse order and in lower case: equal when the order does not
    // matter, different when the last argument asks for it.
    FieldDesc b = desc("b", kTypeNumber);
    FieldDesc a = desc("a", kTypeText);
    KORVAX_AddField(other, &b, -1, 1);
    KORVAX_AddField(other, &a, -1, 1);
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 0), 1);
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 1), 0);

    FieldDesc textB = desc("B", kTypeText);
    KORVAX_AddField(other, &textB, -1, 0);   // update: B becomes text
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 0), 0);
    addField("C");
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 0), 0);

    KORVAX_CloseDB(other);
    // The handle is closed by now. It is looked up and not found, which gives 0 and error 1.
    EXPECT_EQ(KORVAX_HasSameDataFields(db, other, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

// The fourth argument picks the direction: 1 turns input into the stored text, 0 turns the stored
// text into the one shown. The last one asks for a check of the value.
TEST_F(FieldsTest, ConvertDataBothWays)
{
    const int32_t number = addField("Betrag", kTypeNumber);
    FieldDesc strict = desc("Datum", kTypeDate);
    strict.allowEmpty = 0;
    ASSERT_EQ(KORVAX_AddField(db, &strict, -1, 1), 1);
    const int32_t yesNo = addField("Bezahlt", kTypeYesNo);

    // On the way in the dot groups thousands and the comma marks decimals, so "1.234,5" becomes
    // "1234.50". On the way out the comma returns, but no grouping.
    EXPECT_STREQ(KORVAX_ConvertData(db, number, "1.234,5", 1, 0, 0), "1234.50");
    EXPECT_STREQ(KORVAX_ConvertData(db, number, "1234.50", 0, 0, 0), "1234,50");
    // The fifth argument matters for showing a yes/no value: with 1 it gives the word, with 0 the
    // stored digit.
    EXPECT_STREQ(KORVAX_ConvertData(db, yesNo, "1", 0, 1, 0), "Ja");
    EXPECT_STREQ(KORVAX_ConvertData(db, yesNo, "1", 0, 0, 0), "1");
    EXPECT_STREQ(KORVAX_ConvertData(db, number, nullptr, 1, 0, 0), "");
    // Without the check an impossible day is not refused; its parts are kept, with zeros for the
    // parts not given.
    EXPECT_STREQ(KORVAX_ConvertData(db, strict.fieldIndex, "32.1.2007", 1, 0, 0), "32.1.2007.0.0.0.0");

    EXPECT_EQ(KORVAX_ConvertData(db, strict.fieldIndex, "32.1.2007", 1, 0, 1), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    // Refused because this field does not allow empty values; the error is the same 11 as for a
    // wrong date.
    EXPECT_EQ(KORVAX_ConvertData(db, strict.fieldIndex, "", 1, 0, 1), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
    EXPECT_EQ(KORVAX_ConvertData(db, 9, "1", 1, 0, 0), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 2);

    const char* first = KORVAX_ConvertData(db, number, "1", 1, 0, 0);
    KORVAX_ConvertData(db, number, "2", 1, 0, 0);
    // The result lives in storage that the next conversion overwrites, so the first pointer now
    // shows "2.00". A caller must copy the text before converting again.
    EXPECT_STREQ(first, "2.00");
}

} // namespace
} // namespace korvax::test
