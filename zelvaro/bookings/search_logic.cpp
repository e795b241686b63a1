/*
 * Turns a search word into a filter over the bookings and steps through the hits, and maps an
 * entry of an account index to an account. Open fills the field list, Search builds the filter
 * with FilterText, hands the hits to the booking form and selects the first, Next goes on from
 * there, and Close keeps the ticks and restores the form's list. found_ and next_ hold the
 * position between calls, while the remembered ticks are static and shared by all SearchLogic
 * objects. KontierungsAbcPick uses none of this state.
 */
#include "zelvaro/bookings/search_logic.h"

#include <algorithm>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/bookings/booking_form_logic.h"
#include "zelvaro/bookings/master_data_common.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::bookings {

namespace {

// Blanks and tabs at the ends trimmed, a comma for the point, grouping
// dots allowed.
bool IsSearchNumber(const std::string& word)
{
    // All dots go, wherever they stand: "1.234,50" is tested as "1234,50". A word of dots and
    // blanks alone is no number.
    std::string text;
    for (char c : word)
        if (c != '.') text += c;
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    return IsNumberText(mystring(text.c_str()));
}

// A value term cannot hold "|" or "}" (they end its parts). Such a word is
// compared in the query language's own form, whose quoted literal carries it
// whole (^field*=^"word": contained, case ignored), beside a value term for
// the longest piece of the word without those characters, which any match
// contains as well and which makes the field known to the query.
std::string QueryTerm(int fieldIndex, const char* fieldName, const std::string& word)
{
    // The "|" added to the word closes its last run. "ab|cde}f" has the runs "ab", "cde" and "f",
    // so the piece is "cde"; of equally long runs the first is kept.
    std::string piece, run;
    for (char c : word + '|') {
        if (c == '|' || c == '}') {
            if (run.size() > piece.size()) piece = run;
            run.clear();
        } else {
            run += c;
        }
    }
    const char* pieceTerm =
        theKorvaxApi.GetInternalParseString(theGlobal.m_dbBuchungen, fieldIndex, piece.c_str(), 6);
    if (!pieceTerm || !*pieceTerm) return {};
    std::string term = std::string("(") + pieceTerm + " and ^";
    // The name is written in lower case, with an underscore for each character other than a-z, 0-9
    // and "_": "Beleg-Nr." becomes "beleg_nr_".
    for (char c : zlv::lower1252(fieldName ? fieldName : ""))
        term += c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
    term += "*=^\"";
    for (char c : word) {
        // Quotes and backslashes are escaped, or a quote in the word would end the literal early.
        if (c == '"' || c == '\\') term += '\\';
        term += c;
    }
    term += "\")";
    return term;
}

} // namespace

std::vector<std::string>& SearchLogic::Remembered()
{
    static std::vector<std::string> captions;
    return captions;
}

// Set by Close, not by Open. It tells "closed with nothing ticked" from "never closed", which an
// empty caption list alone cannot.
bool& SearchLogic::OpenedBefore()
{
    static bool closed = false;
    return closed;
}

void SearchLogic::Open(const std::vector<int>& columnFields)
{
    fields.clear();
    for (int index : columnFields) {
        FieldDesc desc{};
        if (theKorvaxApi.GetFieldInfo(theGlobal.m_dbBuchungen, index, &desc, nullptr) != 1) continue;
        SearchField f;
        f.caption = desc.caption ? desc.caption : (desc.name ? desc.name : "");
        f.fieldIndex = index;
        f.ticked = !OpenedBefore() ||
                   std::find(Remembered().begin(), Remembered().end(), f.caption) != Remembered().end();
        fields.push_back(std::move(f));
    }
    // Stable, so fields with equal captions keep the order of the columns.
    std::stable_sort(fields.begin(), fields.end(), [](const SearchField& a, const SearchField& b) {
        return zlv::compareText(a.caption, b.caption) < 0;
    });
    found_.clear();
    next_ = -1;
}

bool SearchLogic::CanSearch(const std::string& word) const
{
    return !word.empty() && std::any_of(fields.begin(), fields.end(), [](const SearchField& f) { return f.ticked; });
}

std::string SearchLogic::FilterText(const std::string& word) const
{
    std::string filter;
    const bool number = IsSearchNumber(word);
    for (const SearchField& f : fields) {
        if (!f.ticked) continue;
        FieldDesc desc{};
        if (theKorvaxApi.GetFieldInfo(theGlobal.m_dbBuchungen, f.fieldIndex, &desc, nullptr) != 1) continue;
        // Text that is no number is not offered to these fields; the remaining field types take
        // any word.
        if ((desc.type == KORVAX_FIELD_NUMBER || desc.type == KORVAX_FIELD_YESNO) && !number) continue;
        std::string term;
        if (desc.type == KORVAX_FIELD_TEXT && word.find_first_of("|}") != std::string::npos) {
            term = QueryTerm(f.fieldIndex, desc.name, word);
            if (term.empty()) continue;
        } else {
            const char* made =
                theKorvaxApi.GetInternalParseString(theGlobal.m_dbBuchungen, f.fieldIndex, word.c_str(), 6);
            if (!made || !*made) continue;
            term = made;
        }
        if (!filter.empty()) filter += " or ";
        filter += term;
    }
    return filter;
}

bool SearchLogic::Search(const std::string& word)
{
    found_.clear();
    next_ = -1;
    const std::string filter = FilterText(word);
    bool listed = false;
    if (!filter.empty()) {
        zlv::IdList list;
        if (zlv::ListEntries(theGlobal.m_dbBuchungen, filter.c_str(), list, 2, -2, true)) {
            found_.assign(list.begin(), list.end());
            listed = true;
        }
    }
    // A filter the engine refused leaves the list as it is.
    if (listed || filter.empty()) form_.RefreshBuchungsliste(&found_, false);
    // Also reached when the filter was empty or refused, so these cases give the same message as a
    // search without hits.
    if (found_.empty()) {
        prompts_.Message("Es wurde kein Eintrag gefunden!");
        return false;
    }
    Select(found_.front());
    // Index 0 was just selected. With a single hit, 1 is already past the end and CanStepNext is
    // false.
    next_ = 1;
    return true;
}

void SearchLogic::Select(int32_t id)
{
    // An id the form does not list is ignored, so the list must be refreshed before the first
    // selection. Next still counts such an id as a step.
    if (std::find(form_.listIds.begin(), form_.listIds.end(), id) == form_.listIds.end()) return;
    form_.OnListSelect(id);
    // The list shows its rows anew with the selection.
    ++form_.listVersion;
}

void SearchLogic::Next()
{
    if (!CanStepNext()) return;
    Select(found_[static_cast<size_t>(next_)]);
    ++next_;
}

void SearchLogic::Close()
{
    // Rebuilt from scratch, so a field unticked this time is forgotten.
    Remembered().clear();
    for (const SearchField& f : fields)
        if (f.ticked) Remembered().push_back(f.caption);
    OpenedBefore() = true;
    form_.RefreshBuchungsliste(nullptr, false);
}

int32_t KontierungsAbcPick(int32_t entryId, BookingPrompts& prompts)
{
    if (entryId < 0) return -1;
    theGlobal.m_Einstellungen.Read(theGlobal.m_dbEinstellungen);
    const CEinstellungen& s = theGlobal.m_Einstellungen;
    std::string number;
    // The number is read only when this setting is 0; otherwise it stays empty and the pick ends
    // in the first message. KONTENRAHMEN then decides between field 2 and field 3.
    if (zlv::ReadInteger(s[CEinstellungen::KONTENRAHMEN_FIRMA]) == 0) {
        const int field = zlv::ReadInteger(s[CEinstellungen::KONTENRAHMEN]) == 0 ? 2 : 3;
        number = RawValue(theGlobal.m_dbKontenABC, field, entryId);
    }
    const size_t first = number.find_first_not_of(' ');
    number = first == std::string::npos ? std::string{} : number.substr(first, number.find_last_not_of(' ') - first + 1);
    // The empty test is needed because all_of accepts an empty text. "84-00" fails on its hyphen
    // and "0000" on its value.
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        zlv::ReadInteger(number) <= 0) {
        prompts.Message("Bitte wählen Sie einen Unterpunkt aus."_cp1252);
        return -1;
    }
    const int32_t account = FindKontoByNummer(number);
    if (account < 0) {
        prompts.Message("Das Konto '" + number + "' kommt im aktuellen Kontenrahmen nicht vor.");
        return -1;
    }
    return account;
}

} // namespace zelvaro::bookings
