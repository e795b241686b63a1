// The exported frame: error codes and texts, process settings, the pool of
// open databases and the handle check.

#include <cstring>
#include <new>
#include <string>

#include "core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"

namespace korvax::test {
namespace {

using FrameTest = EngineTest;

// Pairs a code with the exact bytes expected for it. The umlauts are single bytes such as \xFC,
// not UTF-8, and the texts are compared byte for byte.
struct ErrorTextCase {
    int32_t code;
    const char* text;
};

TEST_F(FrameTest, EveryErrorCodeHasItsGermanText)
{
    // A literal is split where a hex digit follows the escape: without the gap, \xD6 and the ff of
    // "ffnen" would be read as one longer escape. Codes 19 to 22, 28 and 29 share the fallback
    // text with the values outside the range, -1 and 1000000. Code 27 is empty here because it has
    // no fixed text of its own.
    const ErrorTextCase cases[] = {
        {0, "Es ist kein Fehler aufgetreten."},
        {1, "Ung\xFCltiges Datenbank-Handle."},
        {2, "Ung\xFCltige Datenfeldnummer."},
        {3, "Ung\xFCltige Datenfeldnummer der Kreuztabelle."},
        {4, "Fehler beim \xD6" "ffnen der Kreuztabelle."},
        {5, "Ung\xFCltiger Datenbankcursor."},
        {6, "Ung\xFCltiger Datenbankcursor einer Kategorie."},
        {7, "Ung\xFCltige Kreuztabelle."},
        {8, "Abbruch durch Benutzer."},
        {9, "Versuch schreibgesch\xFCtztes Feld zu beschreiben."},
        {10, "Ung\xFCltige Zieldaten."},
        {11, "Ung\xFCltige Eingabedaten."},
        {12, "Ung\xFCltige Ansicht."},
        {13, "Fehler bei der Abfrage."},
        {14, "Die Datei odbc_merge.dll konnte nicht geladen werden."},
        {15, "Der Import wurde vom Benutzer abgebrochen oder es trat ein Fehler auf."},
        {16, "Die Austauschdatei konnte nicht gefunden werden."},
        {17, "Die Austauschdatei konnte nicht ge\xF6" "ffnet werden."},
        {18, "Es konnte kein Datensatz in die darunterliegende Datenbank eingef\xFCgt werden."},
        {19, "Unbekannter Fehler."},
        {20, "Unbekannter Fehler."},
        {21, "Unbekannter Fehler."},
        {22, "Unbekannter Fehler."},
        {23, "Es konnte kein Datensatz aus der darunterliegenden Datenbank entfernt werden."},
        {24, "Es konnte kein Datensatz aus der darunterliegenden Datenbank upgedatet werden."},
        {25, "Fehler beim Lesen der Datei!\nDie Datei ist defekt"},
        {26, "Fehler beim Schreiben der Datei!"},
        {27, ""},
        {28, "Unbekannter Fehler."},
        {29, "Unbekannter Fehler."},
        {-1, "Unbekannter Fehler."},
        {1000000, "Unbekannter Fehler."},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the streamed code tells which row
    // failed.
    for (const ErrorTextCase& c : cases)
        EXPECT_STREQ(KORVAX_GetLastErrorString(c.code), c.text) << "code " << c.code;
}

TEST_F(FrameTest, FreeErrorTextIsTheTextOfCode27)
{
    SetFreeErrorText("Skript fehlerhaft");
    EXPECT_STREQ(KORVAX_GetLastErrorString(27), "Skript fehlerhaft");
    // The free text outlasts the call that set it. Clearing it restores the empty text that the
    // table test expects for code 27.
    SetFreeErrorText("");
}

TEST_F(FrameTest, ErrorTextBufferIsReusedByTheNextCall)
{
    // Both calls return the same buffer, so after the second one the first pointer reads the text
    // of code 21 and that of code 4 is gone. A caller who needs a text for longer has to copy it
    // before asking for another.
    const char* first = KORVAX_GetLastErrorString(4);
    const char* second = KORVAX_GetLastErrorString(21);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Unbekannter Fehler.");
}

TEST_F(FrameTest, ReadingTheErrorDoesNotResetIt)
{
    // Closing a null handle is a short way to set code 1 without touching an open database.
    KORVAX_CloseDB(nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // Asking for the text of code 0 is a plain lookup: the stored code stays 1.
    KORVAX_GetLastErrorString(0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The next framed export that succeeds resets it.
    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(FrameTest, ApplicationTitleOf100CharactersIsTakenAnd101Refused)
{
    // The limit counts characters without the terminating zero. A longer title is refused whole,
    // not cut to 100, so the T's set here must still be in place after the attempt with 101 U's.
    const std::string hundred(100, 'T');
    EXPECT_EQ(KORVAX_SetApplicationName(hundred.c_str()), 1);
    EXPECT_EQ(Settings().applicationTitle, hundred);

    KORVAX_CloseDB(nullptr);   // leaves code 1, which the refusal must not touch
    const std::string hundredOne(101, 'U');
    // The refusal shows in the result 0 alone. A caller who looked at the error code instead would
    // see whatever an earlier call left there.
    EXPECT_EQ(KORVAX_SetApplicationName(hundredOne.c_str()), 0);
    EXPECT_EQ(Settings().applicationTitle, hundred);
    EXPECT_EQ(KORVAX_GetLastError(), 1);

    // Null is taken as an empty title and counts as success.
    EXPECT_EQ(KORVAX_SetApplicationName(nullptr), 1);
    EXPECT_EQ(Settings().applicationTitle, "");
    EXPECT_EQ(KORVAX_SetApplicationName("Korvax Version 1.0"), 1);
}

TEST_F(FrameTest, ProcessSwitchesAnswerAsSpecified)
{
    // The arguments are switches, so 5 simply means on. The first one sets the thousands
    // separators, the second restricts them to numbers with decimals.
    EXPECT_EQ(KORVAX_SetNumericTPoints(5, 0), 1);
    EXPECT_TRUE(Settings().thousandsSeparators);
    EXPECT_FALSE(Settings().thousandsOnlyWithDecimals);
    // The answer is the new state reduced to 0 or 1, not the previous one: 7 gives 1, and the
    // following 0 gives 0 although the switch was on until then.
    EXPECT_EQ(KORVAX_SetTryResolveDBReferencesLocal(7), 1);
    EXPECT_EQ(KORVAX_SetTryResolveDBReferencesLocal(0), 0);
    // A lambda without captures converts to the plain function pointer the export takes. The
    // export answers with the pointer just set, so passing null gives 0 and not the mapper that
    // was installed before.
    const KORVAX_PathMapper mapper = [](char*) {};
    EXPECT_EQ(KORVAX_SetPathMapper(mapper), reinterpret_cast<intptr_t>(mapper));
    EXPECT_EQ(KORVAX_SetPathMapper(nullptr), 0);
    // The settings belong to the process and not to a database, so the separators are switched off
    // again for the tests that follow.
    KORVAX_SetNumericTPoints(0, 0);
}

TEST_F(FrameTest, ClosedHandleGivesError1AndNoOtherEffect)
{
    // A null file name makes a new database in memory. Closing this second one leaves the
    // fixture's db open, which is why the count at the end is 1.
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(KORVAX_CloseDB(other), 1);
    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(other, &properties), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // Closing a handle twice is refused like any other use of it, and no other database is closed
    // in its place.
    EXPECT_EQ(KORVAX_CloseDB(other), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
}

TEST_F(FrameTest, EveryExportRefusesAClosedHandle)
{
    // The database gets field "A" and a record before it is closed. The name and field index 0
    // used below were therefore valid once, and the failures come from the handle and not from a
    // bad argument.
    KORVAX_DB closed = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    FieldDesc field{};
    field.name = "A";
    KORVAX_AddField(closed, &field, -1, 1);
    KORVAX_AddRecord(closed, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    ASSERT_EQ(KORVAX_CloseDB(closed), 1);

    FieldDesc desc{};
    DBProperties properties{};
    KORVAX_SYSTEMTIME time{};
    int32_t flag = 0;
    char text[64] = {};
    // Both values are held as intptr_t so that exports returning numbers and exports returning
    // pointers fit into one table.
    struct Case {
        const char* name;
        intptr_t result;
        intptr_t failure;
    };
    // The calls run while the array is being filled, before the loop starts, so the error code of
    // a single row can no longer be read there. The failure value is -1 where 0 could be a real
    // answer, such as a field index or a record id, and 0 for the other exports.
    const Case cases[] = {
        {"GetDBProperties", KORVAX_GetDBProperties(closed, &properties), 0},
        {"CloseDB", KORVAX_CloseDB(closed), 0},
        {"AddField", KORVAX_AddField(closed, &desc, -1, 0), 0},
        {"GetFieldSize", KORVAX_GetFieldSize(closed), 0},
        {"GetFieldIndex", KORVAX_GetFieldIndex(closed, "A"), -1},
        {"GetFieldInfo", KORVAX_GetFieldInfo(closed, 0, &desc, nullptr), 0},
        {"ConvertData", reinterpret_cast<intptr_t>(KORVAX_ConvertData(closed, 0, "x", 1, 0, 0)), 0},
        {"HasSameDataFields", KORVAX_HasSameDataFields(closed, db, 0), 0},
        {"AddRecord", KORVAX_AddRecord(closed, -2, nullptr, 0, nullptr, -1, 0, nullptr), -1},
        {"DuplicateRecord", KORVAX_DuplicateRecord(closed, 0, -2, nullptr), -1},
        {"AddCategory", KORVAX_AddCategory(closed, -2, "K"), -1},
        {"HasMember", KORVAX_HasMember(closed, 0), 0},
        {"GetDBIdentifier", KORVAX_GetDBIdentifier(closed, text), 0},
        {"IsChildOf", KORVAX_IsChildOf(closed, -2, 0), 0},
        {"SetData", KORVAX_SetData(closed, 0, "x", 0, 0, nullptr, nullptr), 0},
        {"GetData", reinterpret_cast<intptr_t>(KORVAX_GetData(closed, 0, 0, 1, 0)), 0},
        {"HasDataMember", KORVAX_HasDataMember(closed, 0, "", 0, 1, &flag, -1), 0},
        {"GetSpecialData", KORVAX_GetSpecialData(closed, 0, 0), -1},
        {"SetSpecialData", KORVAX_SetSpecialData(closed, 0, 1, 0), 0},
        {"GetInternalData", KORVAX_GetInternalData(closed, 0, &time, &time, &flag, text), 0},
        {"SetInternalData", KORVAX_SetInternalData(closed, 0, &time, &time, &flag, "x"), 0},
    };
    // Every call gives its failure result; the codes are checked below.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.failure) << c.name;
    EXPECT_EQ(KORVAX_GetFieldName(closed, 0), nullptr);
    EXPECT_EQ(KORVAX_GetSpecialData(closed, 0, 0), -1);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The table passes the closed handle as the first argument; here it is the second, which is
    // checked as well.
    EXPECT_EQ(KORVAX_HasSameDataFields(db, closed, 0), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(FrameTest, EveryExportSetsError1ForAClosedHandle)
{
    KORVAX_DB closed = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(KORVAX_CloseDB(closed), 1);
    FieldDesc desc{};
    int32_t flag = 0;
    char text[64] = {};
    using Call = void (*)(KORVAX_DB, FieldDesc&, int32_t&, char*);
    // The calls are wrapped in functions so that they run one at a time and the code can be read
    // after each. All share one signature, with the scratch variables passed in, because a lambda
    // that captured them would not convert to a function pointer.
    const Call calls[] = {
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_GetFieldSize(h); },
        [](KORVAX_DB h, FieldDesc& d, int32_t&, char*) { KORVAX_AddField(h, &d, -1, 0); },
        [](KORVAX_DB h, FieldDesc& d, int32_t&, char*) { KORVAX_GetFieldInfo(h, 0, &d, nullptr); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_GetFieldIndex(h, "A"); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_ConvertData(h, 0, "x", 1, 0, 0); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_AddRecord(h, -2, nullptr, 0, nullptr, -1, 0, nullptr); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_DuplicateRecord(h, 0, -2, nullptr); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_AddCategory(h, -2, nullptr); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_HasMember(h, -2); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char* t) { KORVAX_GetDBIdentifier(h, t); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_IsChildOf(h, -2, -2); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_SetData(h, 0, "x", 0, 0, nullptr, nullptr); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_GetData(h, 0, 0, 0, 0); },
        [](KORVAX_DB h, FieldDesc&, int32_t& f, char*) { KORVAX_HasDataMember(h, 0, "", 0, 1, &f, -1); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_GetSpecialData(h, 0, 0); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_SetSpecialData(h, 0, 0, 0); },
        [](KORVAX_DB h, FieldDesc&, int32_t& f, char* t) { KORVAX_GetInternalData(h, 0, nullptr, nullptr, &f, t); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { KORVAX_SetInternalData(h, 0, nullptr, nullptr, nullptr, "x"); },
        [](KORVAX_DB h, FieldDesc&, int32_t&, char*) { DBProperties p{}; KORVAX_GetDBProperties(h, &p); },
    };
    // The reset before each call is essential: without it, the 1 left by the previous export would
    // let the check pass for one that sets no code.
    for (size_t i = 0; i < std::size(calls); ++i) {
        KORVAX_GetDBCount();   // resets the code to 0
        calls[i](closed, desc, flag, text);
        EXPECT_EQ(KORVAX_GetLastError(), 1) << "call " << i;
    }
}

TEST_F(FrameTest, PoolListsDatabasesInOrderOfOpening)
{
    KORVAX_DB second = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    KORVAX_DB third = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    EXPECT_NE(second, db);
    // The count has to be right before the positions below mean anything, hence ASSERT.
    ASSERT_EQ(KORVAX_GetDBCount(), 3);
    EXPECT_EQ(KORVAX_GetDBHandle(0), db);
    EXPECT_EQ(KORVAX_GetDBHandle(2), third);

    // Closing position 1 moves the third database from 2 to 1. Positions are therefore good for
    // listing but not for keeping, and a loop that closes databases by position must allow for the
    // shift.
    KORVAX_CloseDB(second);   // later ones move down
    EXPECT_EQ(KORVAX_GetDBHandle(1), third);

    KORVAX_CloseDB(nullptr);
    // A position equal to the count is one past the end. It gives null without counting as an
    // error: the code is 0 afterwards, although the close before had set it to 1.
    EXPECT_EQ(KORVAX_GetDBHandle(KORVAX_GetDBCount()), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_GetDBHandle(-1), nullptr);
}

TEST_F(FrameTest, SizeClassChoosesTheBucketCountOfTheTables)
{
    // Classes 0 to 3 have their own bucket counts. Values outside that range are not refused but
    // get the count of class 1, so both 4 and -1 give 3331.
    const struct {
        int32_t sizeClass;
        int32_t buckets;
    } cases[] = {{0, 67}, {1, 3331}, {2, 65929}, {3, 250799}, {4, 3331}, {-1, 3331}};
    for (const auto& c : cases) {
        KORVAX_DB handle = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, c.sizeClass, 0, 0);
        EXPECT_EQ(FindDatabase(handle)->TableBucketCount(), c.buckets) << c.sizeClass;
        KORVAX_CloseDB(handle);
    }
}

TEST_F(FrameTest, EmptyFileNameFindsTheFirstInMemoryDatabase)
{
    // With two databases in memory there are two candidates, and the one opened first must be
    // found. A null name makes a new database, whereas an empty or blank one looks for an existing
    // one first.
    KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(KORVAX_OpenDB("", nullptr, 0, 0, nullptr, 0, 0, 0), db);
    EXPECT_EQ(KORVAX_OpenDB("  ", nullptr, 0, 0, nullptr, 0, 0, 0), db);

    // This closes the fixture's db too. With nothing left to find, the empty name creates a
    // database.
    KORVAX_CloseAllDBs();
    KORVAX_DB made = KORVAX_OpenDB("", nullptr, 0, 0, nullptr, 0, 0, 0);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    // Without this, db would keep the handle that was just closed.
    db = made;
}

TEST_F(FrameTest, CloseByFileNameOfAFileNotOpenGivesError1)
{
    EXPECT_EQ(KORVAX_CloseDBByFileName("nicht-offen.dbd"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // A null name gives code 1 as well; it does not match the database in memory, which has no
    // file name.
    EXPECT_EQ(KORVAX_CloseDBByFileName(nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(FrameTest, PropertiesOfAnInMemoryDatabase)
{
    DBProperties properties;
    // Filling the record with 'x' first proves that the export writes the fields checked below. In
    // a zeroed record, the zeros and empty strings would be there anyway.
    std::memset(&properties, 'x', sizeof properties);
    ASSERT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(properties.readOnly, 0);
    EXPECT_EQ(properties.importDefinition, 0);
    EXPECT_STREQ(properties.filePath, "");
    EXPECT_STREQ(properties.password, "");
    // The handle is valid here, so the missing target is reported with code 10 and not with code
    // 1.
    EXPECT_EQ(KORVAX_GetDBProperties(db, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 10);
}

TEST_F(FrameTest, AnExceptionInABodyBecomesTheFailureResult)
{
    // RunFramed catches what the body throws and returns the failure value given as its second
    // argument. As the body set no code itself, the exception is reported as 21.
    const int32_t result = RunFramed("Test", int32_t{-1}, []() -> int32_t { throw std::bad_alloc(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(KORVAX_GetLastError(), 21);
    // A code set by the body before the exception is more precise and is kept: the result is the
    // failure value 0, but the code stays 11 and does not become 21.
    const int32_t kept = RunFramed("Test", int32_t{0}, []() -> int32_t {
        SetLastError(kErrorInputData);
        throw std::bad_alloc();
    });
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
}

} // namespace
} // namespace korvax::test
