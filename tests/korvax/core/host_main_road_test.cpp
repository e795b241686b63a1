// The bookkeeping program's main road through the engine, driven the way the
// program drives it: libkorvax.so loaded with dlopen into a process that owns
// a QApplication, the exports bound with dlsym, nothing but korvax.h. A
// bookings database with a field of every type and 10,000 records is saved
// compressed and with a password, the program "restarts" (the library is
// unloaded and loaded again), the user answers the password prompt, and the
// data goes through filters, a named sort setting, links into an accounts
// database and a deletion. The files on disk are read back byte by byte.

#include <bzlib.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "loaded_engine.h"
#include "platform/temp_files.h"
#include "scripted_password_prompt.h"

namespace {

using korvax::test::LoadedEngine;
using korvax::test::ScriptedPasswordPrompt;

// --- The header of a .dbd file, as a reader of the format counts it ------------

constexpr size_t kMagicOffset = 0;        // "YMRA"
constexpr size_t kVersionOffset = 4;      // int16
constexpr size_t kReservedOffset = 6;     // int32, written 0
constexpr size_t kCompressedOffset = 10;  // byte
constexpr size_t kEncryptedOffset = 11;   // byte
constexpr size_t kBodySizeOffset = 12;    // int32, the plain body
constexpr size_t kStoredSizeOffset = 16;  // int32, the payload after the header
constexpr size_t kIdentifierOffset = 20;  // int32 length, then the text
// Behind the identifier: int32 current entry id, byte root expanded.
constexpr size_t kHeaderTailSize = 5;
constexpr int16_t kWrittenVersion = 14;
const std::string kMagic = "YMRA";

// The password framing of an encrypted payload: a check field, the plaintext
// length, then the plaintext padded with zeros to whole cipher blocks.
constexpr size_t kFrameCheckFieldSize = 65;
constexpr size_t kFrameHeaderSize = 69;
constexpr size_t kCipherBlockSize = 32;

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t LittleEndian(const std::string& bytes, size_t offset, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value |= uint64_t{static_cast<uint8_t>(bytes[offset + i])} << (8 * i);
    if (width < 8 && (value >> (8 * width - 1)) & 1)
        value |= ~uint64_t{0} << (8 * width);   // sign of a narrower number
    return static_cast<int64_t>(value);
}

struct StoredFile {
    std::string magic;
    int64_t version = -1;
    int64_t reserved = -1;
    int compressed = -1;
    int encrypted = -1;
    int64_t bodySize = -1;
    int64_t storedSize = -1;
    std::string identifier;
    int64_t currentEntry = -9;
    int rootExpanded = -1;
    size_t headerSize = 0;
    std::string payload;   // everything behind the header
};

StoredFile ReadStoredFile(const std::string& path)
{
    StoredFile file;
    const std::string bytes = ReadWholeFile(path);
    if (bytes.size() < kIdentifierOffset + 4) {
        ADD_FAILURE() << path << ": " << bytes.size() << " bytes cannot hold a header";
        return file;
    }
    file.magic = bytes.substr(kMagicOffset, 4);
    file.version = LittleEndian(bytes, kVersionOffset, 2);
    file.reserved = LittleEndian(bytes, kReservedOffset, 4);
    file.compressed = static_cast<uint8_t>(bytes[kCompressedOffset]);
    file.encrypted = static_cast<uint8_t>(bytes[kEncryptedOffset]);
    file.bodySize = LittleEndian(bytes, kBodySizeOffset, 4);
    file.storedSize = LittleEndian(bytes, kStoredSizeOffset, 4);
    const int64_t identifierSize = LittleEndian(bytes, kIdentifierOffset, 4);
    const size_t identifierText = kIdentifierOffset + 4;
    if (identifierSize < 0 || bytes.size() - identifierText < static_cast<uint64_t>(identifierSize) + kHeaderTailSize) {
        ADD_FAILURE() << path << ": identifier length " << identifierSize << " runs past the file";
        return file;
    }
    file.identifier = bytes.substr(identifierText, static_cast<size_t>(identifierSize));
    const size_t tail = identifierText + static_cast<size_t>(identifierSize);
    file.currentEntry = LittleEndian(bytes, tail, 4);
    file.rootExpanded = static_cast<uint8_t>(bytes[tail + 4]);
    file.headerSize = tail + kHeaderTailSize;
    file.payload = bytes.substr(file.headerSize);
    return file;
}

// What every header says whatever the payload: magic, version, and a stored
// size that is exactly the rest of the file (the writer cuts off the tail).
void ExpectSoundHeader(const StoredFile& file)
{
    EXPECT_EQ(file.magic, kMagic);
    EXPECT_EQ(file.version, kWrittenVersion);
    EXPECT_EQ(file.reserved, 0);
    EXPECT_EQ(file.identifier.size(), 36u);
    EXPECT_EQ(file.storedSize, static_cast<int64_t>(file.payload.size()));
    EXPECT_GT(file.bodySize, 0);
    EXPECT_TRUE(file.rootExpanded == 0 || file.rootExpanded == 1) << file.rootExpanded;
}

// A body ends with the end marker, whatever came before it.
bool EndsWithEndMarker(const std::string& body)
{
    return body.size() >= kMagic.size() && body.compare(body.size() - kMagic.size(), kMagic.size(), kMagic) == 0;
}

// --- The exports the program uses on this road ---------------------------------

#define ROAD_EXPORTS(X)                                                                                              \
    X(KORVAX_GetLastError) X(KORVAX_SetApplicationName) X(KORVAX_GetDBCount) X(KORVAX_OpenDB) X(KORVAX_CloseDB)    \
    X(KORVAX_CloseAllDBs) X(KORVAX_Save) X(KORVAX_SetPWDAndCompression) X(KORVAX_GetPWDAndCompression)             \
    X(KORVAX_GetDBIdentifier) X(KORVAX_AddField) X(KORVAX_GetFieldSize) X(KORVAX_GetFieldIndex)                    \
    X(KORVAX_GetFieldInfo) X(KORVAX_AddCategory) X(KORVAX_AddRecord) X(KORVAX_SetData) X(KORVAX_GetData)           \
    X(KORVAX_CountEntries) X(KORVAX_GetCategoryChildList) X(KORVAX_GetCategoryDeleteChildList) X(KORVAX_Seek)      \
    X(KORVAX_SetFilter) X(KORVAX_GetFilter) X(KORVAX_SetListSortTopInfo) X(KORVAX_GetListSortTopInfo)              \
    X(KORVAX_Sort) X(KORVAX_SortFlat) X(KORVAX_GetCrossInfo) X(KORVAX_GetCrossData)                                \
    X(KORVAX_DeleteGetCrossData) X(KORVAX_ExistsReferenceEntry) X(KORVAX_DeleteRecord) X(KORVAX_HasMember)

struct Korvax {
#define ROAD_DECLARE(name) decltype(&::name) name = nullptr;
    ROAD_EXPORTS(ROAD_DECLARE)
#undef ROAD_DECLARE

    // The names of the exports the library lacks; empty when all are bound.
    std::string Bind(const LoadedEngine& engine)
    {
        std::string missing;
#define ROAD_BIND(name)                                                                                              \
    name = engine.bind<decltype(&::name)>(#name);                                                                    \
    if (!name) missing += #name " ";
        ROAD_EXPORTS(ROAD_BIND)
#undef ROAD_BIND
        return missing;
    }
};

// --- The two databases ---------------------------------------------------------

struct Account {
    const char* number;
    const char* name;
};
const Account kAccounts[] = {
    {"1000", "Kasse"}, {"1200", "Bank"}, {"1400", "Forderungen"}, {"8400", "Erl\xF6se 19 %"}, {"4210", "Miete"},
};
constexpr int kAccountCount = static_cast<int>(std::size(kAccounts));

enum BookingField : int32_t {
    kBelegNr, kText, kBetrag, kMenge, kBezahlt, kAnhang, kErfasst, kBelegdatum, kUhrzeit, kKonto, kKontoNummer,
    kEmail, kWebseite, kTelefon, kTelefax, kBeleg, kMedium, kSteuersatz, kStorniert, kNotiz, kFieldCount
};

struct FieldSpec {
    const char* name;
    int16_t type;
    int32_t contentKind;
    int16_t decimals;
    const char* initialValue;
    const char* linkDisplayField;   // in the accounts database
    bool counting;
    bool readOnly;
};
// Every type the engine knows, text in every content kind.
const FieldSpec kFields[kFieldCount] = {
    {"BELEGNR", KORVAX_FIELD_NUMBER, 0, 0, nullptr, nullptr, true, false},
    {"BUCHUNGSTEXT", KORVAX_FIELD_TEXT, 0, 2, nullptr, nullptr, false, false},
    {"BETRAG", KORVAX_FIELD_NUMBER, 0, 2, nullptr, nullptr, false, false},
    {"MENGE", KORVAX_FIELD_NUMBER, 0, 3, nullptr, nullptr, false, false},
    {"BEZAHLT", KORVAX_FIELD_YESNO, 0, 2, nullptr, nullptr, false, false},
    {"ANHANG", KORVAX_FIELD_BINARY, 0, 2, nullptr, nullptr, false, false},
    {"ERFASST", KORVAX_FIELD_DATETIME, 0, 2, nullptr, nullptr, false, false},
    {"BELEGDATUM", KORVAX_FIELD_DATE, 0, 2, nullptr, nullptr, false, false},
    {"UHRZEIT", KORVAX_FIELD_TIME, 0, 2, nullptr, nullptr, false, false},
    {"KONTO", KORVAX_FIELD_LINK, 0, 2, nullptr, "BEZEICHNUNG", false, false},
    {"KONTONUMMER", KORVAX_FIELD_LINK, 0, 2, nullptr, "KONTONR", false, false},
    {"EMAIL", KORVAX_FIELD_TEXT, 4, 2, nullptr, nullptr, false, false},
    {"WEBSEITE", KORVAX_FIELD_TEXT, 2, 2, nullptr, nullptr, false, false},
    {"TELEFON", KORVAX_FIELD_TEXT, 8, 2, nullptr, nullptr, false, false},
    {"TELEFAX", KORVAX_FIELD_TEXT, 16, 2, nullptr, nullptr, false, false},
    {"BELEG", KORVAX_FIELD_TEXT, 1, 2, nullptr, nullptr, false, false},
    {"MEDIUM", KORVAX_FIELD_TEXT, 32, 2, nullptr, nullptr, false, false},
    {"STEUERSATZ", KORVAX_FIELD_NUMBER, 0, 1, "19", nullptr, false, false},
    {"STORNIERT", KORVAX_FIELD_YESNO, 0, 2, "Nein", nullptr, false, false},
    {"NOTIZ", KORVAX_FIELD_TEXT, 0, 2, "Importiert", nullptr, false, true},
};

constexpr int kRecordCount = 10000;
enum Category { kKasse, kBank, kGirokonto, kPrivat, kCategoryCount };
const char* const kCategoryNames[kCategoryCount] = {"Kasse", "Bank", "Girokonto", "Privat"};
// The categories take the first numbers of the counting field.
constexpr int32_t kFirstRecordNumber = kCategoryCount + 1;

// One value per type as a user types it, as it is stored, and as it is shown
// (yes/no in words); each goes to a record of its own.
struct Sample {
    BookingField field;
    const char* typed;
    const char* stored;
    const char* shown;
};
const Sample kSamples[] = {
    {kText, "M\xFCller & S\xF6hne \x80 100", "M\xFCller & S\xF6hne \x80 100", "M\xFCller & S\xF6hne \x80 100"},
    {kBetrag, "1.234,5", "1234.50", "1234,50"},
    {kBetrag, "-0,5", "-0.50", "-0,50"},
    {kBetrag, "abc", "0.00", "0,00"},
    {kMenge, "2,5", "2.500", "2,500"},
    {kBezahlt, "Ja", "1", "Ja"},
    {kBezahlt, "nein", "0", "Nein"},
    {kAnhang, "\x01\x02GIF89a", "", ""},
    {kErfasst, "1.2.2007 14:05", "1.2.2007.14.5.0.0", "01.02.2007 14:05:00"},
    {kBelegdatum, "24.12.07", "24.12.2007.0.0.0.0", "24.12.2007"},
    {kBelegdatum, "29.2.2024", "29.2.2024.0.0.0.0", "29.02.2024"},
    {kUhrzeit, "7:05:09", "0.0.0.7.5.9.0", "07:05:09"},
    {kKonto, "3", "3", "Erl\xF6se 19 %"},
    {kKontoNummer, "1", "1", "1200"},
    {kEmail, "buchhaltung@example.de", "buchhaltung@example.de", "buchhaltung@example.de"},
    {kWebseite, "https://example.de/r?id=7&x=1", "https://example.de/r?id=7&x=1", "https://example.de/r?id=7&x=1"},
    {kTelefon, "+49 30 1234567", "+49 30 1234567", "+49 30 1234567"},
    {kTelefax, "+49 30 1234568", "+49 30 1234568", "+49 30 1234568"},
    {kBeleg, "Belege/R-2024-001.pdf", "Belege/R-2024-001.pdf", "Belege/R-2024-001.pdf"},
    {kMedium, "Belege/Scan 1.jpg", "Belege/Scan 1.jpg", "Belege/Scan 1.jpg"},
    {kSteuersatz, "7", "7.0", "7,0"},
    {kStorniert, "j", "1", "Ja"},
};
// Sample k goes to record kFirstSampleRecord + k * kSampleStride.
constexpr int kFirstSampleRecord = 17;
constexpr int kSampleStride = 401;

const char kPassword[] = "Buchhaltung24";
const char kFilterLargeAmounts[] = "Gro\xDF" "e Betr\xE4ge";
const char kFilterOfficeSupplies[] = "B\xFCromaterial";
const char kSortByAmount[] = "Nach Betrag";

std::string Format(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The test's own account of every booking: what the program typed and what
// the stored form must be, independent of the engine.
struct Booking {
    int32_t id = -1;
    Category category = kKasse;
    int64_t cents = 0;     // BETRAG
    std::array<std::string, kFieldCount> typed;
    std::array<std::string, kFieldCount> stored;
};

Booking PlanBooking(int i)
{
    Booking b;
    b.category = static_cast<Category>(i % kCategoryCount);
    b.cents = (int64_t{i} * 7919) % 2000;   // five bookings share each amount
    const int day = 1 + i % 28, month = 1 + i % 12, hour = i % 24, minute = i % 60, second = (i * 7) % 60;
    const int account = i % kAccountCount;
    auto set = [&](BookingField f, std::string typed, std::string stored) {
        b.typed[f] = std::move(typed);
        b.stored[f] = std::move(stored);
    };
    set(kText, Format(i % 10 == 0 ? "B\xFCromaterial %05d" : "Buchung %05d", i),
        Format(i % 10 == 0 ? "B\xFCromaterial %05d" : "Buchung %05d", i));
    const int euros = static_cast<int>(b.cents / 100), rest = static_cast<int>(b.cents % 100);
    set(kBetrag, Format("%d,%02d", euros, rest), Format("%d.%02d", euros, rest));
    set(kMenge, Format("%d,%03d", i % 7, (i * 13) % 1000), Format("%d.%03d", i % 7, (i * 13) % 1000));
    set(kBezahlt, i % 3 == 0 ? "j" : "n", i % 3 == 0 ? "1" : "0");
    set(kErfasst, Format("%d.%d.2024 %d:%02d", day, month, hour, minute),
        Format("%d.%d.2024.%d.", day, month, hour) + Format("%d.0.0", minute));
    set(kBelegdatum, Format(i % 2 ? "%d.%d.2024" : "%02d.%02d.2024", day, month),
        Format("%d.%d.2024.0.0.0.0", day, month));
    set(kUhrzeit, Format("%02d:%02d:%02d", hour, minute, second), Format("0.0.0.%d.%d.%d.0", hour, minute, second));
    set(kKonto, Format("%d", account), Format("%d", account));
    set(kKontoNummer, Format("%d", account), Format("%d", account));
    b.stored[kBelegNr] = Format("%d", kFirstRecordNumber + i);
    b.stored[kSteuersatz] = "19.0";
    b.stored[kStorniert] = "0";
    b.stored[kNotiz] = "Importiert";
    return b;
}

QApplication* application = nullptr;

void MakeApplication()
{
    static int argc = 1;
    static char name[] = "korvax_host_road_test";
    static char* argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
}

// The program makes its application before it loads the engine, and takes it
// down only at its very end, after the engine is unloaded.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { MakeApplication(); }
    void TearDown() override
    {
        delete application;
        application = nullptr;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = zlv::makeTempFolder("korvax-road-");
        ASSERT_FALSE(folder_.empty());
        accountsFile_ = folder_ + "konten.dbd";
        bookingsFile_ = folder_ + "buchungen.dbd";
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    void TearDown() override
    {
        if (engine_ && k.KORVAX_CloseAllDBs) k.KORVAX_CloseAllDBs();
        engine_.reset();
        zlv::removeTree(folder_);
    }

    void StartProgram()
    {
        engine_ = std::make_unique<LoadedEngine>();
        ASSERT_TRUE(engine_->loaded()) << dlerror();
        k = Korvax{};
        const std::string missing = k.Bind(*engine_);
        ASSERT_EQ(missing, "") << "exports missing";
        EXPECT_EQ(k.KORVAX_SetApplicationName("Zelvaro"), 1);
    }
    // Ends the program's use of the engine as its exit does, and starts it
    // again: nothing the engine remembers in the process survives.
    void RestartProgram()
    {
        k.KORVAX_CloseAllDBs();
        const bool gone = engine_->unload();
        engine_.reset();
        k = Korvax{};
        ASSERT_TRUE(gone) << "libkorvax.so stayed loaded";
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }

    std::vector<int32_t> Children(KORVAX_DB db, int32_t id, int32_t kind, bool recursive,
                                  const char* filter = nullptr)
    {
        int32_t count = -1;
        int32_t* ids = nullptr;
        if (k.KORVAX_GetCategoryChildList(db, id, 0, 0, recursive, 0, &count, &ids, kind, filter, 0) != 1) {
            ADD_FAILURE() << "child list of " << id << " failed with error " << k.KORVAX_GetLastError();
            return {};
        }
        std::vector<int32_t> list(ids, ids + count);
        k.KORVAX_GetCategoryDeleteChildList(ids);
        return list;
    }
    std::string Stored(KORVAX_DB db, int32_t field, int32_t id)
    {
        const char* value = k.KORVAX_GetData(db, field, id, 1, 0);
        return value ? value : "<none>";
    }
    std::string Shown(KORVAX_DB db, int32_t field, int32_t id)
    {
        const char* value = k.KORVAX_GetData(db, field, id, 0, 1);
        return value ? value : "<none>";
    }
    int32_t CurrentEntry(KORVAX_DB db) { return k.KORVAX_Seek(db, -4, 0, 0, 0, 1, nullptr, 3, 1); }
    // The bookings in the default view's tree order as they were added: the
    // bank's sub-category comes before the bank's own records.
    std::vector<const Booking*> InTreeOrder() const
    {
        std::vector<const Booking*> order;
        for (Category c : {kKasse, kGirokonto, kBank, kPrivat})
            for (const Booking& b : bookings_)
                if (b.category == c) order.push_back(&b);
        return order;
    }

    void CreateAccounts();
    void CreateBookings();
    void CheckStoredBookings(KORVAX_DB db);
    void CheckSamples(KORVAX_DB db);

    std::unique_ptr<LoadedEngine> engine_;
    Korvax k;
    std::string folder_;
    std::string accountsFile_;
    std::string bookingsFile_;
    std::array<int32_t, kCategoryCount> categories_{};
    std::vector<Booking> bookings_;
};

void MainRoad::CreateAccounts()
{
    KORVAX_DB db = k.KORVAX_OpenDB(accountsFile_.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(db, nullptr) << k.KORVAX_GetLastError();
    FieldDesc number{};
    number.type = KORVAX_FIELD_NUMBER;
    number.decimals = 0;
    number.maxLength = -1;
    number.allowEmpty = number.allowDuplicates = 1;
    number.name = "KONTONR";
    number.caption = "Kontonummer";
    ASSERT_EQ(k.KORVAX_AddField(db, &number, -1, 1), 1);
    FieldDesc name = number;
    name.type = KORVAX_FIELD_TEXT;
    name.name = "BEZEICHNUNG";
    name.caption = "Bezeichnung";
    ASSERT_EQ(k.KORVAX_AddField(db, &name, -1, 1), 1);
    for (int a = 0; a < kAccountCount; ++a) {
        const int32_t id = k.KORVAX_AddRecord(db, -2, kAccounts[a].name, 0, kAccounts[a].number, 0, 0, nullptr);
        ASSERT_EQ(id, a);
        ASSERT_EQ(k.KORVAX_SetData(db, 1, kAccounts[a].name, id, 1, nullptr, nullptr), 1);
    }
    // Compressed without a password: the payload is a plain bzip2 stream.
    ASSERT_EQ(k.KORVAX_SetPWDAndCompression(db, nullptr, 1), 1);
    ASSERT_EQ(k.KORVAX_Save(db, nullptr), 1);
}

void MainRoad::CreateBookings()
{
    KORVAX_DB db = k.KORVAX_OpenDB(bookingsFile_.c_str(), nullptr, 1, 0, nullptr, 2, 0, 0);
    ASSERT_NE(db, nullptr) << k.KORVAX_GetLastError();
    for (int32_t f = 0; f < kFieldCount; ++f) {
        const FieldSpec& spec = kFields[f];
        FieldDesc desc{};
        desc.type = spec.type;
        desc.contentKind = spec.contentKind;
        desc.maxLength = -1;
        desc.decimals = spec.decimals;
        desc.counting = spec.counting;
        desc.readOnly = spec.readOnly;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.dateFormat = "%d.%m.%Y";
        desc.initialValue = spec.initialValue;
        desc.errorText = "Ung\xFCltige Eingabe";
        desc.name = spec.name;
        desc.caption = spec.name;
        if (spec.linkDisplayField) {
            desc.linkDatabaseFile = accountsFile_.c_str();
            desc.linkDisplayField = spec.linkDisplayField;
        }
        ASSERT_EQ(k.KORVAX_AddField(db, &desc, -1, 1), 1) << spec.name;
        ASSERT_EQ(+desc.fieldIndex, f) << spec.name;
    }

    categories_[kKasse] = k.KORVAX_AddCategory(db, -2, kCategoryNames[kKasse]);
    categories_[kBank] = k.KORVAX_AddCategory(db, -2, kCategoryNames[kBank]);
    categories_[kGirokonto] = k.KORVAX_AddCategory(db, categories_[kBank], kCategoryNames[kGirokonto]);
    categories_[kPrivat] = k.KORVAX_AddCategory(db, -2, kCategoryNames[kPrivat]);
    for (int32_t id : categories_)
        ASSERT_GE(id, 0);

    const BookingField typedFields[] = {kText, kBetrag, kMenge, kBezahlt, kErfasst, kBelegdatum, kUhrzeit,
                                        kKonto, kKontoNummer};
    bookings_.reserve(kRecordCount);
    for (int i = 0; i < kRecordCount; ++i) {
        Booking b = PlanBooking(i);
        b.id = k.KORVAX_AddRecord(db, categories_[b.category], Format("Beleg %d", i).c_str(), 0, nullptr, -1, 0,
                                  nullptr);
        ASSERT_GE(b.id, 0) << i;
        for (BookingField f : typedFields)
            ASSERT_EQ(k.KORVAX_SetData(db, f, b.typed[f].c_str(), b.id, 1, nullptr, nullptr), 1) << i << " " << f;
        bookings_.push_back(std::move(b));
    }
    for (size_t s = 0; s < std::size(kSamples); ++s) {
        Booking& b = bookings_[kFirstSampleRecord + s * kSampleStride];
        const Sample& sample = kSamples[s];
        ASSERT_EQ(k.KORVAX_SetData(db, sample.field, sample.typed, b.id, 1, nullptr, nullptr), 1) << s;
        b.stored[sample.field] = sample.stored;
        if (sample.field == kBetrag)
            b.cents = std::llround(std::strtod(sample.stored, nullptr) * 100);
    }
    // Neither a counting nor a read-only field takes a written value.
    EXPECT_EQ(k.KORVAX_SetData(db, kBelegNr, "77", bookings_[0].id, 1, nullptr, nullptr), 0);
    EXPECT_EQ(k.KORVAX_GetLastError(), 9);
    EXPECT_EQ(k.KORVAX_SetData(db, kNotiz, "anders", bookings_[0].id, 1, nullptr, nullptr), 0);
    EXPECT_EQ(k.KORVAX_GetLastError(), 9);

    // The program's named settings, kept in the file: two filters and a sort
    // by amount (largest first), equal amounts by document number.
    FilterPartDesc large{};
    large.fieldName = "BETRAG";
    large.op = 5;   // ">="
    large.value = "15";
    ASSERT_EQ(k.KORVAX_SetFilter(db, kFilterLargeAmounts, &large), 1);
    FilterPartDesc office{};
    office.fieldName = "BUCHUNGSTEXT";
    office.op = 2;   // "=" searches inside a text
    office.value = "b\xFCro";
    ASSERT_EQ(k.KORVAX_SetFilter(db, kFilterOfficeSupplies, &office), 1);
    ASSERT_EQ(k.KORVAX_SetListSortTopInfo(db, kSortByAmount, kBelegNr, 1, 0), 1);
    ASSERT_EQ(k.KORVAX_SetListSortTopInfo(db, kSortByAmount, kBetrag, 0, 1), 1);

    EXPECT_EQ(k.KORVAX_SetPWDAndCompression(db, "abcd", 1), -2) << "too short";
    ASSERT_EQ(k.KORVAX_SetPWDAndCompression(db, (std::string("  ") + kPassword + " ").c_str(), 1), 1);
    char password[32] = {};
    int32_t compressed = -1;
    ASSERT_EQ(k.KORVAX_GetPWDAndCompression(db, password, &compressed), 1);
    EXPECT_STREQ(password, kPassword);
    EXPECT_EQ(compressed, 1);
    ASSERT_EQ(k.KORVAX_Save(db, nullptr), 1);
}

// Every stored value of every booking, against the test's own account.
void MainRoad::CheckStoredBookings(KORVAX_DB db)
{
    int mismatches = 0;
    for (const Booking& b : bookings_)
        for (int32_t f = 0; f < kFieldCount; ++f) {
            const std::string stored = Stored(db, f, b.id);
            if (stored != b.stored[f] && ++mismatches <= 5)
                ADD_FAILURE() << "record " << b.id << " field " << kFields[f].name << ": \"" << stored
                              << "\", expected \"" << b.stored[f] << "\"";
        }
    EXPECT_EQ(mismatches, 0);
}

void MainRoad::CheckSamples(KORVAX_DB db)
{
    for (size_t s = 0; s < std::size(kSamples); ++s) {
        const Sample& sample = kSamples[s];
        const int32_t id = bookings_[kFirstSampleRecord + s * kSampleStride].id;
        EXPECT_EQ(Stored(db, sample.field, id), sample.stored) << kFields[sample.field].name << " " << sample.typed;
        EXPECT_EQ(Shown(db, sample.field, id), sample.shown) << kFields[sample.field].name << " " << sample.typed;
    }
}

TEST_F(MainRoad, FromNewFilesThroughPasswordPromptFiltersSortingLinksAndDeletionToTheBytesOnDisk)
{
    // --- A new accounts database and a bookings database linked to it.
    ASSERT_NO_FATAL_FAILURE(CreateAccounts());
    ASSERT_NO_FATAL_FAILURE(CreateBookings());
    ASSERT_NO_FATAL_FAILURE(RestartProgram());

    // --- The files on disk. The accounts file holds a bzip2 stream of its body.
    const StoredFile accounts = ReadStoredFile(accountsFile_);
    ExpectSoundHeader(accounts);
    EXPECT_EQ(accounts.compressed, 1);
    EXPECT_EQ(accounts.encrypted, 0);
    ASSERT_EQ(accounts.payload.compare(0, 4, "BZh9"), 0);
    std::string body(static_cast<size_t>(accounts.bodySize) + 1, '\0');
    unsigned int bodyLength = static_cast<unsigned int>(body.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(body.data(), &bodyLength, const_cast<char*>(accounts.payload.data()),
                                         static_cast<unsigned int>(accounts.payload.size()), 0, 0),
              BZ_OK);
    EXPECT_EQ(bodyLength, accounts.bodySize);
    body.resize(bodyLength);
    EXPECT_TRUE(EndsWithEndMarker(body));

    // The bookings file is compressed, then framed with the password.
    const StoredFile saved = ReadStoredFile(bookingsFile_);
    ExpectSoundHeader(saved);
    EXPECT_EQ(saved.compressed, 1);
    EXPECT_EQ(saved.encrypted, 1);
    ASSERT_GE(saved.payload.size(), kFrameHeaderSize + kCipherBlockSize);
    const size_t cipherSize = saved.payload.size() - kFrameHeaderSize;
    EXPECT_EQ(cipherSize % kCipherBlockSize, 0u);
    const int64_t plainSize = LittleEndian(saved.payload, kFrameCheckFieldSize, 4);
    EXPECT_GT(plainSize, static_cast<int64_t>(cipherSize - kCipherBlockSize));
    EXPECT_LE(plainSize, static_cast<int64_t>(cipherSize));
    EXPECT_LT(plainSize, saved.bodySize) << "10,000 alike records compress";
    EXPECT_EQ(saved.payload.find("Buchung 0"), std::string::npos);
    EXPECT_EQ(saved.payload.find("BZh9"), std::string::npos) << "the bzip2 stream is encrypted";

    // --- The restarted program opens the bookings: the engine asks for the
    // password, once more after a wrong one. The linked accounts come along.
    KORVAX_DB db = nullptr;
    {
        ScriptedPasswordPrompt user({QStringLiteral("Falsch123"), QString::fromLatin1(kPassword)});
        db = k.KORVAX_OpenDB(bookingsFile_.c_str(), nullptr, 1, 0, nullptr, 2, 0, 0);
        EXPECT_EQ(user.captions, (QStringList{"Zelvaro", "Zelvaro"}));
        EXPECT_EQ(user.texts, QStringList(2, QString::fromUtf8("Bitte geben Sie das Paßwort ein:")));
        EXPECT_EQ(user.unexpected, 0);
    }
    ASSERT_NE(db, nullptr) << k.KORVAX_GetLastError();
    EXPECT_EQ(k.KORVAX_GetDBCount(), 2) << "the linked accounts database is open";
    KORVAX_DB accountsDb = k.KORVAX_OpenDB(accountsFile_.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
    ASSERT_NE(accountsDb, nullptr);
    EXPECT_EQ(k.KORVAX_GetDBCount(), 2) << "opening it again shares the open one";
    char identifier[37] = {};
    ASSERT_EQ(k.KORVAX_GetDBIdentifier(db, identifier), 1);
    EXPECT_EQ(saved.identifier, identifier);
    EXPECT_EQ(k.KORVAX_GetFieldSize(db), kFieldCount);
    EXPECT_EQ(k.KORVAX_GetFieldIndex(db, "belegdatum"), kBelegdatum);
    for (int32_t f = 0; f < kFieldCount; ++f) {
        FieldDesc out{};
        ASSERT_EQ(k.KORVAX_GetFieldInfo(db, f, &out, nullptr), 1);
        EXPECT_STREQ(out.name, kFields[f].name);
        EXPECT_EQ(+out.type, kFields[f].type) << kFields[f].name;
        EXPECT_EQ(+out.contentKind, kFields[f].contentKind) << kFields[f].name;
        EXPECT_EQ(+out.decimals, kFields[f].decimals) << kFields[f].name;
        EXPECT_EQ(out.counting, kFields[f].counting) << kFields[f].name;
        EXPECT_EQ(out.readOnly, kFields[f].readOnly) << kFields[f].name;
    }
    int32_t categoryCount = -1, recordCount = -1;
    ASSERT_EQ(k.KORVAX_CountEntries(db, &categoryCount, &recordCount), 1);
    EXPECT_EQ(categoryCount, kCategoryCount);
    EXPECT_EQ(recordCount, kRecordCount);
    ASSERT_NO_FATAL_FAILURE(CheckStoredBookings(db));
    ASSERT_NO_FATAL_FAILURE(CheckSamples(db));

    // --- Filters: the stored conditions as filter texts, and what they pass.
    const char* large = k.KORVAX_GetFilter(db, kFilterLargeAmounts);
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large, "   \\eval{BETRAG|>=|15|0} ");
    const std::vector<int32_t> largeIds = Children(db, -2, 2, true, std::string(large).c_str());
    std::vector<int32_t> expectedLarge;
    for (const Booking* b : InTreeOrder())
        if (b->cents >= 1500) expectedLarge.push_back(b->id);
    EXPECT_EQ(largeIds, expectedLarge);

    const char* office = k.KORVAX_GetFilter(db, "b\xDCromaterial");
    ASSERT_NE(office, nullptr);
    EXPECT_STREQ(office, "   \\eval{BUCHUNGSTEXT|*=|\"b\xFCro\"|4} ");
    const std::vector<int32_t> officeIds = Children(db, categories_[kBank], 2, true, std::string(office).c_str());
    std::vector<int32_t> expectedOffice;
    for (const Booking* b : InTreeOrder())
        if ((b->category == kBank || b->category == kGirokonto) && b->stored[kText].compare(0, 4, "B\xFCro") == 0)
            expectedOffice.push_back(b->id);
    EXPECT_EQ(officeIds, expectedOffice);
    EXPECT_FALSE(expectedOffice.empty());

    // --- The named sort setting: amount descending, then document number.
    int32_t sortField = -1, direction = -1;
    ASSERT_EQ(k.KORVAX_GetListSortTopInfo(db, "NACH BETRAG", &sortField, &direction), 1);
    EXPECT_EQ(sortField, kBetrag);
    EXPECT_EQ(direction, 0);
    auto byAmountThenNumber = [](const Booking* a, const Booking* b) {
        if (a->cents != b->cents) return a->cents > b->cents;
        return std::stoi(a->stored[kBelegNr]) < std::stoi(b->stored[kBelegNr]);
    };
    std::vector<const Booking*> sorted;
    for (const Booking& b : bookings_) sorted.push_back(&b);
    std::stable_sort(sorted.begin(), sorted.end(), byAmountThenNumber);

    int32_t flatCount = -1;
    int32_t* flatIds = nullptr;
    ASSERT_EQ(k.KORVAX_SortFlat(db, kSortByAmount, &flatCount, &flatIds), 1);
    std::vector<int32_t> flat(flatIds, flatIds + flatCount);
    k.KORVAX_GetCategoryDeleteChildList(flatIds);
    std::vector<int32_t> expectedFlat;
    for (const Booking* b : sorted) expectedFlat.push_back(b->id);
    EXPECT_EQ(flat, expectedFlat);

    ASSERT_EQ(k.KORVAX_Sort(db, kSortByAmount), 1);
    for (int c = 0; c < kCategoryCount; ++c) {
        std::vector<int32_t> expected;
        if (c == kBank) expected.push_back(categories_[kGirokonto]);   // categories keep their place in front
        for (const Booking* b : sorted)
            if (b->category == c) expected.push_back(b->id);
        EXPECT_EQ(Children(db, categories_[c], 3, false), expected) << kCategoryNames[c];
    }

    // --- Links: the bookings show the accounts' names and numbers.
    char linkInfo[1284];
    ASSERT_EQ(k.KORVAX_GetCrossInfo(db, kKonto, linkInfo), 1);
    EXPECT_EQ(std::string(linkInfo), accountsFile_);
    EXPECT_STREQ(linkInfo + 260, "BEZEICHNUNG");
    FieldDesc number{}, linkedNumber{};
    ASSERT_EQ(k.KORVAX_GetFieldInfo(db, kKontoNummer, &number, &linkedNumber), 1);
    EXPECT_STREQ(linkedNumber.name, "KONTONR");
    EXPECT_EQ(+linkedNumber.type, KORVAX_FIELD_NUMBER);
    EXPECT_EQ(+linkedNumber.decimals, 0);

    int32_t crossCount = -1;
    char** texts = nullptr;
    int32_t* crossIds = nullptr;
    ASSERT_EQ(k.KORVAX_GetCrossData(db, kKonto, &crossCount, &texts, &crossIds, linkInfo, -2, nullptr, 0), 1);
    ASSERT_EQ(crossCount, kAccountCount);
    for (int a = 0; a < kAccountCount; ++a) {
        EXPECT_EQ(crossIds[a], a);
        EXPECT_STREQ(texts[a], kAccounts[a].name);
    }
    k.KORVAX_DeleteGetCrossData(crossCount, texts, crossIds);
    ASSERT_EQ(k.KORVAX_GetCrossData(db, kKontoNummer, &crossCount, &texts, &crossIds, nullptr, -2,
                                    "\\eval{KONTONR|<|4000|0}", 0),
              1);
    EXPECT_EQ(std::vector<int32_t>(crossIds, crossIds + crossCount), (std::vector<int32_t>{0, 1, 2}));
    k.KORVAX_DeleteGetCrossData(crossCount, texts, crossIds);

    for (size_t i = 0; i < bookings_.size(); i += 97) {
        const Booking& b = bookings_[i];
        const int account = std::stoi(b.stored[kKonto]);
        EXPECT_EQ(Shown(db, kKonto, b.id), kAccounts[account].name) << i;
        EXPECT_EQ(Shown(db, kKontoNummer, b.id), kAccounts[std::stoi(b.stored[kKontoNummer])].number) << i;
        EXPECT_EQ(k.KORVAX_ExistsReferenceEntry(db, accountsDb, b.id, kKonto), 1) << i;
    }

    // --- Deleting: a record, then the private category with everything in it.
    const Booking& single = *std::find_if(bookings_.begin(), bookings_.end(),
                                          [](const Booking& b) { return b.category == kKasse; });
    const int32_t singleId = single.id;
    ASSERT_EQ(k.KORVAX_DeleteRecord(db, singleId, 0, 0, nullptr, 1), 1);
    EXPECT_EQ(k.KORVAX_HasMember(db, singleId), 0);
    ASSERT_EQ(k.KORVAX_DeleteRecord(db, categories_[kPrivat], 6, 0, nullptr, 1), 1);
    std::erase_if(bookings_, [&](const Booking& b) { return b.id == singleId || b.category == kPrivat; });
    ASSERT_EQ(k.KORVAX_CountEntries(db, &categoryCount, &recordCount), 1);
    EXPECT_EQ(categoryCount, kCategoryCount - 1);
    EXPECT_EQ(recordCount, static_cast<int32_t>(bookings_.size()));
    // The entry before the deleted category in tree order, stepping over the
    // contents of the collapsed bank, is the bank.
    EXPECT_EQ(CurrentEntry(db), categories_[kBank]);
    const int32_t lastOfBank = Children(db, categories_[kBank], 3, false).back();

    // --- Saved again, the header states the current entry, and the body size
    // it gives is the length of the same body written plain.
    ASSERT_EQ(k.KORVAX_Save(db, nullptr), 1);
    const StoredFile afterDelete = ReadStoredFile(bookingsFile_);
    ExpectSoundHeader(afterDelete);
    EXPECT_EQ(afterDelete.compressed, 1);
    EXPECT_EQ(afterDelete.encrypted, 1);
    EXPECT_EQ(afterDelete.identifier, identifier);
    EXPECT_EQ(afterDelete.currentEntry, categories_[kBank]);
    EXPECT_LT(afterDelete.bodySize, saved.bodySize);

    const std::string plainCopy = folder_ + "buchungen-klar.dbd";
    ASSERT_EQ(k.KORVAX_SetPWDAndCompression(db, "", 0), 1);
    ASSERT_EQ(k.KORVAX_Save(db, plainCopy.c_str()), 1);
    ASSERT_EQ(k.KORVAX_SetPWDAndCompression(db, kPassword, 1), 1);
    const StoredFile plain = ReadStoredFile(plainCopy);
    ExpectSoundHeader(plain);
    EXPECT_EQ(plain.compressed, 0);
    EXPECT_EQ(plain.encrypted, 0);
    EXPECT_EQ(plain.bodySize, plain.storedSize);
    EXPECT_EQ(plain.bodySize, afterDelete.bodySize);
    EXPECT_EQ(plain.identifier, afterDelete.identifier);
    EXPECT_EQ(plain.currentEntry, afterDelete.currentEntry);
    EXPECT_TRUE(EndsWithEndMarker(plain.payload));
    EXPECT_NE(plain.payload.find("B\xFCromaterial 00010"), std::string::npos);

    // --- Closed and opened again in the same run: the password that worked is
    // remembered, so nobody is asked, and the deletion and the order hold.
    ASSERT_EQ(k.KORVAX_CloseDB(db), 1);
    {
        ScriptedPasswordPrompt user;
        db = k.KORVAX_OpenDB(bookingsFile_.c_str(), nullptr, 1, 0, nullptr, 2, 0, 0);
        EXPECT_EQ(user.unexpected, 0) << "asked for a password the engine knows";
    }
    ASSERT_NE(db, nullptr) << k.KORVAX_GetLastError();
    ASSERT_EQ(k.KORVAX_CountEntries(db, &categoryCount, &recordCount), 1);
    EXPECT_EQ(categoryCount, kCategoryCount - 1);
    EXPECT_EQ(recordCount, static_cast<int32_t>(bookings_.size()));
    EXPECT_EQ(k.KORVAX_HasMember(db, categories_[kPrivat]), 0);
    EXPECT_EQ(Children(db, categories_[kBank], 3, false).back(), lastOfBank);
    ASSERT_NO_FATAL_FAILURE(CheckStoredBookings(db));
}

// The engine hooks into the host's application when it is loaded; unloaded,
// it must leave nothing of its code there for the application's end to call.
TEST(HostApplication, OutlivesTheUnloadedEngine)
{
    LoadedEngine engine;
    ASSERT_TRUE(engine.loaded()) << dlerror();
    ASSERT_TRUE(engine.unload());
    delete application;
    application = nullptr;
    MakeApplication();
}

} // namespace
