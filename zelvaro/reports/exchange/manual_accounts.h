#pragma once
// The accounts the user created in this program that an export used: the
// receiving program may not know them, so the exports list them afterwards.
// Shared by the booking export and the DATEV export.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::exchange {

struct ManualAccount {
    int32_t id = -1;
    std::time_t date = 0;   // receipt date of the first booking that used it; picks the accounts table
};

class ManualAccountList {
public:
    // Notes the account (an id of the accounts table of the date) when its
    // NEU_ANGELEGT is set and it is not listed yet.
    void Note(int32_t id, std::time_t date);
    const std::vector<ManualAccount>& Accounts() const { return accounts_; }
    bool Empty() const { return accounts_.empty(); }
    // The message: the header and "Konto: ...\nNummer: ...\nTyp: ...\n
    // Steuersatz: ..." per account with the display values; empty when none.
    std::string Text() const;

private:
    std::vector<ManualAccount> accounts_;
};

} // namespace zelvaro::exchange
