#pragma once
// The rules of the three list dialogs of master data without widgets:
// "Steuersätze verwalten", "Belegnummern verwalten" (with the wizard
// "Buchungskonten erstellen" of a new company) and "Buchungstexte
// verwalten". Each works on its company table in place: the table is saved
// when the dialog opens (the state "Abbrechen" returns to), saved again on
// "OK" and reloaded from its file on "Abbrechen".

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "zelvaro/bookings/master_data_common.h"

class CGlobal;
namespace zlv { class ProfileStore; }

namespace zelvaro::bookings {

class BookingPrompts;

// ---------------------------------------------------------------- tax rates

class TaxRatesLogic {
public:
    enum Field { KURZBEZEICHNUNG = 1, ANZEIGEN = 9, NEU_ANGELEGT = 10 };
    static constexpr int kBuchungenSteuersatz = 14;
    static constexpr int kKontenSteuersatz = 5;

    explicit TaxRatesLogic(BookingPrompts& prompts) : prompts_(prompts) {}

    KORVAX_DB Table() const { return theTable(); }
    // Saves the table: the restore point of "Abbrechen".
    void Open();
    // The list's edit check: rates the user created, and ANZEIGEN of every rate.
    static bool MayEdit(int32_t id, int32_t field);
    // "Löschen" is enabled for a selected rate the user created.
    bool CanDelete(int32_t id) const;
    // "Neu": a rate at the root marked as the user's; its id or -1.
    int32_t New();
    // The refusals in order (a booking uses it, an account uses it), then the
    // question; true when the rate may go (the caller deletes the rows).
    bool ConfirmDelete(int32_t id);
    // ConfirmDelete and the engine's delete; true when deleted.
    bool Delete(int32_t id);
    bool Ok();
    void Cancel();

private:
    static KORVAX_DB theTable();
    BookingPrompts& prompts_;
};

// ---------------------------------------------------------------- the filtered lists

// What the receipt numbers and the booking texts share: their company
// table, the "Kontenfilter" stored in the dialog's profile section, the
// accounts the list's account cells offer, the question before a delete,
// the export of the table file and the reload on "Abbrechen".
class FilteredListLogic {
public:
    KORVAX_DB Table() const;
    // A "Kontenfilter" item: false when refused (the filter stays).
    bool ChooseFilter(int command);
    // The accounts the list's account cells offer; empty when they offer
    // every account (OffersAll).
    const std::vector<int32_t>& OfferedIds() const { return offeredIds_; }
    const std::vector<std::string>& OfferedNames() const { return offeredNames_; }
    // "Kein Filter" on a list whose cells then offer every account.
    bool OffersAll() const { return noFilterOffersAll_ && filter.type == 5011; }
    // The filter of the listed records: none (the booking texts narrow it).
    std::string ListFilter() const { return {}; }
    bool ConfirmDelete(int32_t id);
    bool Export(const std::string& path);
    void Cancel();

    AccountFilter filter;

protected:
    // table: the company table's member of CGlobal; noFilterOffersAll: with
    // "Kein Filter" the cells offer every account rather than a list.
    FilteredListLogic(BookingPrompts& prompts, zlv::ProfileStore& profile, KORVAX_DB CGlobal::*table,
                      const char* section, bool noFilterOffersAll);
    // The stored filter (defaultType when none; a stored account tree that
    // is refused now becomes no filter), and the accounts it offers.
    void LoadFilter(int defaultType);
    void StoreFilter() const;

    BookingPrompts& prompts_;
    zlv::ProfileStore& profile_;

private:
    void ApplyFilter();
    KORVAX_DB CGlobal::*table_;
    const char* section_;
    bool noFilterOffersAll_;
    std::vector<int32_t> offeredIds_;
    std::vector<std::string> offeredNames_;
};

// ---------------------------------------------------------------- receipt numbers

class ReceiptNumbersLogic : public FilteredListLogic {
public:
    enum Field {
        KURZBEZEICHNUNG = 1, BEZEICHNUNG = 2, ZAEHLERSTAND = 3, ANZEIGEN = 4, GEGENKONTO_ID = 5,
        SICHERE_GEGENKONTO = 6, JAHR = 7
    };
    static constexpr const char* kSection = "BELEGNUMMERNDIALOG";

    ReceiptNumbersLogic(BookingPrompts& prompts, zlv::ProfileStore& profile);

    // Profile values, the stored filter applied, links relinked, the
    // restore point saved.
    void Open();
    // A cell of the list changed: the saved account numbers follow the links.
    void CellChanged(int32_t id, int32_t field);
    int32_t New();
    // "Import...": false with "Ungültiges Datenformat!" shown, table unchanged.
    bool Import(const std::string& path);
    bool Ok();
};

// "Buchungskonten erstellen": up to six bank connections of a new company.
struct BankRow {
    std::string kuerzel, bezeichnung;
};
// Runs the wizard's work: accepted is false when it was cancelled (then
// only "Kasse" and "Bank" are added). The ranges it added, in order.
std::vector<int32_t> CreateReceiptRanges(const std::vector<BankRow>& rows, bool accepted);
// The text of the wizard's control 1016.
const char* ReceiptWizardText();

// ---------------------------------------------------------------- booking texts

class BookingTextsLogic : public FilteredListLogic {
public:
    enum Field {
        BEZEICHNUNG = 1, SOLLKONTO_ID = 2, HABENKONTO_ID = 3, BETRAG = 4, ANZEIGEN = 5, SICHERE_HABENKONTO = 6,
        SICHERE_SOLLKONTO = 7, JAHR = 8
    };
    static constexpr const char* kSection = "BUCHUNGSTEXTEDIALOG";

    BookingTextsLogic(BookingPrompts& prompts, zlv::ProfileStore& profile);

    // 2006 while the company's current accounts table is "Konten.dbd", else 2007.
    static int Generation();
    // The list's filter: the templates of the generation in use.
    std::string ListFilter() const;
    // The account columns are pointed at the accounts table in use, the
    // filter read and applied, the restore point saved; a preset text no
    // template holds becomes a new template (its id, else -1).
    int32_t Open(const std::string& presetText = {});
    void CellChanged(int32_t id, int32_t field);
    int32_t New();
    bool Import(const std::string& path);
    bool Ok();
};

} // namespace zelvaro::bookings
