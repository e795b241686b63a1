#pragma once
// The rules of "Bitte wählen Sie ein Konto aus..." without widgets: the
// first and last account of the account book, each chosen from a filtered
// list of account names or typed as a number, or all accounts; the choices
// and both filters are remembered per user (profile section "KONTENBUCH").

#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/bookings/master_data_common.h"

namespace zlv { class ProfileStore; }

namespace zelvaro::bookings {

class BookingPrompts;

class AccountRangeLogic {
public:
    static constexpr const char* kSection = "KONTENBUCH";
    enum { From = 0, To = 1 };

    struct List {
        AccountFilter filter;
        std::vector<int32_t> ids;       // -1 for the empty first entry
        std::vector<std::string> names; // sorted by name after the empty entry
        int selected = -1;
        std::string number;             // the list's number edit
    };

    AccountRangeLogic(BookingPrompts& prompts, zlv::ProfileStore& profile) : prompts_(prompts), profile_(profile) {}

    // Reads the profile, fills both lists and selects the remembered names.
    void Open();
    List lists[2];
    bool allAccounts = false;

    // The list's accounts anew (the filter, shown accounts only); then the
    // account of the number edit is selected when there is one.
    void Refresh(int which);
    // Selects the first entry whose name begins with the text (any case);
    // an empty text selects the empty entry; the number edit follows.
    void SelectByName(int which, const std::string& name);
    // The user chose an entry: its account's number goes into the edit.
    void Choose(int which, int index);
    // The user typed a number: an account with it is selected.
    void TypeNumber(int which, const std::string& text);
    // "Alle Konten ausgeben" clicked.
    void SetAllAccounts(bool all);
    // A filter item: odd ids act on the from-list, even ids on the to-list
    // (5000-5081); false when refused.
    bool ChooseFilter(int command);
    // "OK": results and profile.
    void Ok();

    std::string fromNumber, toNumber;
    // The names of the chosen accounts, kept for the program run.
    static std::string& NameFrom();
    static std::string& NameTo();

private:
    BookingPrompts& prompts_;
    zlv::ProfileStore& profile_;
};

} // namespace zelvaro::bookings
