// The exchange with the tax adviser: the file's reader refuses what does
// not fit; send and receive between two data folders (a new company from
// the file, the same company found by its GUID and merged, the numbered
// folder, the company's password kept); the mail hand-over through the SMTP
// sink and the desktop's mail program.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "../../base/smtp_sink.h"
#include "exchange_fixture.h"
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/ini_file.h"
#include "platform/profile_store.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/exchange/adviser_exchange.h"
#include "zelvaro/reports/exchange/adviser_file.h"

using namespace zelvaro::exchange;

namespace zlvtest {
namespace {

// A GUID without braces, the form the reader accepts; the same digits in braces are one of the
// refused cases. It also stands in for the other company's GUID where a folder name is already
// taken.
const char* kGuid = "1A2B3C4D-0001-4abc-8F00-00AA11BB22CC";

// A file the reader accepts as it stands. Tests alter one field of it, so a refusal can be put
// down to that one change.
AdviserFile SampleFile()
{
    AdviserFile f;
    f.adviserEmail = "berater@kanzlei.de";
    f.customerNumber = "12345";
    f.senderEmail = "firma@example.de";
    // The literal is split because a hex escape takes every hex digit that follows: "\xDFe" would
    // be read as one escape that is too large. The text is in a single-byte encoding, with FC and
    // DF for the two umlaut characters.
    f.message = "Gr\xFC\xDF" "e";
    f.companyName = "Testfirma";
    f.guid = kGuid;
    // Table i holds i bytes: table 0 is empty and table 15 has fifteen. Two tables swapped, or an
    // empty one lost, would show when the lists are compared.
    for (int i = 0; i < kAdviserTableCount; ++i) f.tables.push_back(std::string(static_cast<size_t>(i), 'x'));
    return f;
}

TEST(AdviserFile, WrittenFilesReadBack)
{
    const AdviserFile f = SampleFile();
    const std::string bytes = WriteAdviserFile(f);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\x00\x00\x00\x12\x00\x00\x00", 8));
    AdviserFile read;
    EXPECT_EQ(ReadAdviserFile(bytes, read), "");
    EXPECT_EQ(read.message, f.message);
    EXPECT_EQ(read.guid, kGuid);
    EXPECT_EQ(read.tables, f.tables);
}

// The company name becomes a folder below the data folder, so names that could lead out of it,
// hide it or name a drive must be refused by the reader itself. The table cases sit one below and
// one above the required 16.
TEST(AdviserFile, RefusesWhatDoesNotFit)
{
    const std::string incompatible = "Das Datenformat ist inkompatibel.";
    struct Case {
        const char* what;
        std::function<void(AdviserFile&)> change;
        std::string message;
    } cases[] = {
        {"version 2", [](AdviserFile& f) { f.version = 2; }, "Bitte benutzen Sie zum Datenaustausch die aktuellste Version."},
        {"empty name", [](AdviserFile& f) { f.companyName.clear(); }, "Unvollst\xE4ndige Daten."},
        {"empty GUID", [](AdviserFile& f) { f.guid.clear(); }, "Unvollst\xE4ndige Daten."},
        {"15 tables", [](AdviserFile& f) { f.tables.pop_back(); }, incompatible},
        {"17 tables", [](AdviserFile& f) { f.tables.push_back("x"); }, incompatible},
        {"parent folder", [](AdviserFile& f) { f.companyName = ".."; }, incompatible},
        {"path", [](AdviserFile& f) { f.companyName = "../Andere"; }, incompatible},
        {"sub folder", [](AdviserFile& f) { f.companyName = "a/b"; }, incompatible},
        {"absolute", [](AdviserFile& f) { f.companyName = "/etc"; }, incompatible},
        {"backslash", [](AdviserFile& f) { f.companyName = "..\\x"; }, incompatible},
        {"drive", [](AdviserFile& f) { f.companyName = "C:Firma"; }, incompatible},
        {"hidden", [](AdviserFile& f) { f.companyName = ".config"; }, incompatible},
        {"GUID form", [](AdviserFile& f) { f.guid = "{1A2B3C4D-0001-4abc-8F00-00AA11BB22CC}"; }, incompatible},
        {"GUID text", [](AdviserFile& f) { f.guid = "../../etc"; }, incompatible},
    };
    // The writer does not check its input, so it can produce the bad files for the reader. The
    // preset name proves that a refused file leaves the caller's structure as it was, with no
    // half-filled result.
    for (const Case& c : cases) {
        AdviserFile f = SampleFile();
        c.change(f);
        AdviserFile read;
        read.companyName = "unchanged";
        EXPECT_EQ(ReadAdviserFile(WriteAdviserFile(f), read), c.message) << c.what;
        EXPECT_EQ(read.companyName, "unchanged") << c.what;
    }
    // Cut anywhere, or with bytes left over, or a length beyond the end.
    const std::string good = WriteAdviserFile(SampleFile());
    // Covers every proper prefix, from the empty string to all but the last byte. Just some error
    // text is required here, since the cut may fall in a number, a text or a table.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        AdviserFile read;
        EXPECT_FALSE(ReadAdviserFile(good.substr(0, cut), read).empty()) << cut;
    }
    AdviserFile read;
    EXPECT_EQ(ReadAdviserFile(good + "x", read), incompatible);
    std::string huge = good;
    // Bytes 4 to 7 are the length of the first text. FF FF FF 7F is 2147483647, the largest signed
    // 32-bit value, so adding it to a position could overflow. With the last byte FF as well it
    // becomes -1, which a check against the upper end alone would let through.
    huge[4] = '\xFF', huge[5] = '\xFF', huge[6] = '\xFF', huge[7] = '\x7F';
    EXPECT_EQ(ReadAdviserFile(huge, read), incompatible);
    huge[7] = '\xFF';   // negative
    EXPECT_EQ(ReadAdviserFile(huge, read), incompatible);
}

// Scripted answers of the exchange's questions and dialogs.
class ScriptedAdviserPrompts : public AdviserPrompts {
public:
    // Keeps each text in order and agrees. Tests look at the last one through back(), which needs
    // at least one message, so they clear the list before a step whose message they check.
    bool Message(const std::string& text, bool) override
    {
        messages.push_back(text);
        return true;
    }
    // Answers the mail question. With the default false, a send ends with the file in the exchange
    // folder; the mail tests switch it to true.
    bool Ask(const std::string&) override { return sendMail; }
    // One dialog serves both directions. When sending, it is editable and the scripted memo
    // becomes the message in the file; when receiving, it is read-only and the text is recorded in
    // shown, so a test can compare what arrived.
    bool Memo(const std::string& caption, std::string& text, bool readOnly) override
    {
        memoCaptions.push_back(caption);
        if (readOnly) {
            shown.push_back(text);
            return true;
        }
        text = memo;
        return true;
    }
    // An empty file stands for a cancelled dialog, so a test must set it before receiving.
    bool ChooseFile(const std::string&, std::string& path) override
    {
        path = file;
        return !file.empty();
    }
    void OpenFolder(const std::string& folder) override { opened = folder; }
    // Counts the calls, so a test can tell a journal merge from a takeover as a new company.
    void JournalMerged() override { ++merged; }

    std::vector<std::string> messages, memoCaptions, shown;
    std::string memo = "Bitte pr\xFC" "fen", file, opened;
    bool sendMail = false;
    int merged = 0;
};

class AdviserExchangeTest : public ExchangeTest {
protected:
    // The base teardown goes first, so the data folders still exist while it runs.
    void TearDown() override
    {
        ExchangeTest::TearDown();
        for (const std::string& folder : folders) zlv::removeTree(folder);
    }
    // Works on the settings table of the company that is open. The record is read before it is
    // written, so settings other than these three keep their values.
    void SetAdviser(const std::string& customerNumber)
    {
        CEinstellungen s;
        s.Read(theGlobal.m_dbEinstellungen);
        s[CEinstellungen::STB_EMAIL] = "berater@kanzlei.de";
        s[CEinstellungen::STB_KDNR] = customerNumber;
        s[CEinstellungen::EMAIL] = "firma@example.de";
        s.Write(theGlobal.m_dbEinstellungen);
    }
    // Closes the company and points the profile at a new data folder.
    std::string NewDataFolder()
    {
        // The company is closed while the profile still names its own folder. Afterwards
        // LASTCOMPANY is removed, because that name belongs to the old folder. The result is the
        // file-system name, for direct file checks; the profile gets the engine's form.
        theGlobal.CloseCompany();
        const std::string folder = zlv::makeTempFolder("zlv-daten-stb-");
        folders.push_back(folder);
        zlv::ProfileStore profile;
        profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(folder));
        profile.deleteValue("ZLV_MANDANT", "LASTCOMPANY");
        return folder;
    }
    // The folder is asked for at each call. Tests read the file's bytes before they change the
    // data folder, and pass them on through a copy in work.
    std::string Sent() const { return zlv::fileSystemName(AdviserExchangeFolder()) + "datenaustausch.dat"; }
    // Counts in the open company. In the filters, IM_STAPEL is 0 for a booking in the journal and
    // 1 for one still in the batch.
    static int Count(const char* filter)
    {
        zlv::IdList list;
        zlv::ListBookings(filter, list);
        return list.count;
    }

    // Temporary folders to remove at the end. The last entry is the newest, which is how a test
    // gets back to the receiver's folder.
    std::vector<std::string> folders;
    ScriptedAdviserPrompts adviser;
};

TEST_F(AdviserExchangeTest, SendingNeedsCompleteSettingsAndAUsableCustomerNumber)
{
    EXPECT_FALSE(SendToAdviser(adviser));
    EXPECT_EQ(adviser.messages.back(), "Die Angaben zum Datenausch sind unvollst\xE4ndig.");
    // Three characters, below the minimum of five. The settings are otherwise complete, so this
    // reaches the second check; neither refusal may leave a file behind.
    SetAdviser("123");
    EXPECT_FALSE(SendToAdviser(adviser));
    EXPECT_NE(adviser.messages.back().find("zwischen 5 und 31 Zeichen"), std::string::npos);
    struct stat info{};
    EXPECT_NE(::stat(Sent().c_str(), &info), 0);
}

TEST_F(AdviserExchangeTest, SendAndReceiveBetweenTwoDataFolders)
{
    SetAdviser("KD-4711");
    Write({"10.02.2007", 1200, 8400, 11900, 19, false, "Beratung", "R1"});
    Write({"11.02.2007", 4930, 1200, 5950, 19, true, "Toner", "K1"});
    // The last argument puts this booking in the batch. That gives two journal bookings and one in
    // the batch, the counts expected after the transfer.
    Write({"12.02.2007", 4210, 1200, 50000, 0, false, "Miete", "K2", true});
    ASSERT_TRUE(SendToAdviser(adviser));
    const std::string ini = zlv::fileSystemName(theGlobal.m_FirmenPath + "mandant.ini");
    // Sending stores the GUID in the company's own mandant.ini. It must stay the same from then
    // on, since the receiver recognises the company by it.
    const std::string guid = zlv::readProfileString(ini, "MAIN", "GUID", "");
    EXPECT_TRUE(IsGuidForm(guid)) << guid;
    EXPECT_EQ(adviser.opened, AdviserExchangeFolder());
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    AdviserFile sent;
    ASSERT_EQ(ReadAdviserFile(bytes, sent), "");
    EXPECT_EQ(sent.customerNumber, "KD-4711");
    EXPECT_EQ(sent.message, "Bitte pr\xFC" "fen");
    EXPECT_EQ(sent.guid, guid);
    EXPECT_EQ(sent.tables[6].find("Beratung"), std::string::npos);   // protected and compressed
    // A second send keeps the GUID.
    ASSERT_TRUE(SendToAdviser(adviser));
    EXPECT_EQ(zlv::readProfileString(ini, "MAIN", "GUID", ""), guid);
    const std::string file = work + "/datenaustausch.dat";
    // Read again so that the copy comes from the second send.
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    ASSERT_TRUE(zlv::writeFileAtomically(file, bytes));

    // Into another data folder: a new company made from the file.
    const std::string other = NewDataFolder();
    adviser.file = file;
    adviser.messages.clear();
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    EXPECT_EQ(adviser.messages.back(), "Die Daten wurden komplett \xFC" "bernommen.");
    EXPECT_EQ(adviser.shown, (std::vector<std::string>{"Bitte pr\xFC" "fen"}));
    EXPECT_EQ(zlv::readProfileString(other + "/Testfirma/mandant.ini", "MAIN", "GUID", ""), guid);
    ASSERT_TRUE(theGlobal.OpenCompany("Testfirma", false, prompts));
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|0}"), 2);
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|1}"), 1);

    // The same company again, open and with a password: found by its GUID,
    // the journal merged, the batch untouched, the password kept.
    theGlobal.m_Password = "geheim-1";
    theGlobal.m_Compression = true;
    theGlobal.SetPasswordAll();
    adviser.messages.clear();
    // The same file once more: both journal bookings are found again, so 2 are updated and 0
    // added. The batch booking is not part of either number.
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    EXPECT_EQ(adviser.messages.back(), "2 Buchungen wurden aktualisiert, 0 Buchungen wurden neu angelegt.");
    EXPECT_EQ(adviser.merged, 1);
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|0}"), 2);
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|1}"), 1);
    char password[64] = {};
    int32_t compressed = 0;
    ASSERT_NE(theGlobal.m_dbAnlagen, nullptr);
    // Asks the engine about one table instead of reading the global's own fields, which would
    // still hold the password even if the table had lost it.
    theKorvaxApi.KORVAX_GetPWDAndCompression(theGlobal.m_dbAnlagen, password, &compressed);
    EXPECT_STREQ(password, "geheim-1");
    EXPECT_EQ(compressed, 1);
    struct stat info{};
    // A numbered folder would mean that the company was taken for a stranger with the same name.
    EXPECT_NE(::stat((other + "/Testfirma2").c_str(), &info), 0);
}

TEST_F(AdviserExchangeTest, AddedBookingsAreAddedOnceAndUnknownAccountsMarked)
{
    SetAdviser("KD-4711");
    Write({"10.02.2007", 1200, 8400, 11900, 19, false, "Beratung", "R1"});
    Write({"11.02.2007", 4930, 1200, 5950, 19, true, "Toner", "K1"});
    ASSERT_TRUE(SendToAdviser(adviser));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    adviser.file = work + "/first.dat";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, bytes));

    // The receiver takes the company over and has no account 4930.
    const std::string first = data;
    NewDataFolder();
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    ASSERT_TRUE(theGlobal.OpenCompany("Testfirma", false, prompts));
    // The account goes from the receiver's 2007 table alone; the sender keeps it. Bookings on 4930
    // then have nothing to link to here, while 1200 and 8400 still exist.
    ASSERT_EQ(theKorvaxApi.DeleteRecord(theGlobal.m_dbKonten07, AccountId(4930, 2007), 0, 0, nullptr, 1), 1);
    const std::string receiver = zlv::engineName(folders.back());
    // Closed before DATAPATH is changed, as each later switch between the two folders does too.
    theGlobal.CloseCompany();

    // The sender adds a booking and sends again.
    zlv::ProfileStore profile;
    profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(first));
    ASSERT_TRUE(theGlobal.OpenCompany("Testfirma", false, prompts));
    Write({"12.02.2007", 4930, 1200, 2380, 19, true, "Papier", "K2"});
    ASSERT_TRUE(SendToAdviser(adviser));
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, bytes));
    theGlobal.CloseCompany();

    profile.writeString("ZLV_MANDANT", "DATAPATH", receiver);
    ASSERT_TRUE(theGlobal.OpenCompany("Testfirma", false, prompts));
    adviser.messages.clear();
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    // The sender has three bookings now. The two from the first file are updated and "Papier" is
    // new. "Toner" and "Papier" name account 4930, which gives the 2 marked as invalid; they are
    // still taken into the journal, so its count is 3.
    EXPECT_EQ(adviser.messages.back(), "2 Buchungen wurden aktualisiert, 1 Buchungen wurden neu angelegt.\n\n2 "
                                       "Buchungen nennen Konten, die es in dieser Firma nicht gibt; sie wurden als "
                                       "ung\xFCltig markiert.");
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|0}"), 3);
    EXPECT_EQ(Count("\\eval{INVALID|=|1}"), 2);
    // Linked by the receiver's own account ids.
    zlv::IdList valid;
    zlv::ListBookings("\\eval{INVALID|=|0}", valid);
    ASSERT_EQ(valid.count, 1);
    // The field holds the id of the account record as text, not the number 8400. Ids belong to one
    // data folder, so the merge must look the account up in the receiver's table.
    EXPECT_EQ(Field(valid.ids[0], CBuchung::HABENKONTO_NAME), std::to_string(AccountId(8400, 2007)));
}

TEST_F(AdviserExchangeTest, ANameTakenByAnotherCompanyGetsTheNextNumber)
{
    SetAdviser("KD-4711");
    Write({"10.02.2007", 1200, 8400, 11900, 19, false, "Beratung", "R1"});
    ASSERT_TRUE(SendToAdviser(adviser));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    const std::string other = NewDataFolder();
    // "Testfirma" there belongs to another company.
    std::filesystem::create_directories(other + "/Testfirma");
    // A bookings file and a mandant.ini with a different GUID are enough to occupy the name. The
    // content is no real table, so the receive has to decide without reading bookings from it.
    std::ofstream(other + "/Testfirma/Buchungen.dbd") << "x";
    zlv::writeProfileString(other + "/Testfirma/mandant.ini", "MAIN", "GUID", kGuid);
    adviser.file = work + "/a.dat";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, bytes));
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    struct stat info{};
    EXPECT_EQ(::stat((other + "/Testfirma2/Buchungen.dbd").c_str(), &info), 0);
    // A third company of the same name takes the next number.
    AdviserFile third;
    ASSERT_EQ(ReadAdviserFile(bytes, third), "");
    // Differs from both GUIDs already present. "Testfirma" and "Testfirma2" are taken by now, so
    // the next number is 3.
    third.guid = "00000000-1111-2222-3333-444444444444";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, WriteAdviserFile(third)));
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    EXPECT_EQ(::stat((other + "/Testfirma3/Buchungen.dbd").c_str(), &info), 0);
    // The first folder must not be adopted or given the GUID of a newcomer.
    EXPECT_EQ(zlv::readProfileString(other + "/Testfirma/mandant.ini", "MAIN", "GUID", ""), kGuid);
}

TEST_F(AdviserExchangeTest, AReceivedFileThatFailsChangesNothing)
{
    SetAdviser("KD-4711");
    ASSERT_TRUE(SendToAdviser(adviser));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    AdviserFile file;
    ASSERT_EQ(ReadAdviserFile(bytes, file), "");
    // The reader checks the number of tables, not their content, so this file still passes it and
    // the failure comes later, during the takeover.
    file.tables[6] = "kein Tabellenformat";   // the bookings table broken
    const std::string other = NewDataFolder();
    adviser.file = work + "/b.dat";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, WriteAdviserFile(file)));
    EXPECT_FALSE(ReceiveFromAdviser(adviser));
    EXPECT_EQ(adviser.messages.back(), "Fehler beim Datenaustausch.");
    // The folder was empty at the start, so a company folder begun and then abandoned would show
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(other));
}

// Every file below a folder with its bytes, to see that nothing changed.
std::map<std::string, std::string> Tree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (entry.is_regular_file()) zlv::readWholeFile(entry.path().string(), bytes);
        // Folders are entered with empty bytes, so a newly created empty folder also makes two
        // snapshots differ.
        files[entry.path().string()] = bytes;
    }
    return files;
}

TEST_F(AdviserExchangeTest, ACompanyNamedLikeAFolderOfTheProgramIsRefused)
{
    SetAdviser("KD-4711");
    Write({"10.02.2007", 1200, 8400, 11900, 19, false, "Beratung", "R1"});
    ASSERT_TRUE(SendToAdviser(adviser));
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    AdviserFile file;
    ASSERT_EQ(ReadAdviserFile(bytes, file), "");
    const std::string other = NewDataFolder();
    // The folders exist with a file in each, so the snapshot would reveal anything added to them
    // or overwritten.
    for (const char* folder : {"/Vorlagen", "/Standard", "/datenaustausch"}) {
        std::filesystem::create_directories(other + folder);
        std::ofstream(other + folder + "/vorhanden.txt") << folder;
    }
    const auto before = Tree(other);
    // The spellings "vorlagen" and "DATENAUSTAUSCH" show that upper and lower case make no
    // difference. The reader itself accepts these names; the receive refuses them.
    for (const char* name : {"Vorlagen", "vorlagen", "Standard", "datenaustausch", "DATENAUSTAUSCH"}) {
        file.companyName = name;
        adviser.file = work + "/reserviert.dat";
        ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, WriteAdviserFile(file)));
        adviser.messages.clear();
        adviser.shown.clear();
        EXPECT_FALSE(ReceiveFromAdviser(adviser)) << name;
        // Exactly one message and no memo: the refusal comes before the sender's text is shown, so
        // the user is not led into a takeover that cannot happen.
        ASSERT_EQ(adviser.messages.size(), 1u) << name;
        EXPECT_EQ(adviser.messages[0], std::string("Der Firmenname \"") + name +
                                           "\" ist dem Programm vorbehalten; die Daten werden nicht \xFC" "bernommen.");
        EXPECT_TRUE(adviser.shown.empty()) << name;
        EXPECT_TRUE(Tree(other) == before) << name;
    }
    // A GUID planted in a folder of the program does not lead there either.
    zlv::writeProfileString(other + "/Vorlagen/mandant.ini", "MAIN", "GUID", file.guid);
    file.companyName = "Testfirma";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, WriteAdviserFile(file)));
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    struct stat info{};
    EXPECT_EQ(::stat((other + "/Testfirma/Buchungen.dbd").c_str(), &info), 0);
    EXPECT_NE(::stat((other + "/Vorlagen/Buchungen.dbd").c_str(), &info), 0);
}

TEST_F(AdviserExchangeTest, APasswordProtectedCompanyIsSentAndReceived)
{
    SetAdviser("KD-4711");
    Write({"10.02.2007", 1200, 8400, 11900, 19, false, "Beratung", "R1"});
    theGlobal.m_Password = "geheim-1";
    theGlobal.m_Compression = true;
    // Puts the password and compression on the open tables, and SaveAll then writes them, so the
    // send starts from protected data on disk.
    theGlobal.SetPasswordAll();
    ASSERT_TRUE(theGlobal.SaveAll());
    adviser.messages.clear();
    // The last message is added to a failure report. The check for an empty list is needed because
    // back() on an empty vector is undefined.
    ASSERT_TRUE(SendToAdviser(adviser)) << (adviser.messages.empty() ? "" : adviser.messages.back());
    std::string bytes;
    ASSERT_TRUE(zlv::readWholeFile(Sent(), bytes));
    adviser.file = work + "/geschuetzt.dat";
    ASSERT_TRUE(zlv::writeFileAtomically(adviser.file, bytes));
    NewDataFolder();
    ASSERT_TRUE(ReceiveFromAdviser(adviser));
    EXPECT_EQ(adviser.messages.back(), "Die Daten wurden komplett \xFC" "bernommen.");
    ASSERT_TRUE(theGlobal.OpenCompany("Testfirma", false, prompts));
    EXPECT_EQ(Count("\\eval{IM_STAPEL|=|0}"), 1);
}

// The mail hand-over: to the adviser's address with the customer number in
// the subject and the file attached.
class AdviserMailTest : public AdviserExchangeTest {
protected:
    void SetUp() override
    {
        AdviserExchangeTest::SetUp();
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        tools = zlv::makeTempFolder("zlv-mail-");
        // Handed to the base class's list, which removes it at the end.
        folders.push_back(tools);
        std::filesystem::create_directories(tools + "/bin");
        const std::string script = tools + "/bin/xdg-email";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" << tools
                              << "/args'; done\nexit 0\n";
        ::chmod(script.c_str(), 0755);
        // The section lives in the user's profile, outside the test's data folder. Server settings
        // left there would send the mail by SMTP instead of through the desktop's program, so it
        // is emptied before and after each test.
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
        adviser.sendMail = true;
        SetAdviser("KD-4711");
    }
    void TearDown() override
    {
        // PATH belongs to the whole process; without this, later tests could not find their
        // programs.
        setenv("PATH", oldPath.c_str(), 1);
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
        AdviserExchangeTest::TearDown();
    }
    std::string oldPath, tools;
};

TEST_F(AdviserMailTest, TheDesktopMailProgramGetsAddressSubjectAndFile)
{
    setenv("PATH", (tools + "/bin").c_str(), 1);
    ASSERT_TRUE(SendToAdviser(adviser));
    std::ifstream in(tools + "/args", std::ios::binary);
    std::vector<std::string> args;
    // Splits at the zero bytes the script wrote, one entry per argument.
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    auto has = [&](const std::string& wanted) { return std::find(args.begin(), args.end(), wanted) != args.end(); };
    EXPECT_TRUE(has("berater@kanzlei.de"));
    EXPECT_TRUE(has("Datenaustausch Kundennummer: KD-4711"));
    EXPECT_TRUE(has(Sent()));
}

TEST_F(AdviserMailTest, SmtpSendsTheFileToTheAdviser)
{
    setenv("PATH", (tools + "/nobin").c_str(), 1);
    const std::string cert = tools + "/cert.pem", key = tools + "/key.pem";
    // The certificate is made with the openssl program, which has to be found through the normal
    // PATH.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(zlv::runProgram("openssl",
                              {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                               "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                               "subjectAltName=IP:127.0.0.1", "-batch"},
                              true),
              0);
    // No mail program can be found from here on, so a mail that arrives must have gone through
    // SMTP.
    setenv("PATH", (tools + "/nobin").c_str(), 1);
    // Started before the profile is written, because the server entry needs its port. Implicit TLS
    // matches the smtps scheme: encryption starts with the connection, without STARTTLS.
    SmtpSink sink(SmtpSink::Tls::Implicit, cert, key);
    const std::string ini = zlv::userProfileIniPath();
    ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPServer", "smtps://127.0.0.1:" + std::to_string(sink.port())));
    ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPSender", "firma@example.de"));
    ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPCAFile", cert));
    ASSERT_TRUE(SendToAdviser(adviser));
    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 1u);
    // The sink keeps the address as it stands in the SMTP command, angle brackets included. The
    // exact list also shows that nobody else received the file.
    EXPECT_EQ(mails[0].recipients, (std::vector<std::string>{"<berater@kanzlei.de>"}));
    EXPECT_NE(mails[0].data.find("datenaustausch.dat"), std::string::npos);
    EXPECT_NE(mails[0].data.find("Subject: Datenaustausch Kundennummer: KD-4711"), std::string::npos)
        << mails[0].data.substr(0, 400);
}

} // namespace
} // namespace zlvtest
