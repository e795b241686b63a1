// The exported frame: error codes and texts, process settings, the pool of
// open databases and the handle check.

#include <cstring>
#include <new>
#include <string>

#include "core_test_support.h"
#include "korvax/core/frame.h"

namespace korvax::test {
namespace {

using FrameTest = EngineTest;

struct ErrorTextCase {
    int32_t code;
    const char* text;
};

TEST_F(FrameTest, EveryErrorCodeHasItsGermanText)
{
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
    for (const ErrorTextCase& c : cases)
        EXPECT_STREQ(KORVAX_GetLastErrorString(c.code), c.text) << "code " << c.code;
}

TEST_F(FrameTest, FreeErrorTextIsTheTextOfCode27)
{
    SetFreeErrorText("Skript fehlerhaft");
    EXPECT_STREQ(KORVAX_GetLastErrorString(27), "Skript fehlerhaft");
    SetFreeErrorText("");
}

TEST_F(FrameTest, ErrorTextBufferIsReusedByTheNextCall)
{
    const char* first = KORVAX_GetLastErrorString(4);
    const char* second = KORVAX_GetLastErrorString(21);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Unbekannter Fehler.");
}

TEST_F(FrameTest, ReadingTheErrorDoesNotResetIt)
{
    KORVAX_CloseDB(nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    KORVAX_GetLastErrorString(0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    // The next framed export that succeeds resets it.
    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
}

TEST_F(FrameTest, ApplicationTitleOf100CharactersIsTakenAnd101Refused)
{
    const std::string hundred(100, 'T');
    EXPECT_EQ(KORVAX_SetApplicationName(hundred.c_str()), 1);
    EXPECT_EQ(Settings().applicationTitle, hundred);

    KORVAX_CloseDB(nullptr);   // leaves code 1, which the refusal must not touch
    const std::string hundredOne(101, 'U');
    EXPECT_EQ(KORVAX_SetApplicationName(hundredOne.c_str()), 0);
    EXPECT_EQ(Settings().applicationTitle, hundred);
    EXPECT_EQ(KORVAX_GetLastError(), 1);

    EXPECT_EQ(KORVAX_SetApplicationName(nullptr), 1);
    EXPECT_EQ(Settings().applicationTitle, "");
    EXPECT_EQ(KORVAX_SetApplicationName("Korvax Version 1.0"), 1);
}

TEST_F(FrameTest, ProcessSwitchesAnswerAsSpecified)
{
    EXPECT_EQ(KORVAX_SetNumericTPoints(5, 0), 1);
    EXPECT_TRUE(Settings().thousandsSeparators);
    EXPECT_FALSE(Settings().thousandsOnlyWithDecimals);
    EXPECT_EQ(KORVAX_SetTryResolveDBReferencesLocal(7), 1);
    EXPECT_EQ(KORVAX_SetTryResolveDBReferencesLocal(0), 0);
    const KORVAX_PathMapper mapper = [](char*) {};
    EXPECT_EQ(KORVAX_SetPathMapper(mapper), reinterpret_cast<intptr_t>(mapper));
    EXPECT_EQ(KORVAX_SetPathMapper(nullptr), 0);
    KORVAX_SetNumericTPoints(0, 0);
}

TEST_F(FrameTest, ClosedHandleGivesError1AndNoOtherEffect)
{
    KORVAX_DB other = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(KORVAX_CloseDB(other), 1);
    DBProperties properties{};
    EXPECT_EQ(KORVAX_GetDBProperties(other, &properties), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_CloseDB(other), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
}

TEST_F(FrameTest, PoolListsDatabasesInOrderOfOpening)
{
    KORVAX_DB second = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    KORVAX_DB third = KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 3, 0, 0);
    EXPECT_NE(second, db);
    ASSERT_EQ(KORVAX_GetDBCount(), 3);
    EXPECT_EQ(KORVAX_GetDBHandle(0), db);
    EXPECT_EQ(KORVAX_GetDBHandle(2), third);

    KORVAX_CloseDB(second);   // later ones move down
    EXPECT_EQ(KORVAX_GetDBHandle(1), third);

    KORVAX_CloseDB(nullptr);
    EXPECT_EQ(KORVAX_GetDBHandle(KORVAX_GetDBCount()), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 0);
    EXPECT_EQ(KORVAX_GetDBHandle(-1), nullptr);
}

TEST_F(FrameTest, EmptyFileNameFindsTheFirstInMemoryDatabase)
{
    KORVAX_OpenDB(nullptr, nullptr, 0, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(KORVAX_OpenDB("", nullptr, 0, 0, nullptr, 0, 0, 0), db);
    EXPECT_EQ(KORVAX_OpenDB("  ", nullptr, 0, 0, nullptr, 0, 0, 0), db);

    KORVAX_CloseAllDBs();
    KORVAX_DB made = KORVAX_OpenDB("", nullptr, 0, 0, nullptr, 0, 0, 0);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(KORVAX_GetDBCount(), 1);
    db = made;
}

TEST_F(FrameTest, CloseByFileNameOfAFileNotOpenGivesError1)
{
    EXPECT_EQ(KORVAX_CloseDBByFileName("nicht-offen.dbd"), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
    EXPECT_EQ(KORVAX_CloseDBByFileName(nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 1);
}

TEST_F(FrameTest, PropertiesOfAnInMemoryDatabase)
{
    DBProperties properties;
    std::memset(&properties, 'x', sizeof properties);
    ASSERT_EQ(KORVAX_GetDBProperties(db, &properties), 1);
    EXPECT_EQ(properties.readOnly, 0);
    EXPECT_EQ(properties.importDefinition, 0);
    EXPECT_STREQ(properties.filePath, "");
    EXPECT_STREQ(properties.password, "");
    EXPECT_EQ(KORVAX_GetDBProperties(db, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), 10);
}

TEST_F(FrameTest, AnExceptionInABodyBecomesTheFailureResult)
{
    const int32_t result = RunFramed("Test", int32_t{-1}, []() -> int32_t { throw std::bad_alloc(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(KORVAX_GetLastError(), 21);
    const int32_t kept = RunFramed("Test", int32_t{0}, []() -> int32_t {
        SetLastError(kErrorInputData);
        throw std::bad_alloc();
    });
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(KORVAX_GetLastError(), 11);
}

} // namespace
} // namespace korvax::test
