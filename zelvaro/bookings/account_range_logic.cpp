/*
 * Handles the choice of a from and a to account, each picked from its own filtered list sorted by
 * name. Open loads the stored settings, Refresh fills a list, and Choose, SelectByName and
 * TypeNumber link the selected row with the number text. Ok takes over both sides and writes them
 * to the profile. The two names are static, so all objects share them and they outlast each one.
 */
#include "zelvaro/bookings/account_range_logic.h"

#include <algorithm>
#include <numeric>

#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

constexpr int kName = 1, kNummer = 2;
// Both arrays are indexed by From and To, so their order must match those constants. The filter
// commands come in pairs, with the From variant one above the To variant.
const char* const kPrefix[2] = {"HABEN", "SOLL"};
const int kDefaultType[2] = {filtercmd::Finanzkonten + 1, filtercmd::Finanzkonten};

} // namespace

std::string& AccountRangeLogic::NameFrom()
{
    static std::string name;
    return name;
}

std::string& AccountRangeLogic::NameTo()
{
    static std::string name;
    return name;
}

void AccountRangeLogic::Open()
{
    NameFrom() = profile_.readString(kSection, "NAME_VON", "");
    NameTo() = profile_.readString(kSection, "NAME_BIS", "");
    allAccounts = profile_.readInt(kSection, "ALLE_KONTEN", 0) != 0;
    for (int which : {From, To}) {
        List& list = lists[which];
        list.filter.Load(profile_, kSection, kPrefix[which], kDefaultType[which]);
        // A stored Kontenbaum filter has to go through Choose again, which is given the prompts.
        // If that returns false, the list falls back to Kein with root -2. Both filters are
        // settled before either list is filled.
        if (list.filter.type == filtercmd::Kontenbaum + (which == From ? 1 : 0) &&
            !list.filter.Choose(list.filter.type, prompts_)) {
            list.filter.type = filtercmd::Kein + (which == From ? 1 : 0);
            list.filter.root = -2;
        }
    }
    for (int which : {From, To}) {
        Refresh(which);
        SelectByName(which, which == From ? NameFrom() : NameTo());
    }
}

void AccountRangeLogic::Refresh(int which)
{
    List& list = lists[which];
    KORVAX_DB konten = theGlobal.GetKontenDB(nullptr);
    std::string filter = list.filter.text;
    // The ANZEIGEN condition applies with every filter; " and " is added only behind an existing
    // text, since a leading one would have nothing to join.
    if (!filter.empty()) filter += " and ";
    filter += "\\eval{ANZEIGEN|=|1}";
    std::vector<std::pair<std::string, int32_t>> entries;
    for (int32_t id : RecordsBelow(konten, list.filter.root, filter.c_str()))
        entries.emplace_back(RawValue(konten, kName, id), id);
    // The stable sort keeps accounts with equal names in the order in which RecordsBelow gave
    // them.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return zlv::compareText(a.first, b.first) < 0; });
    // Row 0 is a blank entry with id -1, meaning no account. ids and names must stay parallel, as
    // one index serves both.
    list.ids.assign(1, -1);
    list.names.assign(1, std::string{});
    for (const auto& [name, id] : entries) {
        list.ids.push_back(id);
        list.names.push_back(name);
    }
    // The old row index means nothing in the new list. A number still held selects its account
    // again if the new filter lets it through.
    list.selected = -1;
    if (!list.number.empty()) TypeNumber(which, list.number);
}

void AccountRangeLogic::SelectByName(int which, const std::string& name)
{
    List& list = lists[which];
    list.selected = -1;
    for (size_t i = 0; i < list.names.size(); ++i) {
        const std::string& entry = list.names[i];
        // The first entry beginning with the name wins, regardless of case, so "Bank" may pick
        // "Bank A". An empty name matches the blank row 0 at once.
        if (entry.size() >= name.size() && zlv::equalsNoCase(std::string_view(entry).substr(0, name.size()), name)) {
            list.selected = static_cast<int>(i);
            break;
        }
    }
    // Without a match nothing is selected and the number text stays as it was.
    if (list.selected >= 0) Choose(which, list.selected);
}

void AccountRangeLogic::Choose(int which, int index)
{
    List& list = lists[which];
    if (index < 0 || index >= static_cast<int>(list.ids.size())) return;
    list.selected = index;
    const int32_t id = list.ids[static_cast<size_t>(index)];
    // The blank row clears the number; another row replaces it with the account's own.
    list.number = id < 0 ? std::string{} : RawValue(theGlobal.GetKontenDB(nullptr), kNummer, id);
}

void AccountRangeLogic::TypeNumber(int which, const std::string& text)
{
    List& list = lists[which];
    // The text is kept even when no account has this number; the selection moves only if the
    // account is found and is in the filtered list.
    list.number = text;
    int32_t found = -1;
    if (text.empty() || theKorvaxApi.HasDataMember(theGlobal.GetKontenDB(nullptr), kNummer, text.c_str(), 0, 0,
                                                   &found, -1) <= 0)
        return;
    const auto at = std::find(list.ids.begin(), list.ids.end(), found);
    if (at != list.ids.end()) list.selected = static_cast<int>(at - list.ids.begin());
}

void AccountRangeLogic::SetAllAccounts(bool all)
{
    allAccounts = all;
    for (int which : {From, To}) {
        Refresh(which);
        // Selects by the names from the last Open or Ok, not by the row chosen since.
        SelectByName(which, which == From ? NameFrom() : NameTo());
    }
}

bool AccountRangeLogic::ChooseFilter(int command)
{
    if (command < filtercmd::Hits || command > filtercmd::Reduziert + 1) return false;
    // Odd commands belong to From and even ones to To, so 1 added to a To command addresses the
    // From list.
    const int which = command % 2 == 1 ? From : To;
    if (!lists[which].filter.Choose(command, prompts_)) return false;
    Refresh(which);
    return true;
}

void AccountRangeLogic::Ok()
{
    // Cleared first, so a side without a selected row is stored with an empty name.
    NameFrom().clear();
    NameTo().clear();
    for (int which : {From, To}) {
        List& list = lists[which];
        std::string& name = which == From ? NameFrom() : NameTo();
        std::string& number = which == From ? fromNumber : toNumber;
        if (list.selected >= 0 && list.selected < static_cast<int>(list.ids.size())) {
            const int32_t id = list.ids[static_cast<size_t>(list.selected)];
            number = id < 0 ? std::string{} : RawValue(theGlobal.GetKontenDB(nullptr), kNummer, id);
            name = list.names[static_cast<size_t>(list.selected)];
        }
        // What the user typed last wins.
        number = list.number;
    }
    profile_.writeString(kSection, "NAME_VON", NameFrom());
    profile_.writeString(kSection, "NAME_BIS", NameTo());
    profile_.writeInt(kSection, "ALLE_KONTEN", allAccounts ? 1 : 0);
    for (int which : {From, To}) lists[which].filter.Store(profile_, kSection, kPrefix[which]);
}

} // namespace zelvaro::bookings
