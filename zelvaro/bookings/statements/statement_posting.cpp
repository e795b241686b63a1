/*
 * Turns converted statement lines into bookings, numbers their receipts, learns new booking texts
 * and words the result messages. PostStatementLines first takes a snapshot of the bookings already
 * present, counted by text, cents and day, then runs each line through the date check, duplicate
 * check, counter account check, import, receipt number and booking text, in that order. The
 * counters in its result record where a line ended. The tables are reached through theGlobal and
 * theKorvaxApi, so the company's data must be open before a call. The caller's ReceiptNumbering is
 * advanced in place from one booking to the next.
 */
#include "zelvaro/bookings/statements/statement_posting.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::statements {

namespace {

// Field numbers of the booking text table, passed to Raw and Set as they stand, so they must match
// the table's own numbering.
enum BookingTextField { T_BEZEICHNUNG = 1, T_SOLLKONTO_ID = 2, T_HABENKONTO_ID = 3, T_SICHERE_HABEN = 6,
                        T_SICHERE_SOLL = 7, T_JAHR = 8 };
constexpr int kSeriesCounter = 3;   // ZAEHLERSTAND of "Belegnummern.dbd"

std::string Raw(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 1, 0);
    return value ? value : "";
}

void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

// Whole cents make amounts comparable as integers. The rounding matters: 1.15 * 100.0 is slightly
// below 115 in binary, and plain truncation would give 114.
long long Cents(const std::string& amount) { return std::llround(zlv::ReadNumber(amount) * 100.0); }

// What makes two statement bookings the same: text, amount, day.
using BookingKey = std::tuple<std::string, long long, std::string>;

struct BookingKeyHash {
    // Mixes the same three parts that the tuple's equality compares. Equal keys must hash alike,
    // so a part dropped from BookingKey has to go here too; a collision only costs time.
    size_t operator()(const BookingKey& key) const
    {
        const size_t text = std::hash<std::string>()(std::get<0>(key));
        const size_t day = std::hash<std::string>()(std::get<2>(key));
        return text ^ (std::hash<long long>()(std::get<1>(key)) + 0x9e3779b97f4a7c15ULL + (text << 6) + (text >> 2)) ^
               (day * 0x100000001b3ULL);
    }
};

// Bookings by key, counted: only looked up, never walked in order.
using BookingCounts = std::unordered_map<BookingKey, int, BookingKeyHash>;

// Counts every listed booking whose receipt date can be read, whether or not it came from a
// statement.
BookingCounts ExistingStatementBookings()
{
    BookingCounts counts;
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    zlv::IdList list;
    zlv::ListEntries(bookings, nullptr, list);
    for (int32_t id : list) {
        const char* date = theKorvaxApi.GetData(bookings, CBuchung::BELEGDATUM, id, 0, 0);
        std::time_t day = 0;
        // A booking without a readable date cannot equal a line, whose key always holds a parsed
        // or given date. Formatting the day anew gives both sides the same spelling.
        if (!date || !zlv::ParseDateDMY(date, day)) continue;
        ++counts[{Raw(bookings, CBuchung::ORIGINALER_BUCHUNGSTEXT, id), Cents(Raw(bookings, CBuchung::BRUTTO_BETRAG, id)),
                  zlv::FormatDateDMY(day)}];
    }
    return counts;
}

bool IsDigits(const std::string& text)
{
    // Nine digits at most keep the value, and the value plus one, inside a 32-bit long.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Writes the number whole and in its parts, then moves the counter on. Prefix "RE" with counter
// "41" stores "RE 41", the text "RE " and the number "41", and leaves "42" as the next counter.
void SetReceiptNumber(int32_t id, ReceiptNumbering& receipts)
{
    std::string prefix = Trimmed(receipts.prefix);
    if (!prefix.empty()) prefix += ' ';
    const std::string typed = Trimmed(receipts.counter);
    long counter = IsDigits(typed) ? zlv::ReadInteger(typed) : 0;
    // An empty, non-numeric or zero counter starts the numbering at 1.
    if (counter <= 0) counter = 1;
    char number[32];
    std::snprintf(number, sizeof number, "%ld", counter);
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;
    Set(bookings, CBuchung::BELEGNUMMER, prefix + number, id);
    Set(bookings, CBuchung::BELEGNUMMER_TEXT, prefix, id);
    Set(bookings, CBuchung::BELEGNUMMERNZAEHLER, number, id);
    Set(bookings, CBuchung::BELEGNUMMERN_ID, std::to_string(receipts.seriesId), id);
    const std::string next = std::to_string(counter + 1);
    if (receipts.seriesId >= 0) {
        Set(theGlobal.m_dbBelegnummern, kSeriesCounter, next, receipts.seriesId);
    } else {
        // Without a series the company's own counter advances, both in the settings held in memory
        // and in the stored record, so that the two agree.
        theGlobal.m_Einstellungen[CEinstellungen::BELEGNUMMERNZAEHLER] = next;
        const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
        if (settings >= 0) Set(theGlobal.m_dbEinstellungen, CEinstellungen::BELEGNUMMERNZAEHLER, next, settings);
    }
    // The next booking of the same run reads its number from here.
    receipts.counter = next;
}

} // namespace

std::vector<BookingTextTemplate> ReadBookingTextTemplates()
{
    std::vector<BookingTextTemplate> templates;
    KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
    zlv::IdList list;
    zlv::ListEntries(texts, nullptr, list);
    for (int32_t id : list)
        templates.push_back({Raw(texts, T_BEZEICHNUNG, id), Raw(texts, T_SICHERE_HABEN, id), Raw(texts, T_SICHERE_SOLL, id)});
    return templates;
}

StatementPostingResult PostStatementLines(const std::vector<CBuchDaten1>& lines, int bank,
                                          const std::string& financeNumber, bool storeBookingTexts,
                                          ReceiptNumbering* receipts)
{
    StatementPostingResult result;
    // Taken once before the loop, so bookings made by this call never count as earlier ones.
    const BookingCounts existing = ExistingStatementBookings();
    BookingCounts seen;
    // Posting writes bookings, receipt ranges, usage counts and settings:
    // accounts and tax rates are looked up once for the whole statement.
    ImportLookups lookups;

    // Booking-text names in upper case, for the case-blind equality.
    std::set<std::string> textNames;
    KORVAX_DB texts = theGlobal.m_dbBuchungstexte;
    if (storeBookingTexts) {
        zlv::IdList list;
        zlv::ListEntries(texts, nullptr, list);
        for (int32_t id : list) textNames.insert(zlv::upper1252(Raw(texts, T_BEZEICHNUNG, id)));
    }

    for (const CBuchDaten1& line : lines) {
        std::time_t date = line.m_Datum;
        // The text is parsed only when the line carries no ready date; if that fails too, the line
        // counts as failed and leaves the duplicate counts untouched.
        if (!line.m_HatDatum && !zlv::ParseDateDMY(line.m_DatumText, date)) {
            ++result.failed;
            continue;
        }
        const BookingKey key{line.m_Buchungstext, Cents(line.m_Betrag), zlv::FormatDateDMY(date)};
        const int occurrence = ++seen[key];
        const auto found = existing.find(key);
        // With two matching bookings present and three identical lines, occurrences 1 and 2 are
        // skipped and 3 is posted.
        if (found != existing.end() && occurrence <= found->second) {
            ++result.alreadyBooked;
            continue;
        }

        const std::string counter = Trimmed(line.m_Kontonummer);
        // The digit check comes first, so free text never reaches the account lookup. The date
        // goes along because the chart of accounts depends on it.
        const bool valid = IsDigits(counter) && lookups.KontoId(counter, &date) >= 0;
        // An account that is not found leaves the counter side open: the
        // import marks the booking invalid and keeps it in the batch.
        // What marks a statement booking goes in with the booking's other
        // fields, not as a second write of each.
        std::vector<std::pair<int, std::string>> marks = {{CBuchung::ORIGINALER_BUCHUNGSTEXT, line.m_Buchungstext},
                                                          {CBuchung::EMPFAENGERTEXT, line.m_Empfaenger},
                                                          {CBuchung::IST_KONTOAUSZUG, "1"},
                                                          {CBuchung::BASISKONTO, std::to_string(bank)}};
        if (!valid) marks.emplace_back(CBuchung::INVALID, "1");
        const int32_t id = ImportBuchung(zlv::FormatDateDMY(date), line.m_Buchungstext, line.m_Betrag, financeNumber,
                                         valid ? counter : std::string("0"), line.m_Einnahme, true, true, -1, -1,
                                         marks, &lookups);
        if (id < 0) {
            ++result.failed;
            continue;
        }
        if (!valid) ++result.invalid;
        // Numbers are drawn only after the import succeeded, so a refused line leaves no gap in
        // the series.
        if (receipts && receipts->use) SetReceiptNumber(id, *receipts);
        ++result.posted;
        result.ids.push_back(id);

        const std::string& label = line.m_BuchungstextLabel;
        // The insert stands last because it changes the set: it runs only for a label that is to
        // be stored, and its result also rejects a label added by an earlier line of this run, in
        // any letter case.
        if (storeBookingTexts && !label.empty() && textNames.insert(zlv::upper1252(label)).second) {
            // Money coming in puts the finance account on the Soll side and the counter account on
            // the Haben side; money going out swaps them.
            const std::string& soll = line.m_Einnahme ? financeNumber : counter;
            const std::string& haben = line.m_Einnahme ? counter : financeNumber;
            const int32_t text = theKorvaxApi.AddRecord(texts, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            if (text >= 0) {
                Set(texts, T_BEZEICHNUNG, label, text);
                Set(texts, T_SOLLKONTO_ID, std::to_string(lookups.KontoId(soll, &date)), text);
                Set(texts, T_HABENKONTO_ID, std::to_string(lookups.KontoId(haben, &date)), text);
                Set(texts, T_SICHERE_HABEN, haben, text);
                Set(texts, T_SICHERE_SOLL, soll, text);
                Set(texts, T_JAHR, std::to_string(zlv::YearOf(date)), text);
                ++result.newBookingTexts;
            }
        }
    }
    // One save after the loop covers all booking texts added in it.
    theKorvaxApi.Save(texts, nullptr);
    return result;
}

std::string AlreadyBookedMessage(int count)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d Buchungen wurden nicht gebucht, da Sie bereits in den vorhandenen Buchungen gefunden wurden.",
                  count);
    return text;
}

std::string PostedQuestion(int count)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d Buchungen wurden in den Buchungsstapel übertragen.\nWollen Sie weitere Daten importieren?"_cp1252,
                  count);
    return text;
}

std::string FailedMessage(int count)
{
    // The empty string tells the caller that there is nothing to show.
    if (count <= 0) return {};
    char text[200];
    std::snprintf(text, sizeof text, "%d Buchungen konnten nicht angelegt werden.", count);
    return text;
}

} // namespace zelvaro::statements
