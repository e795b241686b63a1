// The batch (Buchungsstapel): booking mode, deleting and posting the batch,
// and the years the bookings cover.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "platform/ui_services.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace {

// Works on the bookings whose IM_STAPEL field is 1. DeleteStapel and BucheStapel each collect the
// ids of the batch, go through them one by one and report the outcome in message boxes; the first
// removes the records, the second sets the flag to 0, so the booking leaves the batch while its
// record stays. SetStapelModus keeps the mode in memory and in the profile store, and
// GetBuchungsjahre gathers the receipt dates of a chosen set of bookings into years with a first
// and last date.
void Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::None, zlv::MessageButtons::Ok, nullptr);
}

} // namespace

void SetStapelModus(bool batch)
{
    // The global and the stored value, kept per company name, are both written before the prompts
    // are told, so a handler that reads either finds the new mode.
    theGlobal.m_StapelModus = batch;
    zlv::ProfileStore().writeInt("BUCHEN_" + theGlobal.m_FirmenName, "STAPEL", batch ? 1 : 0);
    if (CompanyPrompts* prompts = InstalledCompanyPrompts()) prompts->BookingModeChanged();
}

int CGlobal::DeleteStapel()
{
    zlv::IdList list;
    // The ids are collected before the first delete, so the loop does not walk a table that it is
    // changing.
    zlv::ListBookings("\\eval{IM_STAPEL|=|1};", list);
    int deleted = 0;
    for (int32_t id : list)
        if (theKorvaxApi.DeleteRecord(m_dbBuchungen, id, 6, 1, nullptr, 1) == 1) ++deleted;
    // One message, by what was really deleted.
    Message(deleted > 0 ? "Der Buchungsstapel wurde gelöscht!"_cp1252 : "Es befanden sich keine Einträge im Buchungsstapel!"_cp1252);
    return deleted;
}

int CGlobal::BucheStapel()
{
    // One pass over the batch: its valid bookings are posted, its invalid
    // ones counted (posting never changes INVALID, so they are the ones a
    // second listing after posting would find).
    zlv::IdList list;
    zlv::ListBookings("\\eval{IM_STAPEL|=|1};", list);
    int posted = 0, invalid = 0;
    std::string failed;
    for (int32_t id : list) {
        const char* flag = theKorvaxApi.GetData(m_dbBuchungen, CBuchung::INVALID, id, 1, 0);
        const double state = zlv::ReadNumber(flag ? flag : "");
        // Any state other than 0 keeps the booking in the batch, but only 1 is counted: of three
        // bookings with 0, 1 and 2, one is posted, one counted as invalid and one passed over.
        if (state != 0) {
            if (state == 1) ++invalid;
            continue;
        }
        // Only a booking whose flag was really written counts as posted.
        if (theKorvaxApi.SetData(m_dbBuchungen, CBuchung::IM_STAPEL, "0", id, 0, nullptr, nullptr) == 1)
            ++posted;
        else
            failed += (failed.empty() ? "" : ", ") + std::to_string(id);
    }
    if (posted > 0) {
        // The article must match the noun: "in die Buchungsliste" for a Überschussrechnung, "in
        // das Journal" otherwise.
        const bool euer = m_Einstellungen.IsUeberschussrechnung();
        char text[256];
        std::snprintf(text, sizeof text, "Es wurden %d Einträge in %s %s übernommen."_cp1252, posted,
                      euer ? "die" : "das", euer ? "Buchungsliste" : "Journal");
        Message(text);
    } else {
        Message("Es befanden sich keine Einträge im Buchungsstapel!"_cp1252);
    }
    if (!failed.empty())
        Message("Die Buchungen mit den Nummern " + failed +
                " konnten nicht übernommen werden und befinden sich weiter im Buchungsstapel."_cp1252);
    if (invalid > 0) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "Es befinden sich noch %d ungültige Einträge im Buchungsstapel, diese müssen manuell "
                      "gebucht werden."_cp1252,
                      invalid);
        Message(text);
    }
    return posted;
}

int GetBuchungsjahre(int selection, std::vector<int>& years, std::time_t& first, std::time_t& last,
                     bool includeInvalid)
{
    years.clear();
    const char* filter = nullptr;
    // Selection 0 takes posted bookings, 1 the batch, any other value both. Only the last case
    // with includeInvalid set has no condition left, so its filter stays null.
    switch (selection) {
    case 0: filter = includeInvalid ? "\\eval{IM_STAPEL|=|0}" : "\\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0}"; break;
    case 1: filter = includeInvalid ? "\\eval{IM_STAPEL|=|1}" : "\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0}"; break;
    default: filter = includeInvalid ? nullptr : "\\eval{INVALID|=|0}"; break;
    }
    zlv::IdList list;
    zlv::ListBookings(filter, list);
    zlv::BookingDates dates;
    // Shared by all rounds of the loop; they are used only after a successful parse, so values
    // left from an earlier booking are not added again.
    int day = 0, month = 0, year = 0;
    for (int32_t id : list) {
        // Only the receipt date is needed of each booking.
        const char* text = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::BELEGDATUM, id, 0, 0);
        if (text && zlv::ParseDayMonthYear(text, day, month, year)) dates.Add(day, month, year);
    }
    return dates.Years(years, first, last);
}
