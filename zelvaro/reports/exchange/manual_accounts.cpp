/*
 * Collects the accounts flagged as created by hand while an export runs and turns them into one
 * message. Note filters and removes duplicates; Text reads the accounts' values only when it is
 * called.
 */
#include "zelvaro/reports/exchange/manual_accounts.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::exchange {

namespace {

// Column numbers of the accounts table, which must match its layout.
enum KontoField { NAME = 1, NUMMER = 2, KONTENTYP_ID = 4, STEUERSATZ_ID = 5, NEU_ANGELEGT = 21 };

std::string Display(KORVAX_DB table, int field, int32_t id)
{
    const char* value = theKorvaxApi.GetData(table, field, id, 0, 0);
    return value ? value : "";
}

} // namespace

void ManualAccountList::Note(int32_t id, std::time_t date)
{
    if (id < 0) return;
    // The date picks the table. It serves for reading the flag and for telling whether a listed
    // account with the same id is the same one.
    KORVAX_DB konten = theGlobal.GetKontenDB(&date);
    const char* flag = theKorvaxApi.GetData(konten, NEU_ANGELEGT, id, 1, 0);
    if (!flag || zlv::ReadNumber(flag) == 0) return;
    // The same id in the other year's table is another account.
    for (const ManualAccount& account : accounts_)
        if (account.id == id && theGlobal.GetKontenDB(&account.date) == konten) return;
    // Keeps the date and not the table, so Text can find the right table again.
    accounts_.push_back({id, date});
}

std::string ManualAccountList::Text() const
{
    // No accounts, no header: the caller gets an empty text.
    if (accounts_.empty()) return {};
    std::string text = "Folgende Konten wurden im Programm manuell angelegt, diese müssen im Importprogramm "
                       "evtl. vor dem Import ebenfalls erzeugt werden:\n\n"_cp1252;
    for (const ManualAccount& account : accounts_) {
        KORVAX_DB konten = theGlobal.GetKontenDB(&account.date);
        text += "Konto: " + Display(konten, NAME, account.id) + "\nNummer: " + Display(konten, NUMMER, account.id) +
                "\nTyp: " + Display(konten, KONTENTYP_ID, account.id) +
                "\nSteuersatz: " + Display(konten, STEUERSATZ_ID, account.id);
    }
    return text;
}

} // namespace zelvaro::exchange
