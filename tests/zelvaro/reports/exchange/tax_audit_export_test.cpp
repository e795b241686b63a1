// The tax-audit export of a fixture year byte for byte, its own folder per
// export, the year check and a failed write that leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/atomic_file.h"
#include "platform/file_layer.h"
#include "platform/temp_files.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/reports/exchange/tax_audit_export.h"
#include "zelvaro/reports/report_fixture.h"

using namespace zelvaro::exchange;

namespace zlvtest {

namespace {

// False for a missing path as well as for a plain file, so a false result after a failed export
// means that no folder is left under that name.
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The system's files, but a rename onto a chosen name fails.
class FailingRename : public zlv::FileLayer {
public:
    // The suffix is compared with the end of the target path, so a test need not know the export's
    // folder. Starting it with a slash makes it match the whole file name.
    explicit FailingRename(std::string suffix) : suffix_(std::move(suffix)) {}
    int Create(const std::string& p, const std::string& f) override { return sys().Create(p, f); }
    bool Write(int h, const char* d, size_t n) override { return sys().Write(h, d, n); }
    bool WriteAt(int h, int64_t at, const char* d, size_t n) override { return sys().WriteAt(h, at, d, n); }
    bool Sync(int h) override { return sys().Sync(h); }
    bool CloseFile(int h) override { return sys().CloseFile(h); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        // The length is tested first because the subtraction would wrap around for a shorter path.
        // The refusal comes before the system is asked, so the source file stays on disk and the
        // exporter has to clear it away.
        if (to.size() >= suffix_.size() && to.compare(to.size() - suffix_.size(), suffix_.size(), suffix_) == 0)
            return false;
        return sys().Rename(from, to);
    }
    bool SyncFolder(const std::string& p) override { return sys().SyncFolder(p); }
    bool Remove(const std::string& p) override { return sys().Remove(p); }
    bool ReadAll(const std::string& p, std::string& b) override { return sys().ReadAll(p, b); }
    bool Exists(const std::string& p) override { return sys().Exists(p); }

private:
    // Forwarding names the system's layer directly, since this object is itself the installed
    // layer during the test.
    static zlv::FileLayer& sys() { return zlv::systemFileLayer(); }
    std::string suffix_;
};

} // namespace

class TaxAuditExportTest : public ReportCompanyTest {
protected:
    void SetUp() override
    {
        ReportCompanyTest::SetUp();
        base = zlv::makeTempFolder("zlv-bp-");
        ASSERT_FALSE(base.empty());
    }
    void TearDown() override
    {
        // Also covers a test that ended early: its layer is a local object, and the installed
        // pointer must not outlive it.
        zlv::installFileLayer(nullptr);
        zlv::removeTree(base);
        ReportCompanyTest::TearDown();
    }
    // The folder must end with a slash, as result.folder does. An unreadable file is reported by
    // name and gives empty bytes.
    std::string File(const std::string& folder, const std::string& name)
    {
        std::string bytes;
        EXPECT_TRUE(zlv::readWholeFile(folder + name, bytes)) << name;
        return bytes;
    }
    std::string base;
};

// Amounts are written in cents, so 11900 appears as 119,00. The batch, reversed and previous-year
// bookings and the split's main record must be missing from the postings. Balances follow from the
// rest: account 1200 has 119,00 + 10,00 + 20,00 = 149,00 in Soll and 107,00 in Haben, which leaves
// 42,00 in Soll.
TEST_F(TaxAuditExportTest, FilesOfAFixtureYearByteForByte)
{
    // The tab inside this text would open a new column, so the file is expected to hold a space
    // instead.
    Write({"05.03.2024", 1200, 8400, 11900, 19, false, "Miete 1.OG\tWest", "RE.1"});
    Write({"06.03.2024", 3300, 1200, 10700, 7, true, "Ware", "7"});
    Write({"07.03.2024", 1200, 8400, 500, 0, false, "im Stapel", "8", true});
    Write({"08.03.2024", 1200, 8400, 600, 0, false, "storniert", "9", false, true});
    Write({"09.03.2023", 1200, 8400, 700, 0, false, "Vorjahr", "10"});
    // A split booking: its two parts are postings, its main record is not.
    Write({"10.03.2024", 1200, 0, 3000, 0, false, "Sammel", "11", false, false, -1, true});
    // The 5 points to the main record, the sixth row written here counted from 0, so a row
    // inserted above it would break the link. The part names no Soll account; the exported line
    // shows 1200 from the main record.
    Write({"10.03.2024", 0, 8400, 1000, 0, false, "Teil 1", "11", false, false, 5});
    Write({"10.03.2024", 0, 8300, 2000, 0, false, "Teil 2", "11", false, false, 5});

    // The folder name comes from this time and not from the clock or the exported year: 23:58:07
    // on 31.12.2025 gives 20251231235807.
    const std::time_t when = Day(31, 12, 2025) + 23 * 3600 + 58 * 60 + 7;
    const TaxAuditResult result = WriteTaxAuditExport(base, 2024, when);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.folder, base + "20251231235807/");
    EXPECT_NE(result.message.find("20251231235807"), std::string::npos);

    // This file has no tab after the last column and no line break after the last row, unlike the
    // two files below.
    EXPECT_EQ(File(result.folder, "Buchungen_2024.txt"),
              "Belegdatum\tBelegnummer\tBuchungstext\tBruttobetrag\tSteuersatz\tSollkonto\tSoll netto\tHabenkonto\t"
              "Haben netto\tUSt Soll\tUSt Haben\r\n"
              "05.03.2024\tRE.1\tMiete 1.OG West\t119,00\t19,00\t1200\t119,00\t8400\t100,00\t0,00\t19,00\r\n"
              "06.03.2024\t7\tWare\t107,00\t7,00\t3300\t100,00\t1200\t107,00\t7,00\t0,00\r\n"
              "10.03.2024\t11\tTeil 1\t10,00\t0,00\t1200\t10,00\t8400\t10,00\t0,00\t0,00\r\n"
              "10.03.2024\t11\tTeil 2\t20,00\t0,00\t1200\t20,00\t8300\t20,00\t0,00\t0,00");

    EXPECT_EQ(File(result.folder, "Summen_und_Salden_2024.txt"),
              "Kontonummer\tKontenname\tLetzte Buchung\tSumme Soll\tSumme Haben\tSaldo Soll\tSaldo Haben\t\r\n"
              "1200\tBank\t10.03.2024\t149,00\t107,00\t42,00\t\t\r\n"
              "1571\tAbziehbare Vorsteuer 7 %\t06.03.2024\t7,00\t\t7,00\t\t\r\n"
              "1776\tUmsatzsteuer 19 %\t05.03.2024\t\t19,00\t\t19,00\t\r\n"
              "3300\tWareneingang 7 % Vorsteuer\t06.03.2024\t100,00\t\t100,00\t\t\r\n"
              "8300\tErl\xF6se 7 % USt\t10.03.2024\t\t20,00\t\t20,00\t\r\n"
              "8400\tErl\xF6se 19 % USt\t10.03.2024\t\t110,00\t\t110,00\t\r\n");
    // Only the accounts with movements in the year; the display texts of
    // the linked type and rate.
    EXPECT_EQ(File(result.folder, "Kontenplan_2024.txt"),
              "Kontonummer\tKontenname\tKontentyp\tSteuersatz\t\r\n"
              "1200\tBank\tNeutral\tOhne USt.\t\r\n"
              "1571\tAbziehbare Vorsteuer 7 %\tAusgaben\tOhne USt.\t\r\n"
              "1776\tUmsatzsteuer 19 %\tNeutral\tOhne USt.\t\r\n"
              "3300\tWareneingang 7 % Vorsteuer\tAusgaben\tUSt. erm\xE4\xDFigt\t\r\n"
              "8300\tErl\xF6se 7 % USt\tEinnahmen\tUSt. erm\xE4\xDFigt\t\r\n"
              "8400\tErl\xF6se 19 % USt\tEinnahmen\tUSt. normal\t\r\n");
}

TEST_F(TaxAuditExportTest, EveryExportGetsItsOwnFolder)
{
    Write({"05.03.2024", 1200, 8400, 100, 0});
    const std::time_t when = Day(2, 1, 2025) + 3600;
    const TaxAuditResult first = WriteTaxAuditExport(base, 2024, when);
    // Passes the same time again, which forces the name clash and the _2, and drops the trailing
    // slash of the base to show that both spellings lead to the same place.
    const TaxAuditResult second = WriteTaxAuditExport(base.substr(0, base.size() - 1), 2024, when);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(first.folder, base + "20250102010000/");
    EXPECT_EQ(second.folder, base + "20250102010000_2/");
    EXPECT_EQ(File(first.folder, "Kontenplan_2024.txt"), File(second.folder, "Kontenplan_2024.txt"));
}

TEST_F(TaxAuditExportTest, AFailedWriteLeavesNoFolder)
{
    Write({"05.03.2024", 1200, 8400, 100, 0});
    // Only one of the three files fails, so the export also has to remove whatever it had already
    // put into the folder.
    FailingRename layer("/Kontenplan_2024.txt");
    zlv::installFileLayer(&layer);
    const TaxAuditResult result = WriteTaxAuditExport(base, 2024, Day(2, 1, 2025));
    // Taken out before the checks, so the second export below meets the real file system and fails
    // only because its base folder is missing.
    zlv::installFileLayer(nullptr);
    EXPECT_FALSE(result.ok);
    // Only the end of the text is compared, because the path in front of it changes with each
    // temporary folder.
    EXPECT_NE(result.message.find("Kontenplan_2024.txt' konnte nicht geschrieben werden."), std::string::npos);
    EXPECT_FALSE(IsFolder(base + "20250102000000"));

    // A base folder that does not exist is reported too.
    const TaxAuditResult missing = WriteTaxAuditExport(base + "fehlt/", 2024, Day(2, 1, 2025));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.message.empty());
}

// A year is four digits from 1900 to 2100, both included, with blanks around it allowed. "+202"
// has the right length but is refused for its sign. The first loop looks only at the return value;
// 2031 checks the number itself.
TEST(TaxAuditFormat, YearLineAndStamp)
{
    int year = 0;
    for (const char* good : {"2024", " 2007 ", "1900", "2100"}) EXPECT_TRUE(ParseTaxAuditYear(good, year)) << good;
    EXPECT_TRUE(ParseTaxAuditYear("2031", year));
    EXPECT_EQ(year, 2031);
    for (const char* bad : {"", "24", "20245", "1899", "2101", "20x4", "-2024", "2024.", "+202"})
        EXPECT_FALSE(ParseTaxAuditYear(bad, year)) << bad;

    // The flag selects between the two line forms: without it tabs stand only between fields, with
    // it each field is followed by a tab and the line ends in CR LF.
    EXPECT_EQ(TaxAuditLine({"a", "", "b"}, false), "a\t\tb");
    EXPECT_EQ(TaxAuditLine({"a", "", "b"}, true), "a\t\tb\t\r\n");
    // Tab, CR and LF are each replaced by one space, so the CR LF leaves two between y and z.
    EXPECT_EQ(TaxAuditLine({"x\ty\r\nz"}, true), "x y  z\t\r\n");
    EXPECT_EQ(TaxAuditLine({}, true), "\r\n");
}

} // namespace zlvtest
