#pragma once
// The rules of "Konten verwalten" and its two small dialogs ("Neues Konto
// erstellen", "Neue Kategorie erzeugen") without widgets: which buttons a
// selection allows, the checks of a new or edited account, the template of
// an account proposed on opening, deleting, the visibility flags of a
// category and the user-defined chart of accounts. The accounts table is
// the one of the dialog's date; it is saved when the dialog opens, saved
// again on "OK" and reloaded from its file on "Abbrechen".

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "korvax/korvax.h"

namespace zelvaro::bookings {

class BookingPrompts;

namespace konto {
inline constexpr int NAME = 1, NUMMER = 2, KONTENTYP_ID = 4, STEUERSATZ_ID = 5, ANZEIGEN = 6, AUTOMATIKKONTO = 20,
                     NEU_ANGELEGT = 21, ZEIGE_IM_EXPERTEN_MODUS = 23, ZEIGE_IM_NICHT_EXPERTEN_MODUS = 24;
}

// The four texts of an account the account dialog edits.
struct AccountValues {
    std::string name, number, taxRateId, typeId;
};

// One entry of the user-defined chart: the account's name and number.
struct UserChartEntry {
    std::string name, number;
};

// What a tree selection allows.
struct CategoryState {
    bool canRemove = false, canRename = false, checksEnabled = false;
    bool expert = false, nonExpert = false;
};

class AccountsLogic {
public:
    // date: null for the company's current date; its year chooses the table.
    AccountsLogic(BookingPrompts& prompts, const std::time_t* date = nullptr);

    KORVAX_DB Table() const;
    const std::time_t* Date() const { return date_ ? &*date_ : nullptr; }

    // Opening: the module-wide date of the edit check, the user-defined
    // chart from the settings (numbers of missing accounts dropped), the
    // restore point.
    void Open();
    // The account list's edit check: accounts the user created, and
    // ANZEIGEN of every account. An account's number and name are changed
    // only through the account dialog, whose checks they need.
    static bool MayEdit(int32_t id, int32_t field);

    bool IsCategory(int32_t id) const;
    bool UserCreated(int32_t id) const;
    CategoryState TreeSelected(int32_t id) const;
    // "Konto löschen" / "Konto bearbeiten".
    bool AccountEditable(int32_t id) const { return id >= 0 && UserCreated(id); }
    // Some booking uses the account (either side).
    bool InUse(int32_t id) const;
    // The tree's delete request: non-zero permits.
    int DeleteRequest(int flags, int32_t id);
    // "Konto löschen": the in-use refusal, then the question.
    bool ConfirmDeleteAccount(int32_t id);

    // Marks a category or account as created by the user.
    void MarkUserCreated(int32_t id);
    // The top-level entry above an entry (itself when top-level).
    int32_t TopLevelOf(int32_t id) const;
    // Debtor and creditor folders allow only type "Neutral" (2) and the 0 % rate.
    void RestrictionsFor(int32_t selected, int32_t& typeRestriction, int32_t& taxRestriction) const;
    // The category a new account goes to: the selection when it is a
    // category, else the selected account's category.
    int32_t TargetCategory(int32_t selected) const;
    // A new account below the category; its id or -1.
    int32_t CreateAccount(int32_t category, const AccountValues& values);
    void WriteAccount(int32_t id, const AccountValues& values);
    AccountValues ReadAccount(int32_t id) const;
    // 1034/1035: the flag on the category and everything below it.
    void SetVisibility(int32_t category, bool expert, bool on);

    // Create-on-open: the nearest account in the same block of 1000 on one
    // side only (equal distances give none); -1 when there is none.
    int32_t FindTemplate(const std::string& number) const;

    // The user-defined chart, sorted by name as the combo keeps it.
    const std::vector<UserChartEntry>& UserChart() const { return userChart_; }
    // "Konto einfügen in --->": the index of the entry (new or already there
    // by name, any case); -1 for no account.
    int AddToUserChart(int32_t accountId);
    // "<--- Konto entfernen aus": the index to select afterwards (-1 when empty).
    int RemoveFromUserChart(int index);
    // The setting BENUTZERFILTER as "OK" writes it.
    std::string UserChartText() const;

    bool Ok();
    void Cancel();

private:
    BookingPrompts& prompts_;
    std::optional<std::time_t> date_;
    std::vector<UserChartEntry> userChart_;
};

// "Neues Konto erstellen" (mode new) / "Konto bearbeiten" (mode edit).
class NewAccountLogic {
public:
    struct Choice {
        int32_t id;
        std::string text;
    };

    NewAccountLogic(BookingPrompts& prompts, bool newAccount, const std::time_t* date = nullptr);

    std::string Caption() const;
    // Fills both choices (sorted by text, restricted when asked) and selects
    // the defaults, then, when editing, the account's values.
    void Open(const AccountValues& start, int32_t typeRestriction = -1, int32_t taxRestriction = -1);
    // The checks of "OK" in order; true with the stored values in Result().
    bool Check(const std::string& number, const std::string& name, int taxIndex, int typeIndex);

    const std::vector<Choice>& TaxRates() const { return taxRates_; }
    const std::vector<Choice>& Types() const { return types_; }
    int taxSelected = -1, typeSelected = -1;
    const AccountValues& Result() const { return result_; }

private:
    BookingPrompts& prompts_;
    bool new_;
    std::optional<std::time_t> date_;
    AccountValues start_;
    std::vector<Choice> taxRates_, types_;
    AccountValues result_;
};

} // namespace zelvaro::bookings
