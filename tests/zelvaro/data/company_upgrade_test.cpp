// A company of an older program: a settings table of 40 fields (level 0),
// going through every upgrade step at its next opening, and the integrity
// pass over its bookings.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

#include "company_fixture.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/company_schema.h"

namespace zlvtest {
namespace {

namespace fs = std::filesystem;

class UpgradeTest : public CompanyTest {
protected:
    KORVAX_DB OpenFile(const std::string& path)
    {
        KORVAX_DB db = theKorvaxApi.OpenDB(path.c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
        EXPECT_NE(db, nullptr) << path;
        return db;
    }
    // The table as its file holds it now, read from a copy so the open
    // company keeps its own handle; empty when the copy does not open.
    struct OnDisk {
        std::vector<int32_t> records;
        std::map<int32_t, std::string> names; // field 1 by record
        std::string level;                    // settings field 43 of record 0
    };
    OnDisk ReadCopy(const std::string& path)
    {
        const std::string copy = data + "copy.dbd";
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        OnDisk disk;
        if (KORVAX_DB db = OpenFile(copy)) {
            disk.records = Records(db);
            for (int32_t id : disk.records) disk.names[id] = Value(db, 1, id);
            disk.level = Value(db, 43, 0);
            theKorvaxApi.CloseDB(db);
        }
        fs::remove(copy);
        fs::remove(copy + "_backup");
        return disk;
    }
    int32_t AddRow(KORVAX_DB db, std::initializer_list<std::pair<int, const char*>> values)
    {
        const int32_t id = theKorvaxApi.AddRecord(db, -2, nullptr, 0, nullptr, -1, 0, nullptr);
        for (const auto& [field, value] : values) theKorvaxApi.SetData(db, field, value, id, 0, nullptr, nullptr);
        return id;
    }
};

TEST_F(UpgradeTest, OlderCompanyGoesThroughEveryStepOnce)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Alt", 0);
    ASSERT_TRUE(Open(nullptr));
    const std::string folder = theGlobal.m_FirmenPath;
    const std::vector<int32_t> rateIds = Records(theGlobal.m_dbSteuersaetze);
    // Bookings of the old program: one whose Haben account is gone, a split
    // part of a deleted main booking, and a split part that knows only its
    // Haben account and sits in the journal while its main booking is in the batch.
    KORVAX_DB b = theGlobal.m_dbBuchungen;
    const int32_t broken = AddRow(b, {{1, "10.05.2007"}, {29, "3400"}, {28, "9999"}, {13, "0"}});
    const int32_t main = AddRow(b, {{1, "11.05.2007"}, {29, "3400"}, {28, "1200"}, {13, "1"}});
    const int32_t part = AddRow(b, {{1, "11.05.2007"}, {28, "1200"}, {23, "1"}, {13, "0"},
                                    {22, std::to_string(main).c_str()}});
    const int32_t gone = AddRow(b, {{1, "11.05.2007"}, {29, "3400"}, {28, "1200"}});
    const int32_t orphan = AddRow(b, {{1, "11.05.2007"}, {28, "1200"}, {23, "1"}, {22, std::to_string(gone).c_str()}});
    theKorvaxApi.DeleteRecord(b, gone, 6, 0, nullptr, 1);
    // The normal rate of the old program had no second rate; account 1000
    // was missing from its chart and 8400 had another name.
    theKorvaxApi.SetData(theGlobal.m_dbSteuersaetze, 4, "", rateIds[2], 0, nullptr, nullptr);
    theKorvaxApi.SetData(theGlobal.m_dbSteuersaetze, 6, "", rateIds[2], 0, nullptr, nullptr);
    std::time_t d2006 = theGlobal.m_Referenzdatum2006;
    theKorvaxApi.DeleteRecord(theGlobal.m_dbKonten, FindKontoByNummer("1000", &d2006), 6, 0, nullptr, 1);
    theKorvaxApi.SetData(theGlobal.m_dbKonten, 1, "Umsatz", FindKontoByNummer("8400", &d2006), 0, nullptr, nullptr);
    theGlobal.CloseCompany();

    // Its settings table had 40 fields.
    fs::remove(folder + "Einstellungen.dbd");
    {
        KORVAX_DB s = OpenFile(folder + "Einstellungen.dbd");
        zlv::TableSchema forty = zlv::SettingsSchema();
        forty.fields.resize(40);
        zlv::AddSchemaFields(s, forty, theKorvaxApi.KORVAX_AddField);
        AddRow(s, {{3, "Alt GmbH"}, {2, "2005"}, {12, "0"}, {13, "0"}, {16, "1"}, {36, "Steuerb\xFCro"}});
        theKorvaxApi.CloseDB(s);
    }
    // Templates of the upgrade steps.
    fs::create_directories(data + "Vorlagen");
    {
        KORVAX_DB euer = OpenFile(data + "Vorlagen/e\xFCr_skr03_06.dbd");
        FieldDesc f = DefaultFieldDesc();
        f.name = "KONTO";
        theKorvaxApi.AddField(euer, &f, -1, 1);
        f = DefaultFieldDesc();
        f.name = "ZEILE";
        theKorvaxApi.AddField(euer, &f, -1, 1);
        AddRow(euer, {{0, "8400"}, {1, "12"}});
        AddRow(euer, {{0, "4678"}, {1, "33"}});
        AddRow(euer, {{0, "7777"}, {1, "44"}});
        theKorvaxApi.CloseDB(euer);
        KORVAX_DB texts = OpenFile(data + "Vorlagen/vorlage_skr03_neue_konten.Buchungstexte");
        zlv::AddSchemaFields(texts, zlv::BookingTextsSchema(), theKorvaxApi.KORVAX_AddField);
        AddRow(texts, {{1, "B\xFCrobedarf"}, {7, "3400"}, {6, "1200"}, {8, "2007"}});
        theKorvaxApi.CloseDB(texts);
        KORVAX_DB cash = OpenFile(data + "Standard/Kassenbericht.dbd");
        zlv::AddSchemaFields(cash, zlv::CashReportSchema(), theKorvaxApi.KORVAX_AddField);
        theKorvaxApi.KORVAX_SetListSortTopInfo(cash, "Kasse#9", 0, 1, 0);
        theKorvaxApi.CloseDB(cash);
    }

    prompts.messages.clear();
    ASSERT_TRUE(Open("Alt"));
    // The settings table has all 45 fields; the 40 kept their values, the
    // new ones their table defaults.
    KORVAX_DB s = theGlobal.m_dbEinstellungen;
    EXPECT_EQ(theKorvaxApi.GetFieldSize(s), 45);
    EXPECT_EQ(Value(s, 3, 0), "Alt GmbH");
    EXPECT_EQ(Value(s, 36, 0), "Steuerb\xFC" "ro");
    EXPECT_EQ(Value(s, 40, 0), "1");
    EXPECT_EQ(Value(s, 44, 0), "0");
    EXPECT_EQ(Value(s, 43, 0), "10");
    EXPECT_EQ(prompts.assetRebuilds, 1); // not new: its asset bookings are rebuilt
    EXPECT_EQ(prompts.receiptWizardRuns, 1);
    // What the opening changed is in the files already, before any closing:
    // the level, the repaired accounts and the completed 2007 accounts.
    EXPECT_EQ(ReadCopy(folder + "Einstellungen.dbd").level, "10");
    {
        const OnDisk konten = ReadCopy(folder + "Konten.dbd");
        EXPECT_EQ(konten.records, Records(theGlobal.m_dbKonten));
        EXPECT_EQ(konten.names.at(FindKontoByNummer("8400", &d2006)), "Erl\xF6se");
        const OnDisk konten07 = ReadCopy(folder + "Konten07.dbd");
        EXPECT_EQ(konten07.records, Records(theGlobal.m_dbKonten07));
        for (int32_t id : konten07.records) EXPECT_EQ(konten07.names.at(id), Value(theGlobal.m_dbKonten07, 1, id));
    }

    // Level 2: accounts copied from the standard template.
    // Level 3: the EÜR assignment. Then the integrity pass.
    const std::vector<std::string> expected = {
        "Es wurden Wartungsarbeiten am Kontenrahmen durchgef\xFChrt.\n\n1 Konten wurden neu eingef\xFCgt, 12 Konten "
        "wurden aktualisiert.",
        "Es wurden Wartungsarbeiten am Kontenrahmen durchgef\xFChrt.\n\nDie Konten wurden um Zus\xE4tze f\xFCr die "
        "E\xDCR-Zuordnung erweitert.\n2 Konten wurden dabei aktualisiert.",
        "Es wurden 1 unvollst\xE4ndige Buchungen gefunden.\nDiese wurden in den Stapel \xFC" "berf\xFChrt und m\xFCssen "
        "dort manuell neu gebucht werden.",
    };
    EXPECT_EQ(prompts.messages, expected);
    EXPECT_GE(FindKontoByNummer("1000", &d2006), 0);
    const int32_t k8400 = FindKontoByNummer("8400", &d2006);
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 1, k8400), "Erl\xF6se");
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 26, k8400), "12");
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 26, FindKontoByNummer("4678", &d2006)), "33");
    // Level 4: the normal rate got 19 % from 1.1.2007.
    EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 4, rateIds[2]), "19.00");
    EXPECT_DOUBLE_EQ(theGlobal.GetSteuersatz(rateIds[2], &theGlobal.m_Referenzdatum2007), 19.0);
    // Level 5: the cash report's layouts.
    int32_t field = -1, direction = -1;
    EXPECT_EQ(theKorvaxApi.KORVAX_GetListSortTopInfo(theGlobal.m_dbKassenbericht, "Kasse#9", &field, &direction), 1);
    // Level 9: the new booking text, linked to the accounts of its year.
    auto named = [](const char* name) {
        std::vector<int32_t> ids;
        for (int32_t id : Records(theGlobal.m_dbBuchungstexte))
            if (Value(theGlobal.m_dbBuchungstexte, 1, id) == name) ids.push_back(id);
        return ids;
    };
    const std::vector<int32_t> texts = named("B\xFCrobedarf");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(Value(theGlobal.m_dbBuchungstexte, 2, texts[0]),
              std::to_string(FindKontoByNummer("3400", &theGlobal.m_Referenzdatum2007)));

    // The integrity pass: the broken booking went to the batch, marked
    // invalid; the orphan is gone; the part follows its main booking.
    b = theGlobal.m_dbBuchungen;
    EXPECT_EQ(Value(b, CBuchung::IM_STAPEL, broken), "1");
    EXPECT_EQ(Value(b, CBuchung::INVALID, broken), "1");
    EXPECT_EQ(theKorvaxApi.HasMember(b, orphan), 0);
    EXPECT_EQ(Value(b, CBuchung::INVALID, part), "0");
    EXPECT_EQ(Value(b, CBuchung::IM_STAPEL, part), "1");
    EXPECT_EQ(Value(b, CBuchung::HABENKONTO_NAME_SICHERUNG, main), "Bank"); // refreshed below level 10

    // The next opening runs only the steps of every opening; it finds
    // nothing to repair and leaves the bookings file as it was. (It still
    // sets the account types of the VAT accounts, which the level-2 copy
    // from the template took back in the upgrading opening.)
    theGlobal.CloseCompany();
    auto files = [&] {
        std::map<std::string, std::string> all;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".dbd") == std::string::npos) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // A file written again is a new file in the folder, even with
            // the same bytes.
            struct stat info {};
            ::stat(entry.path().c_str(), &info);
            all[name] = std::to_string(info.st_ino) + "|" + std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    };
    std::map<std::string, std::string> before = files();
    ASSERT_FALSE(before.at("Buchungen.dbd").empty());
    prompts.messages.clear();
    ASSERT_TRUE(Open("Alt"));
    EXPECT_TRUE(files().at("Buchungen.dbd") == before.at("Buchungen.dbd"));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(named("B\xFCrobedarf").size(), 1u);
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::INVALID, broken), "1"); // invalid ones are left alone

    // From then on an opening changes nothing and writes none of the
    // company's tables nor their backups: every file is as it was.
    theGlobal.CloseCompany();
    before = files();
    ASSERT_GE(before.size(), 16u);
    ASSERT_TRUE(Open("Alt"));
    const auto unchanged = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::map<std::string, std::string> after = files();
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, content] : after)
            EXPECT_TRUE(before.count(name) && before.at(name) == content) << name;
    };
    unchanged("opened");
    // Nor does saving ("Speichern") or closing right after: the opening
    // changed no table, so none is written.
    ASSERT_TRUE(theGlobal.SaveAll());
    unchanged("saved");
    ASSERT_TRUE(theGlobal.CloseCompany());
    unchanged("closed");
}

// The booking years of the opening come from the dates the integrity pass
// reads, the invalid bookings it leaves out included; when bookings are
// deleted or made after it (orphaned split parts, the asset rebuild) they are
// read again. Each case must give what GetBuchungsjahre gives over the
// table afterwards.
TEST_F(UpgradeTest, BookingYearsOfTheOpening)
{
    MakeStandardTemplates();
    struct Case {
        const char* company;
        bool orphan;              // a split part dated 1.1.2002 whose main booking is gone
        const char* assetBooking; // a booking the asset rebuild makes, or nullptr
        bool assetDeletesFirst;   // the asset rebuild deletes the booking of 3.2.2004
        int firstYear;
        std::pair<int, int> firstDayMonth;
    };
    const Case cases[] = {
        {"Jahre", false, nullptr, false, 2004, {3, 2}},
        {"Verwaist", true, nullptr, false, 2004, {3, 2}},
        {"Anlage", false, "15.03.2001", false, 2001, {15, 3}},
        {"Abgang", false, nullptr, true, 2006, {10, 5}},
    };
    prompts.documentExists = true; // each case a new company ("Neue Firma")
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        prompts.wizard = NewCompany(c.company, 0);
        prompts.assetRebuild = nullptr;
        ASSERT_TRUE(Open(nullptr));
        KORVAX_DB b = theGlobal.m_dbBuchungen;
        AddRow(b, {{1, "10.05.2006"}, {29, "3400"}, {28, "1200"}});
        const int32_t early = AddRow(b, {{1, "03.02.2004"}, {29, "3400"}, {28, "1200"}, {32, "1"}}); // invalid
        AddRow(b, {{1, ""}, {29, "3400"}, {28, "1200"}});
        AddRow(b, {{1, "31.12.2009"}, {29, "3400"}, {28, "1200"}, {13, "1"}});
        if (c.orphan) {
            const int32_t gone = AddRow(b, {{1, "01.01.2002"}, {29, "3400"}, {28, "1200"}});
            AddRow(b, {{1, "01.01.2002"}, {28, "1200"}, {23, "1"}, {22, std::to_string(gone).c_str()}});
            theKorvaxApi.DeleteRecord(b, gone, 6, 0, nullptr, 1);
        }
        ASSERT_TRUE(theGlobal.CloseCompany());
        prompts.assetRebuild = [&] {
            if (c.assetBooking) AddRow(theGlobal.m_dbBuchungen, {{1, c.assetBooking}, {29, "3400"}, {28, "1200"}});
            if (c.assetDeletesFirst) theKorvaxApi.DeleteRecord(theGlobal.m_dbBuchungen, early, 6, 0, nullptr, 1);
            return c.assetBooking || c.assetDeletesFirst;
        };
        ASSERT_TRUE(Open(c.company));
        prompts.assetRebuild = nullptr;

        const CDateSelection& period = theGlobal.m_Buchungszeitraum;
        std::time_t first = 0, last = 0;
        zlv::MakeLocalDate(c.firstDayMonth.first, c.firstDayMonth.second, c.firstYear, first);
        zlv::MakeLocalDate(31, 12, 2009, last);
        EXPECT_EQ(period.m_ErstesDatum, first);
        EXPECT_EQ(period.m_LetztesDatum, last);
        ASSERT_FALSE(period.m_Jahre.empty());
        EXPECT_EQ(period.m_Jahre.front(), c.firstYear);
        EXPECT_EQ(period.m_Jahre.back(), std::max(2009, zlv::YearOf(std::time(nullptr))));

        std::vector<int> years;
        std::time_t oracleFirst = 0, oracleLast = 0;
        EXPECT_EQ(GetBuchungsjahre(2, years, oracleFirst, oracleLast, true),
                  3 + (c.assetBooking ? 1 : 0) - (c.assetDeletesFirst ? 1 : 0));
        EXPECT_EQ(years, period.m_Jahre);
        EXPECT_EQ(oracleFirst, period.m_ErstesDatum);
        EXPECT_EQ(oracleLast, period.m_LetztesDatum);
        theGlobal.CloseCompany();
    }
}

TEST_F(UpgradeTest, ProtectedCompanyProtectsEveryTable)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Geheim", 0);
    ASSERT_TRUE(Open(nullptr));
    theGlobal.m_Password = "geheim12345678901234567890abcde"; // 31 characters
    theGlobal.SetPasswordAll();
    ASSERT_TRUE(theGlobal.CloseCompany());
    ASSERT_TRUE(Open("Geheim"));
    // The password comes back whole from the settings table and protects
    // every company table, the evaluation tables too.
    EXPECT_EQ(theGlobal.m_Password, "geheim12345678901234567890abcde");
    for (const auto& slot : CGlobal::CloseOrder()) {
        char password[32] = {};
        int32_t compressed = 0;
        ASSERT_NE(theGlobal.*slot.handle, nullptr) << slot.fileName;
        theKorvaxApi.KORVAX_GetPWDAndCompression(theGlobal.*slot.handle, password, &compressed);
        EXPECT_STREQ(password, "geheim12345678901234567890abcde") << slot.fileName;
    }
}

} // namespace
} // namespace zlvtest
