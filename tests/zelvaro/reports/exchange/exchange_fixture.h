#pragma once
// A company from the shipped SKR03 templates with raw rows imported into its
// bookings table as the engine's import delivers them (values as they come,
// flag 0x100), scripted answers for every message, question and dialog of
// the transfer.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../report_fixture.h"
#include "zelvaro/reports/exchange/booking_transfer.h"

namespace zlvtest {

// Messages are recorded; yes/no questions take the next scripted answer
// (No when none is left) and are recorded too.
class ScriptedUi : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void*) override;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;
    std::vector<zlv::MessageIcon> icons;
};

class ScriptedTransferDialogs : public zelvaro::exchange::TransferDialogs {
public:
    bool ChooseDate(std::time_t& date) override;
    bool CreateAccount(const std::string& nummer, const std::string& text, std::time_t date) override;
    bool AskTaxTreatment(int& answer) override;
    void TransferDone(const zelvaro::exchange::TransferCounts& counts) override;

    std::deque<std::time_t> dates;       // empty: "Abbrechen"
    int dateDialogs = 0;
    // Creates the account; false: "Abbrechen".
    std::function<bool(const std::string&, const std::string&, std::time_t)> createAccount;
    std::vector<std::string> accountDialogs;
    int taxAnswer = -1;                  // -1: "Abbrechen"
    int taxDialogs = 0;
    int presetTaxAnswer = -1;
    int done = 0;
};

// Account number -> the ten sums and balances (accounts fields 9 to 18 in
// stored form) of every account that the journal's Summen und Salden of the
// whole year marks.
using Susa = std::map<int, std::vector<std::string>>;
Susa JournalSummenUndSalden(int year);

// The UStVA value list (Kennzahl, value) of the journal's bookings from..to.
std::vector<std::pair<std::string, std::string>> JournalKennzahlen(const std::string& from, const std::string& to);

class ExchangeTest : public ReportCompanyTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Imports the rows with the columns (field names of the bookings table)
    // through the engine's import of a ready exchange file, the values as
    // they come; the ids of the new records in row order.
    std::vector<int32_t> ImportRaw(const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& rows);
    static std::string Field(int32_t id, int field);
    static double Number(int32_t id, int field);
    // The message that names the row, empty when none.
    std::string MessageAbout(const std::string& part) const;
    // Closes the company and opens a fresh one in a data folder of its own.
    void FreshCompany();

    ScriptedUi scripted;
    ScriptedTransferDialogs dialogs;
    std::string work;
    std::string second;   // the fresh company's data folder
};

} // namespace zlvtest
