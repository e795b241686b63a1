/*
 * Account edits go straight into the live accounts table, so the session is framed by three calls:
 * Open saves the table and builds the user chart from the settings, Ok saves the table again and
 * writes the chart back, Cancel reloads the table. In between, the tree and delete methods answer
 * what a selection allows, mostly from the NEU_ANGELEGT flag that CreateAccount and
 * MarkUserCreated set. NewAccountLogic never writes an account. It fills the two choices and
 * checks the input, and its Result has the shape that CreateAccount and WriteAccount take.
 */
#include "zelvaro/bookings/accounts_logic.h"

#include <algorithm>
#include <cstdlib>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_data_common.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// The date the edit check of the account list reads its table by; set when
// the dialog opens and kept until the next opening.
std::optional<std::time_t> editDate;

// An empty date is passed on as a null pointer. The table is looked up anew on each call, so no
// handle is kept between calls.
KORVAX_DB KontenOf(const std::optional<std::time_t>& date)
{
    return theGlobal.GetKontenDB(date ? &*date : nullptr);
}

// A negative result means either no parent or a failed query; callers can't tell the two apart and
// treat both as the top of the tree.
int32_t ParentOf(KORVAX_DB table, int32_t id)
{
    int32_t parent = -1;
    CategoryInfo info = EmptyCategoryInfo();
    info.parent = &parent;
    if (theKorvaxApi.GetCategoryInfo(table, id, &info) != 1) return -1;
    return parent;
}

// The buffer is larger than the name, so the result is built from c_str() and ends at the first
// NUL instead of carrying the padding along. A failed query gives an empty name.
std::string NameOf(KORVAX_DB table, int32_t id)
{
    std::string buffer(1024, '\0');
    CategoryInfo info = EmptyCategoryInfo();
    info.name = buffer.data();
    info.nameSize = static_cast<int32_t>(buffer.size());
    if (theKorvaxApi.GetCategoryInfo(table, id, &info) != 1) return {};
    return buffer.c_str();
}

// A positive whole number written with digits only.
bool IsPositiveNumber(const std::string& text)
{
    // At most nine digits keep the value within a 32-bit long for atol. "000" passes the digit
    // test and is refused only by the comparison with 0; "007" is accepted.
    if (text.empty() || text.size() > 9) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return std::atol(text.c_str()) > 0;
}

} // namespace

AccountsLogic::AccountsLogic(BookingPrompts& prompts, const std::time_t* date) : prompts_(prompts)
{
    // The date is copied, so the caller's pointer need not outlive the constructor.
    if (date) date_ = *date;
}

KORVAX_DB AccountsLogic::Table() const { return KontenOf(date_); }

// The chart is rebuilt from the stored numbers, so names are those the accounts carry now, and the
// order becomes that of the names, not that of the setting.
void AccountsLogic::Open()
{
    editDate = date_;
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    userChart_.clear();
    const std::string text = theGlobal.m_Einstellungen[CEinstellungen::BENUTZERFILTER];
    size_t pos = 0;
    // pos may equal the text length: after the trailing comma of "1200,4400," the last piece is
    // empty, is skipped, and the loop ends at the break.
    while (pos <= text.size() && !text.empty()) {
        const size_t comma = text.find(',', pos);
        const std::string number = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        std::string name;
        if (!number.empty() && GetKontoName(number, name, Date())) {
            const int32_t id = FindKontoByNummer(number, Date());
            AddToUserChart(id);
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    // Saved last, as the state Cancel returns to. Without it, changes made in memory before the
    // dialog opened would be lost together with the cancelled ones.
    SaveTable(Table());
}

// Being static, it has no date_ of its own and reads the table of the dialog opened last. The
// order matters: ANZEIGEN is released before the user-created flag is looked at, and NAME and
// NUMMER are refused even where that flag is set.
bool AccountsLogic::MayEdit(int32_t id, int32_t field)
{
    if (field == konto::ANZEIGEN) return true;
    if (field == konto::NAME || field == konto::NUMMER) return false;
    return IsSet(KontenOf(editDate), konto::NEU_ANGELEGT, id);
}

bool AccountsLogic::IsCategory(int32_t id) const
{
    int32_t category = 0;
    CategoryInfo info = EmptyCategoryInfo();
    info.isCategory = &category;
    return theKorvaxApi.GetCategoryInfo(Table(), id, &info) == 1 && category == 1;
}

bool AccountsLogic::UserCreated(int32_t id) const { return id >= 0 && IsSet(Table(), konto::NEU_ANGELEGT, id); }

// For an account, or with nothing selected, all flags stay false. A category not created by the
// user still gets its checks enabled, but can be neither removed nor renamed.
CategoryState AccountsLogic::TreeSelected(int32_t id) const
{
    CategoryState s;
    const bool category = id >= 0 && IsCategory(id);
    s.canRemove = s.canRename = category && UserCreated(id);
    s.checksEnabled = category;
    if (category) {
        s.expert = IsSet(Table(), konto::ZEIGE_IM_EXPERTEN_MODUS, id);
        s.nonExpert = IsSet(Table(), konto::ZEIGE_IM_NICHT_EXPERTEN_MODUS, id);
    }
    return s;
}

bool AccountsLogic::InUse(int32_t id) const { return BookingsReference(id, {5, 6}); }

// An entry the user did not create is refused without a message. Without bit 4 in flags the answer
// is given at once and bookings are not looked at; with it, a single listed account in use refuses
// the whole request. An empty list permits.
int AccountsLogic::DeleteRequest(int flags, int32_t id)
{
    if (!UserCreated(id)) return 0;
    if ((flags & 4) == 0) return 1;
    zlv::IdList list;
    zlv::ListEntries(Table(), nullptr, list, 2, id, (flags & 2) != 0);
    for (int32_t record : list) {
        if (InUse(record)) {
            prompts_.Message(kAccountHasBookings);
            return 0;
        }
    }
    return 1;
}

// The question comes last, so the user is asked only when deleting is possible. Nothing is deleted
// here; the result is just the answer.
bool AccountsLogic::ConfirmDeleteAccount(int32_t id)
{
    if (!AccountEditable(id)) return false;
    if (InUse(id)) {
        prompts_.Message(kAccountHasBookings);
        return false;
    }
    return prompts_.AskDelete(kReallyDelete);
}

void AccountsLogic::MarkUserCreated(int32_t id)
{
    // Negative ids are ignored, so the id of a failed creation can be passed in unchecked.
    if (id >= 0) WriteValue(Table(), konto::NEU_ANGELEGT, id, "1");
}

// Climbs parent by parent, for example 57 to 12 to 3, and returns 3 when that has no parent. The
// guard ends the climb after 10000 steps should the parents form a ring. A negative id comes back
// unchanged.
int32_t AccountsLogic::TopLevelOf(int32_t id) const
{
    int32_t current = id;
    for (int guard = 0; guard < 10000 && current >= 0; ++guard) {
        const int32_t parent = ParentOf(Table(), current);
        if (parent < 0) return current;
        current = parent;
    }
    return current;
}

// -1 means no restriction, the same value NewAccountLogic::Open takes as its default. The folders
// are recognised by the name of the top-level entry, in any case, so renaming such a folder lifts
// the restriction for everything below it.
void AccountsLogic::RestrictionsFor(int32_t selected, int32_t& typeRestriction, int32_t& taxRestriction) const
{
    typeRestriction = taxRestriction = -1;
    if (selected < 0) return;
    const std::string top = NameOf(Table(), TopLevelOf(selected));
    if (zlv::equalsNoCase(top, "kreditoren") || zlv::equalsNoCase(top, "debitoren")) {
        typeRestriction = 2;
        taxRestriction = theGlobal.FindSteuersatz(0.0, Date());
    }
}

// -2 stands for no category, both with nothing selected and for an account without a parent.
// CreateAccount hands it to AddRecord unchanged.
int32_t AccountsLogic::TargetCategory(int32_t selected) const
{
    if (selected < 0) return -2;
    if (IsCategory(selected)) return selected;
    const int32_t parent = ParentOf(Table(), selected);
    return parent < 0 ? -2 : parent;
}

// When no record could be added, the negative id is returned before anything is written.
// NEU_ANGELEGT is what later lets UserCreated, MayEdit and DeleteRequest accept the account.
int32_t AccountsLogic::CreateAccount(int32_t category, const AccountValues& values)
{
    const int32_t id = theKorvaxApi.AddRecord(Table(), category, nullptr, 0, nullptr, -1, 0, nullptr);
    if (id < 0) return id;
    WriteAccount(id, values);
    WriteValue(Table(), konto::AUTOMATIKKONTO, id, "0");
    WriteValue(Table(), konto::NEU_ANGELEGT, id, "1");
    return id;
}

// Writes without any check; number and name should have passed NewAccountLogic::Check, which looks
// for duplicates.
void AccountsLogic::WriteAccount(int32_t id, const AccountValues& values)
{
    WriteValue(Table(), konto::NAME, id, values.name);
    WriteValue(Table(), konto::NUMMER, id, values.number);
    WriteValue(Table(), konto::KONTENTYP_ID, id, values.typeId);
    WriteValue(Table(), konto::STEUERSATZ_ID, id, values.taxRateId);
}

AccountValues AccountsLogic::ReadAccount(int32_t id) const
{
    // The values fill AccountValues by position: the tax rate comes before the type, although the
    // field numbers run the other way. Reordering the struct would swap them silently.
    return {RawValue(Table(), konto::NAME, id), RawValue(Table(), konto::NUMMER, id),
            RawValue(Table(), konto::STEUERSATZ_ID, id), RawValue(Table(), konto::KONTENTYP_ID, id)};
}

// The value overwrites whatever the entries below had individually; switching the flag back does
// not restore it.
void AccountsLogic::SetVisibility(int32_t category, bool expert, bool on)
{
    if (category < 0 || !IsCategory(category)) return;
    const int field = expert ? konto::ZEIGE_IM_EXPERTEN_MODUS : konto::ZEIGE_IM_NICHT_EXPERTEN_MODUS;
    const char* value = on ? "1" : "0";
    WriteValue(Table(), field, category, value);
    zlv::IdList list;
    zlv::ListEntries(Table(), nullptr, list, 3, category, true);
    for (int32_t id : list) WriteValue(Table(), field, id, value);
}

// Searches outwards from the number, which itself is not tried. For 1998 with accounts 2001 and
// 1990, the upper one lies in another block of 1000 and gets distance 1000000, so 1990 wins with
// 8. For 1200, accounts 1205 and 1195 tie and give -1.
int32_t AccountsLogic::FindTemplate(const std::string& number) const
{
    // Text without leading digits reads as 0; then only higher numbers are tried.
    const long n = std::atol(number.c_str());
    int32_t above = -1, below = -1;
    long aboveNumber = 0, belowNumber = 0;
    for (long j = 1; j <= 999 && (above < 0 || below < 0); ++j) {
        if (above < 0 && (above = FindKontoId(static_cast<int>(n + j), Date())) >= 0) aboveNumber = n + j;
        if (below < 0 && n - j > 0 && (below = FindKontoId(static_cast<int>(n - j), Date())) >= 0)
            belowNumber = n - j;
    }
    auto distance = [&](int32_t id, long found) -> long {
        return id >= 0 && found / 1000 == n / 1000 ? std::labs(n - found) : 1000000;
    };
    // A side without an account gets the same large distance as one in a foreign block, so two
    // unusable sides tie as well and end in -1.
    const long da = distance(above, aboveNumber), db = distance(below, belowNumber);
    if (da < db) return above;
    if (db < da) return below;
    return -1;
}

// Names identify entries: a second account of the same name is not added, even with another
// number, and the index of the existing entry is returned.
int AccountsLogic::AddToUserChart(int32_t accountId)
{
    if (accountId < 0) return -1;
    const std::string name = RawValue(Table(), konto::NAME, accountId);
    const std::string number = RawValue(Table(), konto::NUMMER, accountId);
    for (size_t i = 0; i < userChart_.size(); ++i)
        if (zlv::equalsNoCase(userChart_[i].name, name)) return static_cast<int>(i);
    // The binary search needs the chart sorted by compareText. This is the only place that
    // inserts, and erasing keeps the order.
    const auto at = std::upper_bound(userChart_.begin(), userChart_.end(), name,
                                     [](const std::string& n, const UserChartEntry& e) {
                                         return zlv::compareText(n, e.name) < 0;
                                     });
    const auto inserted = userChart_.insert(at, {name, number});
    return static_cast<int>(inserted - userChart_.begin());
}

// The entry before the removed one is selected next: removing index 2 gives 1, removing 0 gives 0.
// An invalid index removes nothing.
int AccountsLogic::RemoveFromUserChart(int index)
{
    if (index < 0 || index >= static_cast<int>(userChart_.size())) return userChart_.empty() ? -1 : 0;
    userChart_.erase(userChart_.begin() + index);
    if (userChart_.empty()) return -1;
    return index > 0 ? index - 1 : 0;
}

// Gives the comma-separated form Open splits again, such as "1200,4400"; an empty chart gives an
// empty text.
std::string AccountsLogic::UserChartText() const
{
    std::string text;
    for (const UserChartEntry& e : userChart_) {
        if (!text.empty()) text += ",";
        text += e.number;
    }
    return text;
}

// The settings are read again before one value is replaced, so that changes stored since Open are
// not written over with older ones. The chart is written even when saving the table failed; the
// result tells only about the table.
bool AccountsLogic::Ok()
{
    const bool saved = SaveTable(Table());
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    theGlobal.m_Einstellungen[CEinstellungen::BENUTZERFILTER] = UserChartText();
    theGlobal.m_Einstellungen.Write(theGlobal.m_dbEinstellungen);
    return saved;
}

// The user chart needs no undoing, since only Ok writes it to the settings.
void AccountsLogic::Cancel() { ReloadTable(Table()); }

// ---------------------------------------------------------------- account dialog

NewAccountLogic::NewAccountLogic(BookingPrompts& prompts, bool newAccount, const std::time_t* date)
    : prompts_(prompts), new_(newAccount)
{
    if (date) date_ = *date;
}

std::string NewAccountLogic::Caption() const { return new_ ? "Neues Konto erzeugen" : "Konto bearbeiten"; }

// The start values are kept in new mode too, because Check compares with them.
void NewAccountLogic::Open(const AccountValues& start, int32_t typeRestriction, int32_t taxRestriction)
{
    start_ = start;
    KORVAX_DB konten = KontenOf(date_);
    auto fill = [&](int field, int32_t restriction, std::vector<Choice>& out) {
        out.clear();
        int32_t count = 0;
        char** texts = nullptr;
        int32_t* ids = nullptr;
        if (theKorvaxApi.GetCrossData(konten, field, &count, &texts, &ids, nullptr, -2, nullptr, 0) == 1) {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t id = ids ? ids[i] : -1;
                // Restricted choices are dropped here, so a later selection can only land on
                // permitted ones.
                if (restriction != -1 && id != restriction) continue;
                out.push_back({id, texts && texts[i] ? texts[i] : ""});
            }
        }
        // The arrays belong to the engine and are released with its own function, after the texts
        // were copied into the choices and also when the call did not return 1.
        if ((texts || ids) && theKorvaxApi.KORVAX_DeleteGetCrossData)
            theKorvaxApi.KORVAX_DeleteGetCrossData(count, texts, ids);
        std::stable_sort(out.begin(), out.end(),
                         [](const Choice& a, const Choice& b) { return zlv::compareText(a.text, b.text) < 0; });
    };
    fill(konto::STEUERSATZ_ID, taxRestriction, taxRates_);
    fill(konto::KONTENTYP_ID, typeRestriction, types_);
    // The defaults are positions in the sorted list: the third tax rate when there are at least
    // three, otherwise the first, and -1 for an empty list.
    taxSelected = taxRates_.empty() ? -1 : taxRates_.size() >= 3 ? 2 : 0;
    typeSelected = types_.empty() ? -1 : 0;
    if (new_) return;
    // An id missing from the list, for instance because of a restriction, leaves the default
    // selected.
    auto select = [](const std::vector<Choice>& list, const std::string& id, int& selected) {
        for (size_t i = 0; i < list.size(); ++i)
            if (!id.empty() && list[i].id == std::atol(id.c_str())) selected = static_cast<int>(i);
    };
    select(taxRates_, start.taxRateId, taxSelected);
    select(types_, start.typeId, typeSelected);
}

// Stops at the first failed check with its message; Result() changes only when all have passed.
bool NewAccountLogic::Check(const std::string& numberText, const std::string& nameText, int taxIndex,
                            int typeIndex)
{
    KORVAX_DB konten = KontenOf(date_);
    const std::string number = TrimString(numberText, 0, ' ');
    if (!IsPositiveNumber(number)) {
        prompts_.Message("Ungültige Kontonummer!"_cp1252);
        return false;
    }
    // When editing, an unchanged number is not looked up, as the account itself would be found as
    // the duplicate. The name below is treated alike.
    if (!zlv::equalsNoCase(number, start_.number) &&
        theKorvaxApi.HasDataMember(konten, konto::NUMMER, number.c_str(), 0, 0, nullptr, -1) > 0) {
        prompts_.Message("Die Kontonummer wurde bereits vergeben!");
        return false;
    }
    const std::string name = TrimString(nameText, 0, ' ');
    if (name.empty()) {
        prompts_.Message("Ungültige Kontobezeichnung!"_cp1252);
        return false;
    }
    if (!zlv::equalsNoCase(name, start_.name) &&
        theKorvaxApi.HasDataMember(konten, konto::NAME, name.c_str(), 0, 0, nullptr, -1) > 0) {
        prompts_.Message("Die Kontobezeichnung wurde bereits vergeben!");
        return false;
    }
    // An index outside the list, such as -1 for no selection, is stored as "-1".
    auto idOf = [](const std::vector<Choice>& list, int index) {
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].id : -1;
    };
    result_.number = number;
    result_.name = name;
    result_.taxRateId = std::to_string(idOf(taxRates_, taxIndex));
    result_.typeId = std::to_string(idOf(types_, typeIndex));
    return true;
}

} // namespace zelvaro::bookings
