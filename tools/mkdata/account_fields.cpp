/*
 * Lays out the columns of an accounts table by handing a fixed list of field descriptions, one by
 * one, to the caller's TableWriter. Two of the fields are links, which also name a target file and
 * a field in it. Nothing is returned or kept here; the only result is the changed table.
 */
#include "tools/mkdata/account_fields.h"

namespace zlv::mkdata {

// Stand-in until the company layer's schema code can be linked here: the
// fields of the accounts table as the company opening completes them.
void AddAccountFields(TableWriter& table)
{
    static const char* const kTypes = "d:\\4421654sl hwmx601428\\Kontentypen.dbd";
    static const char* const kRates = "d:\\4421654sl hwmx601428\\Steuersaetze.dbd";
    // The order counts, because readers address fields by number: counted from 0, the four SUMME
    // fields are 11 to 14. A field inserted before them would shift those numbers. Captions such
    // as Soll and Haben repeat, so only the names tell the fields apart. Values left out at the
    // end of a row take the defaults of FieldSpec. In the last row, \xDC is the single
    // Windows-1252 byte for Ü.
    const FieldSpec fields[] = {
        {"ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, true},
        {"NAME", "Name", KORVAX_FIELD_TEXT, 0, nullptr, false, false, false, true, true},
        {"NUMMER", "Nummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, true, true},
        {"UMSATZSTEUER_POSITION", "USt.-Pos.", KORVAX_FIELD_NUMBER, 0, ""},
        {"KONTENTYP_ID", "Typ", KORVAX_FIELD_LINK, 0, "1", false, false, false, false, false, kTypes, "BEZEICHNUNG"},
        {"STEUERSATZ_ID", "Steuersatz", KORVAX_FIELD_LINK, 0, "2", false, false, false, false, false, kRates,
         "KURZBEZEICHNUNG"},
        {"ANZEIGEN", "Anzeigen", KORVAX_FIELD_YESNO, 0, "1"},
        {"MARKIERT", "Markiert", KORVAX_FIELD_YESNO, 0, "0", false, false, true},
        {"LETZTE_BUCHUNG", "Letzte Buchung", KORVAX_FIELD_DATE},
        {"EB_AKTIVA", "Aktiva", KORVAX_FIELD_NUMBER, 2},
        {"EB_PASSIVA", "Passiva", KORVAX_FIELD_NUMBER, 2},
        {"SUMME_SOLL_IM_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2},
        {"SUMME_HABEN_IM_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2},
        {"SUMME_SOLL_BIS_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2},
        {"SUMME_HABEN_BIS_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2},
        {"SALDO_SOLL_IM_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2},
        {"SALDO_HABEN_IM_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2},
        {"SALDO_SOLL_BIS_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2},
        {"SALDO_HABEN_BIS_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2},
        {"BENUTZUNGSGRAD", "Hits", KORVAX_FIELD_NUMBER, 0, "0"},
        {"AUTOMATIKKONTO", "Datev-Automatik", KORVAX_FIELD_YESNO, 0, "0"},
        {"NEU_ANGELEGT", "Neu angelegt", KORVAX_FIELD_YESNO, 0, "0"},
        {"ZUSATZ", "Zusatz", KORVAX_FIELD_TEXT},
        {"ZEIGE_IM_EXPERTEN_MODUS", "Zeige im Expertenmodus", KORVAX_FIELD_YESNO, 0, "1"},
        {"ZEIGE_IM_NICHT_EXPERTEN_MODUS", "Zeige im Nicht-Expertenmodus", KORVAX_FIELD_YESNO, 0, "1"},
        {"DRUCK_FLAGS", "DruckFlags", KORVAX_FIELD_TEXT, 0, "", false, false, true},
        {"E\xDCR_ZUORDNUNG", "E\xDCR Zuordnung", KORVAX_FIELD_NUMBER, 0, ""},
    };
    // Adds in array order, which gives the fields their numbers.
    for (const FieldSpec& field : fields)
        table.AddField(field);
}

} // namespace zlv::mkdata
