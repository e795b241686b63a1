/*
 * Puts a test company under scripted control and reads its figures back as plain values. SetUp
 * installs objects that answer messages and dialogs from queues and record what was asked, and
 * creates a work folder; TearDown takes the dialogs out and deletes the folders. Rows enter
 * through ImportRaw, which writes a binary exchange file into the work folder, hands it to the
 * engine and returns the record ids that Field and Number take. The two Journal functions run the
 * reports and copy the results, so one company's figures outlive it and can be compared after
 * FreshCompany has opened another.
 */
#include "exchange_fixture.h"

#include <cstring>
#include <fstream>

#include "platform/file_lookup.h"
#include "platform/profile_store.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/reports/evaluations.h"
#include "zelvaro/reports/ustva.h"

namespace zlvtest {

zlv::MessageAnswer ScriptedUi::messageBox(std::string_view text, std::string_view, zlv::MessageIcon icon,
                                          zlv::MessageButtons buttons, void*)
{
    // Recorded before the branch, so questions leave an icon too and icons can be longer than
    // messages.
    icons.push_back(icon);
    if (buttons == zlv::MessageButtons::YesNo) {
        questions.emplace_back(text);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes ? zlv::MessageAnswer::Yes : zlv::MessageAnswer::No;
    }
    messages.emplace_back(text);
    return zlv::MessageAnswer::Ok;
}

bool ScriptedTransferDialogs::ChooseDate(std::time_t& date)
{
    ++dateDialogs;
    if (dates.empty()) return false;
    date = dates.front();
    dates.pop_front();
    return true;
}

bool ScriptedTransferDialogs::CreateAccount(const std::string& nummer, const std::string& text, std::time_t date)
{
    accountDialogs.push_back(nummer);
    // Calling an empty std::function would throw, so a test that sets no handler gets the same
    // result as a cancelled dialog.
    return createAccount && createAccount(nummer, text, date);
}

bool ScriptedTransferDialogs::AskTaxTreatment(int& answer)
{
    ++taxDialogs;
    // Must be read before answer is overwritten; it is kept even when the dialog then counts as
    // cancelled.
    presetTaxAnswer = answer;
    if (taxAnswer < 0) return false;
    answer = taxAnswer;
    return true;
}

void ScriptedTransferDialogs::TransferDone(const zelvaro::exchange::TransferCounts& counts)
{
    ++done;
    TransferDialogs::TransferDone(counts);
}

void ExchangeTest::SetUp()
{
    ReportCompanyTest::SetUp();
    if (HasFatalFailure()) return;
    zlv::installUiServices(&scripted);
    zelvaro::exchange::InstallTransferDialogs(&dialogs);
    // This answer is reached by reference and outlives a test, so a choice made in one test would
    // otherwise be preset in the next.
    zelvaro::exchange::TaxQuestionAnswer() = 0;
    work = zlv::makeTempFolder("zlv-exchange-");
    ASSERT_FALSE(work.empty());
}

void ExchangeTest::TearDown()
{
    zelvaro::exchange::InstallTransferDialogs(nullptr);
    if (!work.empty()) zlv::removeTree(work);
    ReportCompanyTest::TearDown();
    if (!second.empty()) zlv::removeTree(second);
}

void ExchangeTest::FreshCompany()
{
    ASSERT_TRUE(theGlobal.CloseCompany());
    second = zlv::makeTempFolder("zlv-daten2-");
    ASSERT_FALSE(second.empty());
    // Path, remembered company and settings must all be replaced before OpenCompany, or the new
    // company would start with the first one's state.
    zlv::ProfileStore profile;
    profile.writeString("ZLV_MANDANT", "DATAPATH", zlv::engineName(second));
    profile.deleteValue("ZLV_MANDANT", "LASTCOMPANY");
    theGlobal.m_Einstellungen = CEinstellungen();
    ASSERT_TRUE(theGlobal.OpenCompany(nullptr, false, prompts));
}

Susa JournalSummenUndSalden(int year)
{
    std::time_t to = 0, from = 0;
    zlv::MakeLocalDate(31, 12, year, to);
    zlv::MakeLocalDate(1, 1, year, from);
    int32_t count = 0;
    int32_t* ids = nullptr;
    zelvaro::reports::BerechneSummenUndSalden(to, from, from, &count, &ids, 8);
    KORVAX_DB konten = theGlobal.GetKontenDB(&from);
    Susa susa;
    for (int32_t i = 0; i < count; ++i) {
        const char* marked = theKorvaxApi.GetData(konten, 7, ids[i], 1, 0);
        // Field 7 is the mark; accounts without "1" there get no entry, so two Susa maps also
        // differ when different accounts are marked.
        if (!marked || std::string(marked) != "1") continue;
        std::vector<std::string>& values = susa[std::atoi(theKorvaxApi.GetData(konten, 2, ids[i], 1, 0))];
        for (int f = 9; f <= 18; ++f) {
            const char* v = theKorvaxApi.GetData(konten, f, ids[i], 1, 0);
            // A null becomes an empty text, so each marked account adds ten values and positions
            // stay comparable.
            values.emplace_back(v ? v : "");
        }
    }
    if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);
    return susa;
}

std::vector<std::pair<std::string, std::string>> JournalKennzahlen(const std::string& from, const std::string& to)
{
    // Has to run first: the list built next is taken from the global g_EAListe.
    zelvaro::reports::BerechneUStVAKennzahlen(from, to, 0);
    const zelvaro::reports::KennzahlWerte list = zelvaro::reports::BuildKennzahlWerte(zelvaro::reports::g_EAListe);
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.keys[i], list.values[i]);
    return out;
}

namespace {

// Writes the lowest byte first whatever the host's byte order, so 258 becomes 02 01 00 00. The
// cast to unsigned keeps the shifts well defined for -1, which gives four FF bytes.
void Int32(std::string& out, int32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}
void Int16(std::string& out, int16_t v)
{
    for (int i = 0; i < 2; ++i) out += static_cast<char>((static_cast<uint16_t>(v) >> (8 * i)) & 0xFF);
}
void Text(std::string& out, const std::string& s)
{
    Int32(out, static_cast<int32_t>(s.size()));
    out += s;
}

} // namespace

std::vector<int32_t> ExchangeTest::ImportRaw(const std::vector<std::string>& columns,
                                             const std::vector<std::vector<std::string>>& rows)
{
    // The import exchange file in append mode (layout in the engine's
    // exchange_file.h): text columns, no categories.
    std::string bytes;
    Int32(bytes, static_cast<int32_t>(rows.size()));
    Int32(bytes, 0);
    Int32(bytes, -1);
    Int32(bytes, 0);
    Int16(bytes, 0);
    Text(bytes, "");
    Text(bytes, "");
    Text(bytes, "");
    Int16(bytes, static_cast<int16_t>(columns.size()));
    Int16(bytes, 0);
    Int16(bytes, 2);
    for (const std::string& c : columns) {
        Text(bytes, c);
        Int16(bytes, 12);
        Int16(bytes, -1);
    }
    for (const auto& row : rows) {
        // The cells carry no column or row marks, so one cell too few or too many would shift all
        // that follow.
        EXPECT_EQ(row.size(), columns.size());
        for (const std::string& cell : row) Text(bytes, cell);
    }
    const std::string path = work + "/rows.xch";
    {
        // The inner block closes the stream, so the bytes are on file before the engine opens it.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    int32_t count = 0;
    int32_t* ids = nullptr;
    const int32_t done = theKorvaxApi.KORVAX_Import(theGlobal.m_dbBuchungen, zlv::engineName(path).c_str(), nullptr, nullptr, nullptr, 0,
                                                    0x100000 | 0x124, &count, &ids, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(done, 1);
    // Copied before the engine's list is released on the next line.
    std::vector<int32_t> list(ids, ids + count);
    if (ids) theKorvaxApi.GetCategoryDeleteChildList(ids);
    EXPECT_EQ(list.size(), rows.size());
    return list;
}

std::string ExchangeTest::Field(int32_t id, int field) { return Value(theGlobal.m_dbBuchungen, field, id); }

double ExchangeTest::Number(int32_t id, int field) { return std::atof(Field(id, field).c_str()); }

std::string ExchangeTest::MessageAbout(const std::string& part) const
{
    for (const std::string& m : scripted.messages)
        if (m.find(part) != std::string::npos) return m;
    return {};
}

} // namespace zlvtest
