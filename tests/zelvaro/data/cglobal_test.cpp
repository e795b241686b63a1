// The company object: data folder, company list, closing and saving with
// failures reported, the accounts table by year and the small helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <limits>

#include "company_fixture.h"
#include "zelvaro/base/number_text.h"
#include "platform/profile_store.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/company_rules.h"

namespace zlvtest {
namespace {

namespace fs = std::filesystem;

class GlobalTest : public CompanyTest {};

TEST_F(GlobalTest, DataFolderRules)
{
    zlv::ProfileStore profile;
    struct Case {
        const char* stored;
        std::string expected;
    };
    const Case cases[] = {
        {"/daten/Buch", "/daten/Buch/"},
        {"/daten/Buch//", "/daten/Buch/"},
        {"d:\\Buch\\", "d:/Buch/"},
    };
    for (const Case& c : cases) {
        profile.writeString("ZLV_MANDANT", "DATAPATH", c.stored);
        EXPECT_EQ(GetDataPath(), c.expected) << c.stored;
    }
    // Empty: the user's data folder, written back.
    profile.writeString("ZLV_MANDANT", "DATAPATH", "");
    const std::string fallback = GetDataPath();
    EXPECT_EQ(fallback, std::string(getenv("XDG_DATA_HOME")) + "/Zelvaro/daten/");
    EXPECT_EQ(profile.readString("ZLV_MANDANT", "DATAPATH"), fallback);
    EXPECT_EQ(GetDataSubPath("Standard"), fallback + "Standard/");
    profile.writeString("ZLV_MANDANT", "DATAPATH", data);
}

TEST_F(GlobalTest, CompanyListAndNames)
{
    for (const char* folder : {"Alpha", "STANDARD", "Vorlagen", "Archiv", "Beta"}) fs::create_directory(data + folder);
    for (const char* folder : {"Alpha", "STANDARD", "Vorlagen", "Beta"}) std::ofstream(data + folder + "/Buchungen.dbd");
    std::ofstream(data + "Gamma"); // a file, not a folder
    std::vector<std::string> names;
    ListCompanies(names, {"Standard", "Vorlagen"});
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(HasCompanies({"Standard", "Vorlagen"}));
    EXPECT_FALSE(HasCompanies({"Standard", "Vorlagen", "alpha", "BETA"}));
    EXPECT_TRUE(IsKnownCompany("alpha"));
    EXPECT_FALSE(IsKnownCompany("Archiv"));

    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {{"Alpha", true}, {"M\xFCller & Co", true}, {"", false}, {".", false}, {"..", false},
                          {".versteckt", false}, {"a/b", false}, {"a\\b", false}, {"../Alpha", false}};
    for (const Case& c : cases) EXPECT_EQ(IsValidCompanyName(c.name), c.valid) << c.name;
    EXPECT_FALSE(DeleteCompany("../Alpha"));
    EXPECT_FALSE(IsCompanyLocked("../Alpha", true));

    std::vector<std::string> files;
    AddCompanyFileNames(files);
    ASSERT_EQ(files.size(), 16u);
    EXPECT_EQ(files.front(), "Steuersaetze.dbd");
    EXPECT_EQ(files[11], "skr-03.dbd");
    EXPECT_EQ(files.back(), "bilanz.dbd");
}

TEST_F(GlobalTest, TrimString)
{
    EXPECT_EQ(TrimString("--a-b--", 1, '-'), "a-b--");
    EXPECT_EQ(TrimString("--a-b--", 2, '-'), "--a-b");
    EXPECT_EQ(TrimString("--a-b--", 0, '-'), "a-b");
    EXPECT_EQ(TrimString("----", 0, '-'), "");
}

// The program's number-reading rule, checked against the C library on the
// prefix the rule takes (the library is the outside oracle): blanks, a sign,
// digits, a point and digits; strtol for whole numbers.
TEST(NumberReading, ReadsAsTheCLibraryReadsTheRulesPrefix)
{
    auto byLibrary = [](const std::string& text) {
        size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string plain;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool digits = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, digits = true) plain += text[i];
        if (i < text.size() && text[i] == '.')
            for (plain += text[i++]; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
                plain += text[i], digits = true;
        return digits ? std::strtod(plain.c_str(), nullptr) : 0.0;
    };
    auto wholeByLibrary = [](const std::string& text) {
        size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        return std::strtol(text.c_str() + i, nullptr, 10);
    };
    std::vector<std::string> texts = {"", "0", "-0", "-0.00", "+1.5", "12.34", "  \t7.10x", ".5", "5.", "-.25", ".",
                                      "-", "+", "1.2.3", "1e5", "0.1", "0.3", "123456789012345.6", "9007199254740993",
                                      "1234567890123456789", "12345678901234567890123", "-9223372036854775808",
                                      "0000000000000000012.5", "\n12", "+-3", "42abc", " -17", "999999999999999999",
                                      "0.000000000000000000001", "3.14159265358979323846"};
    std::mt19937 random(17);
    for (int i = 0; i < 5000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%llu.%0*llu", i % 3 == 0 ? "-" : "",
                      static_cast<unsigned long long>(random() % 100000000000ull), 1 + i % 4,
                      static_cast<unsigned long long>(random() % 10000));
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const double expected = byLibrary(text), read = zlv::ReadNumber(text);
        EXPECT_EQ(std::memcmp(&expected, &read, sizeof read), 0) << '"' << text << "\" " << read << " " << expected;
        EXPECT_EQ(zlv::ReadInteger(text), wholeByLibrary(text)) << '"' << text << '"';
    }
}

// Amounts rounded to hundredths as their printed text shows them, an exact
// tie (x.xx5 held exactly) away from zero, read back: RoundNumber, which
// works on the value's exact decimal digits, is the oracle, on exact ties,
// values just beside them, tax amounts as the program makes them, random
// values of every size and the edges.
TEST(NumberReading, RoundsToHundredthsAsTheTextShows)
{
    struct Edge {
        double value;
        const char* text;
    };
    for (const Edge& e : {Edge{7.125, "7.13"}, Edge{-7.125, "-7.13"}, Edge{0.005, "0.01"}, Edge{-0.005, "-0.01"},
                          Edge{0.125, "0.13"}, Edge{-0.125, "-0.13"}, Edge{2.675, "2.67"}, Edge{-2.675, "-2.67"},
                          Edge{37.5 * 0.19, "7.13"}, Edge{37.5 * 1.19 - 37.5, "7.13"}, Edge{-0.004, "0.00"},
                          Edge{1e13 + 0.5, "10000000000000.50"}}) {
        EXPECT_EQ(zlv::FormatAmount(e.value), e.text) << e.value;
        EXPECT_EQ(zlv::Round2(e.value), std::strtod(e.text, nullptr)) << e.value;
    }
    auto printed = [](double value) {
        const std::string text = zelvaro::FormatFixed(value, 2);
        return text == "-0.00" ? std::string("0.00") : text;
    };
    auto byLibrary = [&](double value) { return std::strtod(printed(value).c_str(), nullptr); };
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 0.125, -0.125, 0.375, 2.675, 1.005, -0.001,
                                  0.004999999999999999, 1e-300, -1e-300, 9.995, 99999999999.995, 1e13 - 0.005,
                                  -1e13 + 0.005, 1e13, 4503599627370495.5, 1e15 + 0.5, 1e300, -1e300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(23);
    for (int i = 0; i < 5000; ++i) {
        const double cents = static_cast<double>(random() % 100000000) / 100.0;
        const double eighths = static_cast<double>(static_cast<int64_t>(random() % 8000000) - 4000000) / 8.0;
        values.push_back(cents * 1.19 - cents);
        values.push_back(cents * 1.07 - cents);
        values.push_back(-(cents * 1.16 - cents));
        values.push_back(eighths / 100.0);   // every x.xx5 held exactly is a tie
        values.push_back(std::nextafter(eighths / 100.0, 1e300));
        values.push_back(std::nextafter(eighths / 100.0, -1e300));
        double any = 0;
        const uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        values.push_back(std::ldexp(static_cast<double>(random() % (1ull << 53)), -static_cast<int>(random() % 60)));
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const double value = values[i], expected = byLibrary(value), rounded = zlv::Round2(value);
        EXPECT_EQ(std::memcmp(&expected, &rounded, sizeof rounded) == 0 || (expected != expected && rounded != rounded),
                  true)
            << value << " " << rounded << " " << expected;
        const double other = values[(i * 7 + 3) % values.size()];
        for (double b : {other, expected, value + 0.004, value - 0.006, 19.0, 0.0})
            EXPECT_EQ(zlv::SameAmountText(value, b), printed(value) == printed(b)) << value << " " << b;
    }
}

TEST_F(GlobalTest, OpenSaveCloseAndAFailedSave)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Muster", 0);
    ASSERT_TRUE(Open(nullptr));
    EXPECT_TRUE(theGlobal.m_Lock->IsOpen());
    // The accounts table by the year of a date, or of the period's end.
    std::time_t d2006 = 0, d2007 = 0;
    zlv::MakeLocalDate(31, 12, 2006, d2006);
    zlv::MakeLocalDate(1, 1, 2007, d2007);
    EXPECT_EQ(theGlobal.GetKontenDB(&d2006), theGlobal.m_dbKonten);
    EXPECT_EQ(theGlobal.GetKontenDB(&d2007), theGlobal.m_dbKonten07);
    theGlobal.m_Buchungszeitraum.m_Ende = d2006;
    EXPECT_EQ(theGlobal.GetKontenDB(), theGlobal.m_dbKonten);
    theGlobal.m_Buchungszeitraum.m_Ende = d2007;
    EXPECT_EQ(theGlobal.GetKontenDB(), theGlobal.m_dbKonten07);
    EXPECT_EQ(FindKontoId(2176, &d2007), FindKontoByNummer("2176", &d2007));
    EXPECT_EQ(FindKontoId(2176, &d2006), -1);

    std::string failed;
    EXPECT_TRUE(theGlobal.SaveAll(&failed));
    EXPECT_EQ(failed, "");

    // A bookings table whose file cannot be replaced: the folder entry is
    // taken by a folder, which no save can write over (not even as root).
    const std::string table = data + "Muster/Buchungen.dbd";
    fs::rename(table, table + ".weg");
    fs::create_directory(table);
    ImportBuchung("01.02.2007", "x", "1", "1000", "1200", false, true, true, -1, -1);
    EXPECT_FALSE(theGlobal.SaveAll(&failed));
    EXPECT_EQ(failed, "Buchungen.dbd");
    fs::remove(table);
    fs::rename(table + ".weg", table);
    // The same when the company is closed (opened afresh: the engine lets go
    // of a file whose save failed).
    theGlobal.CloseCompany();
    ASSERT_TRUE(Open("Muster"));
    ImportBuchung("02.02.2007", "y", "1", "1000", "1200", false, true, true, -1, -1);
    fs::rename(table, table + ".weg");
    fs::create_directory(table);
    failed.clear();
    EXPECT_FALSE(theGlobal.CloseCompany(&failed));
    EXPECT_EQ(failed, "Buchungen.dbd");
    for (const auto& slot : CGlobal::CloseOrder()) EXPECT_EQ(theGlobal.*slot.handle, nullptr) << slot.fileName;
    EXPECT_FALSE(theGlobal.m_Lock->IsOpen());
    EXPECT_EQ(zlv::ProfileStore().readString("ZLV_MANDANT", "LASTCOMPANY"), "Muster");
    fs::remove(table);
    fs::rename(table + ".weg", table);
    // The engine keeps a table whose save failed open with its changes; once
    // the file can be written again, closing every table saves it, and the
    // booking is not lost.
    EXPECT_EQ(theKorvaxApi.KORVAX_CloseAllDBs(), 1);
    ASSERT_TRUE(Open("Muster"));
    std::vector<std::string> texts;
    for (int32_t id : Records(theGlobal.m_dbBuchungen)) texts.push_back(Value(theGlobal.m_dbBuchungen, 4, id));
    EXPECT_EQ(texts, (std::vector<std::string>{"x", "y"}));
    theGlobal.CloseCompany();

    // Closing again does nothing and writes nothing.
    zlv::ProfileStore().writeString("ZLV_MANDANT", "LASTCOMPANY", "Anders");
    EXPECT_TRUE(theGlobal.CloseCompany());
    EXPECT_EQ(zlv::ProfileStore().readString("ZLV_MANDANT", "LASTCOMPANY"), "Anders");
    EXPECT_EQ(theGlobal.m_FirmenName, "Muster"); // the name and folders stay
}

TEST_F(GlobalTest, DeletingAndMovingTheDataFolder)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Muster", 0);
    ASSERT_TRUE(Open(nullptr));
    // The data folder never goes into its own subtree.
    EXPECT_FALSE(ChangeDataPath(data + "Muster/neu", true, false));
    EXPECT_EQ(GetDataPath(), data);
    EXPECT_FALSE(fs::exists(data + "Muster/neu"));
    // Elsewhere: only the templates when asked so.
    const std::string other = zlv::makeTempFolder("zlv-andere-");
    EXPECT_TRUE(ChangeDataPath(other, false, true));
    EXPECT_EQ(GetDataPath(), other);
    EXPECT_TRUE(fs::exists(other + "Standard/skr-03.dbd"));
    EXPECT_FALSE(fs::exists(other + "Muster"));
    EXPECT_TRUE(ChangeDataPath(data, false, false));
    zlv::removeTree(other);

    // Deleting the open company closes it first.
    EXPECT_TRUE(DeleteCompany("Muster"));
    EXPECT_FALSE(theGlobal.IsOpen());
    EXPECT_FALSE(fs::exists(data + "Muster"));
    EXPECT_FALSE(DeleteCompany("Muster"));
}

} // namespace
} // namespace zlvtest
