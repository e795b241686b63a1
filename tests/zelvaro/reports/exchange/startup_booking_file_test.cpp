// The start-up booking file "<company>.tsv" read into the bookings table and
// handed to the transfer, as the main window does at start: the rows arrive
// as complete bookings with their accounts, and the file stays until the
// tables holding them are saved.
#include "exchange_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/file_lookup.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

using namespace zelvaro::exchange;
namespace fs = std::filesystem;

namespace zlvtest {
namespace {

class StartupFileTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure()) return;
        path = zlv::fileSystemName(GetDataPath() + theGlobal.m_FirmenName + ".tsv");
    }
    void WriteFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string path;
};

// Key, date, amount, Soll, Haben, text, partner. German amounts, a key that
// is no number, CR LF and a blank line.
const char* const kFile = "1001\t15.06.2007\t119,00\t1200\t8400\tBeratung\t\r\n"
                          "\r\n"
                          "RE-17\t16.06.2007\t1.234,56\t4930\t1200\tB\xFCromaterial\tH\xE4ndler\r\n"
                          "1003\t17.06.2007\t50,00\t1200\t12345\tZahlung\tMeier\r\n";

TEST_F(StartupFileTest, RowsArriveAsCompleteBookingsWithTheirAccounts)
{
    dialogs.taxAnswer = 1;   // the accounts' tax
    WriteFile(kFile);
    const StartupImportResult read = ReadStartupBookingFile(theGlobal.m_FirmenName);
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_EQ(read.ids.size(), 3u);
    const TransferCounts counts = TransferImportedBookings(read.ids, true);
    EXPECT_EQ(counts.transferred, 3);
    EXPECT_EQ(counts.invalid, 0) << (scripted.messages.empty() ? "" : scripted.messages.front());

    struct Expected {
        int soll, haben;
        double gross, net;
        const char* key;
    } expected[] = {{1200, 8400, 119.00, 100.00, "1001"},
                    {4930, 1200, 1234.56, 1037.45, "RE-17"},
                    {1200, 12345, 50.00, 50.00, "1003"}};
    for (size_t i = 0; i < 3; ++i) {
        const int32_t id = read.ids[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.key);
        EXPECT_EQ(Field(id, CBuchung::INVALID), "0");
        EXPECT_EQ(Field(id, CBuchung::IM_STAPEL), "1");
        ASSERT_GE(AccountId(e.soll, 2007), 0);
        ASSERT_GE(AccountId(e.haben, 2007), 0);
        EXPECT_EQ(Field(id, CBuchung::SOLLKONTO_NAME), std::to_string(AccountId(e.soll, 2007)));
        EXPECT_EQ(Field(id, CBuchung::HABENKONTO_NAME), std::to_string(AccountId(e.haben, 2007)));
        EXPECT_EQ(Field(id, CBuchung::SOLLKONTO_NUMMER_SICHERUNG), std::to_string(e.soll));
        EXPECT_EQ(Field(id, CBuchung::HABENKONTO_NUMMER_SICHERUNG), std::to_string(e.haben));
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::BRUTTO_BETRAG), e.gross);
        EXPECT_DOUBLE_EQ(Number(id, CBuchung::NETTO_BETRAG), e.net);
    }
    // The partner named the new debtor account.
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, AccountId(12345, 2007)), "Meier");

    // Read again: the known number keys are skipped. A key that is no
    // number is held as 0 by the number field and so is never recognised.
    const StartupImportResult again = ReadStartupBookingFile(theGlobal.m_FirmenName);
    EXPECT_TRUE(again.ok) << again.message;
    ASSERT_EQ(again.ids.size(), 1u);
    EXPECT_EQ(Field(again.ids[0], CBuchung::BUCHUNGSTEXT), "B\xFCromaterial");
}

TEST_F(StartupFileTest, TheFileGoesOnlyOnceTheTablesAreSaved)
{
    WriteFile(kFile);
    const StartupImportResult read = ReadStartupBookingFile(theGlobal.m_FirmenName);
    ASSERT_TRUE(read.ok) << read.message;
    TransferImportedBookings(read.ids, true);
    EXPECT_TRUE(fs::exists(path)) << "the bookings are only in memory";
    ASSERT_TRUE(theGlobal.SaveAll());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(StartupFileTest, AProgramKilledBeforeTheSaveLeavesTheFile)
{
    WriteFile(kFile);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const StartupImportResult read = ReadStartupBookingFile(theGlobal.m_FirmenName);
        if (read.ok) TransferImportedBookings(read.ids, true);
        ::kill(::getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(fs::exists(path));
    // The next start reads the same rows.
    const StartupImportResult read = ReadStartupBookingFile(theGlobal.m_FirmenName);
    EXPECT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.ids.size(), 3u);
}

} // namespace
} // namespace zlvtest
