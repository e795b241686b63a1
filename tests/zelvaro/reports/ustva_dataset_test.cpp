// The UStVA data set: "STADUEV.UST" and the header record byte for byte
// against golden bytes that this test builds from the record tables, and
// read back by the offline module's check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "zelvaro/elster/fake_module.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "zelvaro/elster/data_set.h"
#include "zelvaro/elster/module_calls.h"
#include "zelvaro/elster/offline_module.h"
#include "zelvaro/reports/ustva_dataset.h"

namespace zelvaro::reports {
namespace {

// --- Golden records from the tables -------------------------------------------------

struct Field {
    // The offset counts from 0 within the record, and the width is in bytes.
    std::size_t pos, width;
    char kind;   // 'A', 'N', 'S'
    std::string text;
};

// Lays each field over the record at its offset. Text is cut on the right and padded with blanks;
// numbers lose their commas, are cut on the left and padded with zeros. A negative 'S' value
// carries its sign in the first byte: "-1250" in 13 bytes becomes "-000000001250".
std::string Golden(std::size_t size, const std::vector<Field>& fields)
{
    std::string out(size, '?');   // every byte must be covered
    for (const Field& f : fields) {
        std::string value;
        if (f.kind == 'A') {
            value = f.text.substr(0, f.width);
            value.resize(f.width, ' ');
        } else {
            std::string digits;
            for (char c : f.text)
                if (c != ',') digits += c;
            const bool negative = f.kind == 'S' && digits.find('-') != std::string::npos;
            // The minus takes up a digit position, so it is turned into 0 before the padding; left
            // as it is, it would end up in the middle of the zeros.
            if (f.kind == 'S')
                for (char& c : digits)
                    if (c == '-') c = '0';
            if (digits.size() > f.width) digits = digits.substr(digits.size() - f.width);
            value = std::string(f.width - digits.size(), '0') + digits;
            if (negative) value[0] = '-';
        }
        out.replace(f.pos, f.width, value);
    }
    return out;
}

std::string Blank(std::size_t n) { return std::string(n, ' '); }

// The values that the fixture's inputs should lead to, so a case changes just what it alters.
// Blanks around the inputs are gone, postcode and town are split, the counter comes from the
// profile store, and date and time come from the pinned clock.
struct Expected {
    std::string company = "Muster GmbH Filiale", street = "Am Markt 1", postcode = "12345", town = "Berlin";
    std::string office = "Finanzamt Mitte", officeStreet = "Neue Jakobstr. 6", officePostcode = "10179",
                officeTown = "Berlin";
    std::string date = "20240410", time = "153012", counter = "7";
    // The 13 digits are the office number 1112, a 0, and then 345 and 67890 from the tax number
    // "12/345/67890".
    std::string elster = "1112034567890", year = "24", period = "03";
    // Two-digit keys with their values as written, in file order and without the comma: "19,00"
    // stands here as "1900".
    std::vector<std::pair<std::string, std::string>> entries;
    std::string total = "0", test = "000000000";
};

// Builds the three records of the file: a fixed one of 998 bytes, one of 35 fixed bytes plus the
// entries and a line end, and a fixed trailer of 148 bytes. The offsets used in the broken data
// set cases follow from these sizes.
std::string GoldenFile(const Expected& e)
{
    const std::string satz1 = Golden(998, {{0, 1, 'N', "1"},           {1, 8, 'N', "00000000"},   {9, 6, 'N', "000000"},
                                           {15, 45, 'A', e.company},    {60, 30, 'A', e.street},   {90, 12, 'A', e.postcode},
                                           {102, 30, 'A', e.town},      {132, 45, 'A', e.office},  {177, 30, 'A', e.officeStreet},
                                           {207, 5, 'N', e.officePostcode}, {212, 30, 'A', e.officeTown}, {242, 3, 'A', "UST"},
                                           {245, 8, 'N', e.date},       {253, 1, 'N', "0"},        {254, 8, 'N', "00000000"},
                                           {262, 4, 'N', e.counter},    {266, 2, 'N', "02"},       {268, 728, 'A', ""},
                                           {996, 2, 'A', "\r\n"}});
    // The record length counts from its own field at offset 29 to the last entry, without the line
    // end. The 6 covers the four length digits and the two digits after them; the March case gives
    // 6 + 17 + 7 + 8 + 7 = 45, written "0045".
    std::size_t length = 6;
    std::string entries;
    for (const auto& [k, v] : e.entries) {
        // An entry begins with its own length, which includes the four bytes of length and key:
        // key 81 with "100" becomes "0781100".
        entries += Golden(4, {{0, 2, 'N', std::to_string(v.size() + 4)}, {2, 2, 'N', k}}) + v;
        length += 4 + v.size();
    }
    const std::string satz2 = Golden(35, {{0, 1, 'N', "2"},     {1, 6, 'N', "000001"},  {7, 2, 'N', "11"},
                                          {9, 13, 'N', e.elster}, {22, 2, 'N', "58"},    {24, 2, 'N', e.year},
                                          {26, 2, 'N', e.period}, {28, 1, 'N', "1"},     {29, 4, 'N', std::to_string(length)},
                                          {33, 2, 'N', "00"}}) +
                              entries + "\r\n";
    // The total fills bytes 25 to 37 as a signed field, so a refund has its minus at byte 25.
    const std::string satz3 = Golden(148, {{0, 1, 'N', "3"},   {1, 6, 'N', "3"},        {7, 6, 'N', "1"},
                                           {13, 6, 'N', "0"},  {19, 6, 'N', "0"},       {25, 13, 'S', e.total},
                                           {38, 13, 'N', "0"}, {51, 95, 'A', ""},       {146, 2, 'A', "\r\n"}});
    return satz1 + satz2 + satz3;
}

// The header is handed over apart from the file and has its own layout: the town gets 29 bytes
// here against 30 in the file, and the first two digits of the tax number stand blank-padded in
// four. The joined line at 275 uses the address text unsplit, which is why "Am Markt 1" occurs in
// it twice.
std::string GoldenHeader(const Expected& e)
{
    // 196..245 carry no field: blanks.
    return Golden(2667, {{0, 1, 'A', "V"},          {1, 4, 'N', "0004"},        {5, 4, 'A', e.elster.substr(0, 2)},
                         {9, 36, 'A', ""},           {45, 2, 'A', "UV"},         {47, 8, 'A', "EDS-V"},
                         {55, 4, 'N', "1"},          {59, 3, 'A', ""},           {62, 6, 'A', ""},
                         {68, 8, 'N', e.date},       {76, 6, 'N', e.time},       {82, 5, 'N', "00000"},
                         {87, 45, 'A', e.company},   {132, 30, 'A', e.street},   {162, 5, 'N', e.postcode},
                         {167, 29, 'A', e.town},     {196, 50, 'A', ""},         {246, 10, 'A', "1.0.01"},
                         {256, 9, 'N', e.test},      {265, 10, 'A', ""},
                         {275, 80, 'A', e.company + "; " + e.street + "; Am Markt 1, 12345 Berlin"},
                         {355, 210, 'A', ""},        {565, 2100, 'A', ""},       {2665, 2, 'A', "\r\n"}});
}

// --- Fixture -----------------------------------------------------------------------

class DataSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        zlv::installUiServices(&ui);
        folder = zlv::makeTempFolder("zlv-ustva-");
        ASSERT_FALSE(folder.empty());
        // This is the counter that the first record has to show as "0007" at offset 262.
        zlv::ProfileStore().writeInt("STADUEV.UST", "Application", 7);
        // The blank at the end here and the one before the street must be trimmed. In a padded
        // field a trailing blank would go unnoticed, but it would show before the "; " in the
        // header's joined line.
        texts.firma = "Muster GmbH Filiale ";
        texts.strasse = " Am Markt 1";
        texts.plzOrt = "Am Markt 1, 12345 Berlin";
        // The golden records have no place for the telephone number, so its appearance anywhere in
        // the output fails the comparison.
        texts.telefon = "030 1234";
        texts.steuernummer = "12/345/67890";
        texts.finanzamtName = "Finanzamt Mitte";
        texts.finanzamtStrasse = "Neue Jakobstr. 6";
        texts.finanzamtOrt = "10179 Berlin";
        texts.bundesland = "Berlin";
        texts.finanzamtNummer = "1112";
        texts.ersterMonat = "3";
        texts.letzterMonat = "3";
        texts.jahr = "2024";
        struct tm when {};
        // The year counts from 1900 and the month from 0, so 124 and 3 mean April 2024.
        when.tm_year = 124;
        when.tm_mon = 3;
        when.tm_mday = 10;
        when.tm_hour = 15;
        when.tm_min = 30;
        when.tm_sec = 12;
        // With -1 mktime works out daylight saving itself. A fixed 0 would move the time by an
        // hour wherever summer time applies on that day, and "153012" would no longer match.
        when.tm_isdst = -1;
        pinned = std::mktime(&when);
    }
    // The module pointer may refer to a fake that was local to the test body, and the services
    // pointer refers to a member of this fixture, so both are reset before a later test could use
    // them.
    void TearDown() override
    {
        elster::InstallModule(nullptr);
        zlv::installUiServices(nullptr);
        zlv::removeTree(folder);
    }

    // The clock callback captures the fixture, so the returned object must not outlive it.
    std::unique_ptr<COrgData> Make()
    {
        auto data = std::make_unique<COrgData>(folder + "private");
        data->now = [this] { return pinned; };
        return data;
    }

    // Binary mode keeps the "\r\n" line ends as they are on disk. A file that can't be opened
    // gives an empty string.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Records the text of each message and answers Ok at once, so a test can check what the user
    // would have been told, and in which order.
    class Messages : public zlv::HeadlessUiServices {
    public:
        std::vector<std::string> shown;
        zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon,
                                      zlv::MessageButtons, void*) override
        {
            shown.emplace_back(text);
            return zlv::MessageAnswer::Ok;
        }
    } ui;
    // Tests append names to this path without adding a separator.
    std::string folder;
    UStVAAngaben texts;
    std::time_t pinned = 0;
};

// Each case runs the whole way: prepare from texts and values, write the file, compare file and
// header with the golden bytes, then parse both again and compare the fields.
TEST_F(DataSetTest, FileAndHeaderByteForByteAndReadBack)
{
    struct Case {
        // The period is the expected two-digit code: the month itself for a single month, and 41
        // to 44 for the quarters, so months 10 to 12 give "44".
        const char *what, *first, *last, *period;
        // Two parallel lists, the keys first and then their amounts as entered, with a decimal
        // comma.
        KennzahlWerte values;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string total;
    } cases[] = {
        {"March", "3", "3", "03",
         {{"81", "66", "83"}, {"100", "19,00", "0,00"}},
         {{"81", "100"}, {"66", "1900"}, {"83", "000"}}, "000"},
        {"first quarter, a refund", "1", "3", "41",
         {{"65", "83"}, {"-12,50", "-12,50"}},
         {{"65", "-1250"}, {"83", "-1250"}}, "-1250"},
        {"fourth quarter", "10", "12", "44",
         {{"35", "36", "83"}, {"1234", "234,46", "234,46"}},
         {{"35", "1234"}, {"36", "23446"}, {"83", "23446"}}, "23446"},
        {"December", "12", "12", "12", {{"83"}, {"0,00"}}, {{"83", "000"}}, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        texts.ersterMonat = c.first;
        texts.letzterMonat = c.last;
        auto data = Make();
        ASSERT_TRUE(data->Prepare(false, texts, c.values));
        ASSERT_TRUE(data->WriteDatei());
        Expected e;
        e.period = c.period;
        // The data set puts this entry ahead of the caller's values. Its 13 characters and the
        // four-byte prefix make 17 bytes, an offset that the broken data set cases rely on.
        e.entries = {{"09", "00000*Zelvaro"}};
        e.entries.insert(e.entries.end(), c.entries.begin(), c.entries.end());
        e.total = c.total;
        const std::string file = Read(data->GetDateiname());
        EXPECT_EQ(file, GoldenFile(e));
        const std::string header = data->GetVorsatz();
        EXPECT_EQ(header, GoldenHeader(e));

        // The offline module reads back what was written.
        elster::DataSetContents read;
        EXPECT_EQ(elster::ReadDataSet(file, header, read), "");
        EXPECT_EQ(read.periodCode, c.period);
        EXPECT_EQ(read.elsterNumber, "1112034567890");
        EXPECT_EQ(read.counter, 7);
        EXPECT_EQ(read.companyTown, "Berlin");
        EXPECT_EQ(read.officePostcode, "10179");
        // The reader strips the padding zeros of the total but keeps its sign, so "-000000001250"
        // comes back as "-1250" and thirteen zeros as "0". The entry for key 83 is compared as
        // written and stays "000".
        EXPECT_EQ(read.total, c.total == "000" ? "0" : c.total);
        EXPECT_EQ(read.entries, e.entries);
        EXPECT_EQ(data->Check(), 0) << data->GetAntwortPuffer();
    }
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DataSetTest, TestModeFlagsAndFileLifetime)
{
    std::string path;
    {
        auto data = Make();
        ASSERT_TRUE(data->Prepare(true, texts, {{"83"}, {"0,00"}}));
        // Bytes 256 to 264 of the header carry the test flag; without test mode the golden header
        // has nine zeros there.
        EXPECT_EQ(data->GetVorsatz().substr(256, 9), "700000004");
        // Kennzahl 10 ticked: an entry "0510" + "1"; the module checks again.
        ASSERT_TRUE(data->SetKennzahl10(true));
        const std::string file = Read(data->GetDateiname());
        // The leading 05 is the entry's length, four bytes of prefix plus one digit. Setting the
        // key has already rewritten the file, so no WriteDatei call is needed before reading.
        EXPECT_NE(file.find("05101"), std::string::npos);
        ASSERT_TRUE(data->SetKennzahl10(false));
        EXPECT_EQ(Read(data->GetDateiname()).find("05101"), std::string::npos);
        // The path is copied out so that it can still be probed after the inner scope has
        // destroyed the data object.
        path = data->GetDateiname();
        // Searching backwards from position 0 can match at the start alone, so this tests that the
        // file lies under the test's folder.
        EXPECT_EQ(path.rfind(folder, 0), 0u);
    }
    // The data set goes with its object.
    EXPECT_FALSE(std::ifstream(path).good());
}

// Each case spoils one input on a copy of the valid texts, and Prepare must return false with
// exactly one message. Months 3 to 4 fail as neither a single month nor a quarter, and
// "12/345/678901234" has 14 digits where 13 are the limit.
TEST_F(DataSetTest, RefusedReturns)
{
    struct Case {
        const char* what;
        void (*change)(UStVAAngaben&);
        // The texts are in a single-byte encoding. A literal is split after an escape such as \xF6
        // when the next letter is a hex digit, as the c in "chstens" would otherwise become part
        // of the escape.
        const char* message;
    } cases[] = {
        {"no postcode", [](UStVAAngaben& t) { t.plzOrt = "D-1234 Berlin"; },
         "Bitte geben Sie in Ihren Stammdaten unter Ort auch ihre Postleitzahl ein und versuchen Sie es erneut."},
        {"two months", [](UStVAAngaben& t) { t.ersterMonat = "3"; t.letzterMonat = "4"; },
         "Die Umsatzsteuervoranmeldung wird f\xFCr einen Monat oder ein Quartal abgegeben."},
        {"a year", [](UStVAAngaben& t) { t.ersterMonat = "1"; t.letzterMonat = "12"; },
         "Die Umsatzsteuervoranmeldung wird f\xFCr einen Monat oder ein Quartal abgegeben."},
        {"tax number too long for the module",
         [](UStVAAngaben& t) { t.steuernummer = "12/345/678901234"; },
         "Die Steuernummer darf h\xF6" "chstens 13 Zeichen lang sein."},
        {"office number too long", [](UStVAAngaben& t) { t.finanzamtNummer = "11120"; },
         "Die Finanzamtsnummer darf h\xF6" "chstens 4 Zeichen lang sein."},
        {"tax number of another structure", [](UStVAAngaben& t) { t.steuernummer = "1234/567/890"; },
         "Die Steuernummer hat nicht den Aufbau der Steuernummern dieses Bundeslandes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UStVAAngaben changed = texts;
        c.change(changed);
        ui.shown.clear();
        EXPECT_FALSE(Make()->Prepare(false, changed, {{"83"}, {"0,00"}}));
        EXPECT_EQ(ui.shown, std::vector<std::string>{c.message});
    }
}

TEST_F(DataSetTest, ModuleTaxOfficeAndNumberFallbacks)
{
    zlvtest::FakeTransferModule fake;
    elster::InstallModule(&fake);
    // The number the module gives is not valid: it asks for one; the office
    // record fills the office's address, read within its fields.
    fake.texts["ConvertTaxNumber"] = "1112034567890";
    // A result other than 0 marks the converted number as invalid, which leads to the AskTaxNumber
    // call.
    fake.results["CheckElsterNumber"] = 1;
    fake.texts["AskTaxNumber"] = " 1112034567891 ";
    // The two name parts are joined with a blank, and this record takes precedence over the office
    // name in the texts. The town is far longer than its field, to show that it is cut.
    fake.office = {"Finanzamt", "Berlin-Mitte", "Neue Jakobstr. 6", "10179", "Berlin" + std::string(500, 'x')};
    auto data = Make();
    ASSERT_TRUE(data->Prepare(false, texts, {{"83"}, {"0,00"}}));
    EXPECT_EQ(data->ElsterSteuernummer(), "1112034567891");
    // The order matters: convert with the office number, check the result, ask for a replacement,
    // then fetch the office. The number asked for isn't checked a second time.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"ConvertTaxNumber 12/345/67890 1112", "CheckElsterNumber 1112034567890",
                                                    "AskTaxNumber", "TaxOffice 1112"}));
    const std::string file = data->DataSetBytes();
    // "Finanzamt Berlin-Mitte" has 22 characters, so 23 blanks fill the field of 45.
    EXPECT_EQ(file.substr(132, 45), "Finanzamt Berlin-Mitte" + Blank(23));
    EXPECT_EQ(file.substr(207, 5), "10179");
    // The town was cut to its 414 characters, then to the field's 30.
    EXPECT_EQ(file.substr(212, 30), "Berlin" + std::string(24, 'x'));

    // No number at all: false without a message.
    fake.results["AskTaxNumber"] = 1;
    ui.shown.clear();
    EXPECT_FALSE(Make()->Prepare(false, texts, {{"83"}, {"0,00"}}));
    EXPECT_TRUE(ui.shown.empty());

    // A refused number shows the module's text.
    fake.results["ConvertTaxNumber"] = 3;
    // The fake keeps the text for a refused conversion under a key of its own, apart from the
    // converted number.
    fake.texts["ConvertTaxNumber error"] = "Steuernummer falsch";
    EXPECT_FALSE(Make()->Prepare(false, texts, {{"83"}, {"0,00"}}));
    EXPECT_EQ(ui.shown, std::vector<std::string>{"Steuernummer falsch"});
}

TEST_F(DataSetTest, ErrorDisplayAndRefusedCheck)
{
    zlvtest::FakeTransferModule fake;
    elster::InstallModule(&fake);
    fake.texts["ConvertTaxNumber"] = "1112034567890";
    auto data = Make();
    ASSERT_TRUE(data->Prepare(false, texts, {{"83"}, {"0,00"}}));
    // The refusal is set after Prepare has succeeded, so it hits the check that changing a key
    // triggers.
    fake.results["Check"] = 12;
    fake.texts["Check"] = "Feld 81 fehlt";
    fake.texts["ErrorText"] = "Fehler 12: Datensatz abgewiesen";
    EXPECT_FALSE(data->SetKennzahl29(true));
    // The order is fixed: the module's answer first, then its text for the error code, then the
    // general message that the module is being aborted.
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"Feld 81 fehlt", "Fehler 12: Datensatz abgewiesen",
                                                  "Unbekannter Fehler Sendemodul wird abgebrochen."}));
    EXPECT_EQ(fake.checkedHeader.size(), 2667u);
    EXPECT_EQ(fake.checkedPath, data->GetDateiname());
    // An answer blank in its first 20 characters is not shown.
    ui.shown.clear();
    // The answer buffer is returned by reference, so the test can plant an answer without a module
    // call.
    data->GetAntwortPuffer() = Blank(20) + "hidden";
    fake.texts["ErrorText"] = "";
    data->ZeigeFehler(5);
    EXPECT_TRUE(ui.shown.empty());
}

// Starts from one valid file and header and damages a single place per case. The replacement is as
// long as what it covers, so the other offsets stay valid and the named error comes from the
// changed bytes.
TEST_F(DataSetTest, OfflineModuleReportsBrokenDataSets)
{
    auto data = Make();
    ASSERT_TRUE(data->Prepare(false, texts, {{"81", "83"}, {"100", "19,00"}}));
    const std::string file = data->DataSetBytes(), header = data->GetVorsatz();
    struct Case {
        const char* what;
        bool inHeader;
        // Offsets into the second record are written as 998 plus the position in it. 998 + 35 + 17
        // + 4 skips the first record, the fixed part, the leading entry and the next prefix, and
        // lands on the first digit of "100". In the trailer, 37 is the last digit of the total, so
        // 1900 turns into 1901.
        std::size_t pos;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"record type", false, 0, "X", "Satz 1: Satzart ist nicht \"1\"."},
        {"creation date", false, 249, "13", "Satz 1: Erstellungsdatum ist ung\xFCltig."},
        {"period that is no month or quarter", false, 998 + 26, "13", "Satz 2: Der Zeitraum \"13\" ist kein Monat und kein Quartal."},
        {"tax number", false, 998 + 9, "A", "Satz 2: Die Steuernummer hat nicht 13 Ziffern."},
        {"record length", false, 998 + 29, "0099", "Satz 2: Die Satzl\xE4nge passt nicht zur Datei."},
        {"entry value", false, 998 + 35 + 17 + 4, "x", "Satz 2: Der Wert der Kennzahl 81 ist keine Zahl."},
        {"trailer total", false, file.size() - 148 + 37, "1", "Satz 3: Die Summe weicht von Kennzahl 83 ab."},
        {"header land code", true, 5, "12", "Vorsatz: Die Landesnummer passt nicht zur Steuernummer."},
        {"header end", true, 2665, "xx", "Vorsatz: Satzende fehlt."},
    };
    elster::OfflineModule module;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string f = file, h = header;
        (c.inHeader ? h : f).replace(c.pos, c.bytes.size(), c.bytes);
        elster::DataSetContents read;
        const std::string errors = elster::ReadDataSet(f, h, read);
        // The text is searched for the expected error instead of compared with it, since one
        // damaged spot may lead to further errors.
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        // The module's check gives the errors in its answer.
        const std::string path = folder + "broken.ust";
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before Check opens the file.
        std::ofstream(path, std::ios::binary) << f;
        std::string answer;
        EXPECT_EQ(module.Check(h, path, answer), elster::OfflineModule::kMalformed);
        EXPECT_NE(answer.find(c.error), std::string::npos);
    }
    // Cut anywhere, the file is refused, never read past its end.
    for (std::size_t size = 0; size < file.size(); size += 97) {
        elster::DataSetContents read;
        EXPECT_NE(elster::ReadDataSet(file.substr(0, size), header, read), "");
    }
    elster::DataSetContents read;
    // One byte less than 2667 takes away the last character of the line end.
    EXPECT_NE(elster::ReadDataSet(file, header.substr(0, 2666), read), "");
}

TEST_F(DataSetTest, OfflineModulePreviewsAndStoresWithoutTransmitting)
{
    elster::OfflineModule module;
    // The pinned clock makes the names of the stored files predictable.
    module.now = [this] { return pinned; };
    std::string answer;
    // Com 8 is the preview and Com 9 the send; before a successful Check there is nothing to work
    // on, and the call is refused.
    EXPECT_EQ(module.Com(8, answer, 1), elster::OfflineModule::kNotChecked);
    EXPECT_FALSE(module.Transmits());

    auto data = Make();
    ASSERT_TRUE(data->Prepare(false, texts, {{"81", "83"}, {"100", "19,00"}}));
    const std::string header = data->GetVorsatz();
    ASSERT_TRUE(data->WriteDatei());
    ASSERT_EQ(module.Check(header, data->GetDateiname(), answer), 0) << answer;

    std::vector<std::string> previewed;
    // The callback receives the parsed contents of the checked data set and reports with true that
    // it could show them.
    elster::OfflineModule::InstallPreview([&](const elster::DataSetContents& c) {
        previewed.push_back(c.Value("81") + " " + c.Value("83") + " " + c.periodCode);
        return true;
    });
    EXPECT_EQ(module.Com(8, answer, 1), 0);
    EXPECT_EQ(previewed, std::vector<std::string>{"100 1900 03"});
    // The preview is installed for the class, not for this module object, and the callback refers
    // to a local vector, so it has to be removed before the test ends.
    elster::OfflineModule::InstallPreview(nullptr);
    EXPECT_EQ(module.Com(8, answer, 1), elster::OfflineModule::kNoPreview);

    // No outbox: nothing stored, an error.
    EXPECT_EQ(module.Com(9, answer, 1), elster::OfflineModule::kNotStored);
    // The test doesn't create this nested folder, so storing has to do it.
    const std::string outbox = folder + "Firma/ELSTER-Ausgang";
    module.SetOutboxFolder(outbox);
    ASSERT_EQ(module.Com(9, answer, 1), 0);
    const std::string stored = outbox + "/UStVA-20240410-153012.UST";
    EXPECT_EQ(Read(stored), data->DataSetBytes());
    EXPECT_EQ(Read(outbox + "/UStVA-20240410-153012-Vorsatz.txt"), header);
    EXPECT_NE(answer.find("Es wurden keine Daten an das Finanzamt \xFC" "bertragen"), std::string::npos);
    EXPECT_NE(answer.find(stored), std::string::npos);
    // A second send in the same second keeps the first.
    ASSERT_EQ(module.Com(9, answer, 1), 0);
    // The clock stands still, so the second name would equal the first; the suffix "-2" keeps both
    // files. One Check is enough for both sends.
    EXPECT_EQ(Read(outbox + "/UStVA-20240410-153012-2.UST"), data->DataSetBytes());
}

TEST(DataSetFields, WritersAndPostcodeScan)
{
    // WriteFeld writes in place, so the record must already have its full length.
    std::string r(13, '.');
    WriteFeld(r, 0, 13, FieldKind::S, "-1250");
    EXPECT_EQ(r, "-000000001250");
    WriteFeld(r, 0, 13, FieldKind::S, "1250");
    EXPECT_EQ(r, "0000000001250");
    // In an 'N' field a minus is an ordinary character: it is padded on the left and stays last,
    // unlike in an 'S' field, where it moves to the front.
    WriteFeld(r, 0, 2, FieldKind::N, "-");
    EXPECT_EQ(r.substr(0, 2), "0-");
    WriteFeld(r, 0, 6, FieldKind::N, "12,34");
    EXPECT_EQ(r.substr(0, 6), "001234");
    WriteFeld(r, 0, 4, FieldKind::A, "abcdef");
    EXPECT_EQ(r.substr(0, 4), "abcd");

    // Text, whether a postcode is found, postcode, town. The first five digits in a row are taken,
    // and the one character after them is dropped whatever it is: in "123456 Ort" that is the 6,
    // so the town keeps its blank.
    const std::tuple<const char*, bool, const char*, const char*> scans[] = {
        {"Am Markt 1, 12345 Berlin", true, "12345", "Berlin"},
        {"D-1234 Berlin", false, "", ""},
        {"123456 Ort", true, "12345", " Ort"},
        {"12345", true, "12345", ""},
    };
    for (auto [text, ok, plz, town] : scans) {
        std::string p, t;
        EXPECT_EQ(SplitPostcode(text, p, t), ok) << text;
        // After a failed scan the two outputs are left unchecked.
        if (!ok) continue;
        EXPECT_EQ(p, plz);
        EXPECT_EQ(t, town);
    }
}

// The seeds of the data set fuzz target (tests/zelvaro/elster/corpus/data_set):
// a well-formed data set of each form year, header record first as the
// target splits them. Run with USTVA_SEED_DIR set to write them anew.
TEST_F(DataSetTest, DISABLED_WriteFuzzSeeds)
{
    // The directory must exist already, as an ofstream doesn't create one.
    const char* seeds = std::getenv("USTVA_SEED_DIR");
    ASSERT_NE(seeds, nullptr);
    const struct {
        const char *name, *year, *first, *last;
        KennzahlWerte values;
    } cases[] = {
        {"form-2006-month", "2006", "5", "5", {{"51", "86", "66", "83"}, {"1000", "200", "190,00", "-16,00"}}},
        {"form-2007-quarter", "2007", "4", "6", {{"81", "86", "66", "83"}, {"2000", "300", "100,00", "301,00"}}},
        {"form-2024-refund", "2024", "12", "12", {{"35", "36", "65", "83"}, {"100", "5,00", "-40,00", "-35,00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        texts.jahr = c.year;
        texts.ersterMonat = c.first;
        texts.letzterMonat = c.last;
        auto data = Make();
        ASSERT_TRUE(data->Prepare(false, texts, c.values));
        ASSERT_TRUE(data->WriteDatei());
        const std::string header = data->GetVorsatz(), file = Read(data->GetDateiname());
        elster::DataSetContents read;
        // A seed is written once it has been read back without errors, so the corpus starts from
        // accepted input.
        ASSERT_EQ(elster::ReadDataSet(file, header, read), "");
        // The record holds the last two digits of the year, so "2006" is compared as "06".
        ASSERT_EQ(read.year, std::string(c.year).substr(2));
        std::ofstream(std::string(seeds) + "/" + c.name, std::ios::binary) << header << file;
    }
}

} // namespace
} // namespace zelvaro::reports
