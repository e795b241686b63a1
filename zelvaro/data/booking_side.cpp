// The side of a booking from its saved account types, and the finance
// accounts by number: below both the accounts and the tax rates, which use them.
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_rules.h"

int GetBuchungsart(const CBuchung& booking, bool* flag, int* kind)
{
    const long haben = zlv::ReadInteger(booking[CBuchung::HABENKONTOTYP_SICHERUNG]);
    const long soll = zlv::ReadInteger(booking[CBuchung::SOLLKONTOTYP_SICHERUNG]);
    if (haben != 2) {
        if (kind) *kind = static_cast<int>(haben);
        if (flag) *flag = true;
        return 0;
    }
    if (soll != 2) {
        if (kind) *kind = static_cast<int>(soll);
        if (flag) *flag = false;
        return 1;
    }
    if (kind) *kind = 2;
    if (flag) {
        if (IsFinanzkontoNummer(zlv::ReadInteger(booking[CBuchung::HABENKONTO_NUMMER_SICHERUNG])))
            *flag = false;
        else if (IsFinanzkontoNummer(zlv::ReadInteger(booking[CBuchung::SOLLKONTO_NUMMER_SICHERUNG])))
            *flag = true;
    }
    return 2;
}

bool IsFinanzkontoNummer(long nummer)
{
    if (zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) != 0) return false;
    if (zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0)
        return nummer >= 1000 && nummer <= 1250;
    return nummer >= 1550 && nummer <= 1850;
}
