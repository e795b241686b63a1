/*
 * Describes the layout of the program's database tables as constant data and brings a table up to
 * that layout through engine functions the caller hands in. Each schema function builds its
 * description once and returns a reference to it; AllSchemas gathers twelve of the thirteen.
 * AddSchemaFields walks the rows of a schema, turns each into an engine descriptor with
 * MakeFieldDesc, can skip fields that InPlace finds as wanted, and has the engine add or move the
 * rest. Descriptors borrow their texts from the static rows and from a link path held by the
 * caller, so both must outlive the engine call.
 */
#include "zelvaro/data/company_schema.h"

#include "platform/cp1252_literal.h"

#include <cstring>
#include <string_view>

namespace zlv {

// Columns of each row: index, name, caption, type, decimals, default, then
// counter, read-only, hidden, no empty, unique, running number, running sum
// of, link file, link field, local link without target, added kept.

const TableSchema& SettingsSchema()
{
    // A row's first number is the position AddSchemaFields aims for, and rows stand in that order
    // without gaps. On an empty table each added field then lands at its own index and needs no
    // move. Insert a row in the middle and the numbers after it shift, along with any code that
    // addresses fields by number, such as the wizard's use of 3, 12, 13 and 14. Every row here
    // ends in false, so a settings field that exists already is an accepted answer from the
    // engine.
    static const TableSchema schema{"Einstellungen.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "BELEGNUMMERNZAEHLER", "Belegnummer", KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {2, "WIRTSCHAFTSJAHR", "Wirtschaftsjahr", KORVAX_FIELD_NUMBER, 0, "2002", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {3, "NAME", "Name", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {4, "NAME2", "Name2", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {5, "STRASSE", "Strasse", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {6, "PLZ", "Plz", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {7, "ORT", "Ort", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {8, "LAND", "Land", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {9, "TELEFON", "Telefon", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {10, "FAX", "Fax", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {11, "EMAIL", "Email", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {12, "KONTENRAHMEN", "Kontenrahmen", KORVAX_FIELD_NUMBER, 0, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {13, "KONTENRAHMEN_FIRMA", "Kontenrahmen Firma", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {14, "KONTENRAHMEN_FIRMA_NAME", "Kontenrahmen Firmenname", KORVAX_FIELD_TEXT, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {15, "LETZTER_MANDANT", "Letzter Mandant", KORVAX_FIELD_TEXT, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {16, zlv::cp1252<"ÜBERSCHUßRECHNUNG">, zlv::cp1252<"Überschußrechnung">, KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {17, "FINANZAMT_NAME", "Finanzamt Name", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {18, "FINANZAMT_STRASSE", "Finanzamt Strasse", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {19, "FINANZAMT_PLZ", "Finanzamt PLZ", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {20, "FINANZAMT_ORT", "Finanzamt Ort", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {21, "FINANZAMT_BUNDESLAND", "Finanzamt Bundesland", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {22, "FINANZAMT_TELEFON", "Finanzamt Telefon", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {23, "FINANZAMT_FAX", "Finanzamt Fax", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {24, "FINANZAMT_EMAIL", "Finanzamt Email", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {25, "FINANZAMT_NUMMER", "Finanzamt Nummer", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {26, "FINANZAMT_STEUERNUMMER", "Finanzamt Steuernummer", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {27, "KONTONUMMERN_IM_BUCHUNGSDIALOG", "Kontonummern im Buchungsdialog", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {28, "BUCHUNGSTEXTE_ERFORDERLICH", "Buchungstexte erforderlich", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {29, "FLAGS", "Flags", KORVAX_FIELD_NUMBER, 0, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {30, "STB_EMAIL", "Steuerberater Email", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {31, "STB_KDNR", "Steuerberater Kundennummer", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {32, "SCHNELLBUCHEN", "Schnellbuchen", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {33, "NUTZEBUCHUNGSNUMMERN", "NutzeBuchungsnummern", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {34, "BANKIMPORTDATEN", "Bankimportdaten", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {35, "DATEV_BERATERNUMMER", "DATEVBeraternummer", KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {36, "DATEV_BERATERNAME", "DATEVBeratername", KORVAX_FIELD_TEXT, 2, "Berater", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {37, "DATEV_MANDANTENNUMMER", "DATEVMandantennummer", KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {38, "DATEV_NAMENSKUERZEL", "DATEVNamenskuerzel", KORVAX_FIELD_TEXT, 2, "XY", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {39, "DATEV_DATENTRAEGERNUMMER", "DATEVDatentraegernummer", KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {40, "DATEV_ABRECHNUNGSNUMMER", "DATEVAbrechnungsnummer", KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {41, "BASISFILTER", "BASISFILTER", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {42, "BENUTZERFILTER", "BENUTZERFILTER", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {43, "KONTENVERSION", "KONTENVERSION", KORVAX_FIELD_NUMBER, 0, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {44, "BELEGNUMMERN_ERFORDERLICH", "Belegnummern erforderlich", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
    }, false};
    // The static is built on the first call and lives until the program ends, so callers may keep
    // the reference and pointers to its rows. The same holds for the other schema functions.
    return schema;
}

// Bookings refer to accounts in two ways: link fields into the accounts table (5, 6, 10, 11) and
// plain copies of number, name and type (28, 29, 33, 34, 38, 39). Account ids belong to one
// accounts table, while a saved number can be looked up again in another year's table;
// RelinkKontoIds works from such pairs of number and id fields.
const TableSchema& BookingsSchema()
{
    // The order of the two sides changes between groups: Soll comes first in 5/6, 10/11, 17/18 and
    // 33/34, but Haben comes first in 26/27, 28/29 and 38/39. Pair fields by name, not by a fixed
    // offset. Row 24 names its source field BRUTTO_BETRAG as text, so renaming row 7 means
    // changing it there too. Rows 0, 38 and 39 end in false and the others in true, which decides
    // how AddSchemaFields treats an engine answer of 0.
    static const TableSchema schema{"Buchungen.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "BELEGDATUM", "Belegdatum", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "BUCHUNGSDATUM", "Buchungsdatum", KORVAX_FIELD_DATE, 2, "\\RVALUE:NOW", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "BELEGNUMMER", "Belegnummer", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {4, "BUCHUNGSTEXT", "Buchungstext", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "SOLLKONTO_NAME", "Soll-Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, true, false, false, false, nullptr, "Konten.dbd", "NAME", false, true},
        {6, "HABENKONTO_NAME", "Haben-Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, true, false, false, false, nullptr, "Konten.dbd", "NAME", false, true},
        {7, "BRUTTO_BETRAG", "Brutto", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {8, "NETTO_BETRAG", "Netto", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {9, "STEUERSATZ_IN_PROZENT", "Steuersatz (%)", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {10, "SOLLKONTO_NUMMER", "Soll-Konto-Nummer", KORVAX_FIELD_LINK, 0, "-1", false, false, true, false, false, false, nullptr, "Konten.dbd", "NUMMER", false, true},
        {11, "HABENKONTO_NUMMER", "Haben-Konto-Nummer", KORVAX_FIELD_LINK, 0, "-1", false, false, true, false, false, false, nullptr, "Konten.dbd", "NUMMER", false, true},
        {12, "STORNO", "Storno", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {13, "IM_STAPEL", "Stapel", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {14, "STEUERSATZ_NAME", "Steuersatz", KORVAX_FIELD_LINK, 2, "-1", false, false, false, false, false, false, nullptr, "Steuersaetze.dbd", "KURZBEZEICHNUNG", false, true},
        {15, "BELEGNUMMERNZAEHLER", "BelegnummernZaehler", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {16, "BELEGNUMMERN_ID", "BelegnummernId", KORVAX_FIELD_LINK, 0, "-1", false, false, false, false, false, false, nullptr, "Belegnummern.dbd", "KURZBEZEICHNUNG", false, true},
        {17, "UST_SOLL", "Umsatzsteuer Soll", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {18, "UST_HABEN", "Umsatzsteuer Haben", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {19, zlv::cp1252<"STEUERSCHLÜSSEL">, zlv::cp1252<"Steuerschlüssel">, KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {20, "LAUFENDE_NUMMER", "Laufende Nummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, true, nullptr, nullptr, nullptr, false, true},
        {21, "IMPORT", "Importiert", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {22, "SPLITBUCHUNGS_ID", "Splitbuchungs-ID", KORVAX_FIELD_NUMBER, 0, "-1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {23, "IST_SPLIT", "Splitbuchung", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {24, "LAUFENDE_SUMME", "Laufende Summe", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, "BRUTTO_BETRAG", nullptr, nullptr, false, true},
        {25, "STEUERAUTOMATIK", "Steuerautomatik", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {26, "HABEN_NETTO", "Haben-Netto", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {27, "SOLL_NETTO", "Soll-Netto", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {28, "HABENKONTO_NUMMER_SICHERUNG", "Haben-Kontonr.", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {29, "SOLLKONTO_NUMMER_SICHERUNG", "Soll-Kontonr.", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {30, "BELEG", "Beleg", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {31, "SPLIT_CHAIN", zlv::cp1252<"Split Verknüpfung">, KORVAX_FIELD_NUMBER, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {32, "INVALID", zlv::cp1252<"Ungültig">, KORVAX_FIELD_YESNO, 2, "0", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {33, "SOLLKONTO_NAME_SICHERUNG", "Soll-Konto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {34, "HABENKONTO_NAME_SICHERUNG", "Haben-Konto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {35, "STEUERSATZ_NAME_SICHERUNG", "Steuersatzname Sicherung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {36, "BELEGNUMMER_TEXT", "Belegnummer Text", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {37, "MERKE_BRUTTO", "Merke Brutto", KORVAX_FIELD_YESNO, 2, "1", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {38, "HABENKONTOTYP_SICHERUNG", "Habenkontotyp Sicherung", KORVAX_FIELD_NUMBER, 0, "", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, false},
        {39, "SOLLKONTOTYP_SICHERUNG", "Sollkontotyp Sicherung", KORVAX_FIELD_NUMBER, 0, "", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, false},
        {40, "STEUER_WERT", "Steuer", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {41, "KONTONAME", "Konto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {42, "KONTONUMMER", "Kontonummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {43, "KONTONAME2", "Konto2", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {44, "KONTONUMMER2", "Kontonummer2", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {45, "KONTENTYP", "Kontentyp", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {46, "ORIGINALER_BUCHUNGSTEXT", "Originaler Buchungstext", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {47, "ANLAGEN_NAME", "Anlage", KORVAX_FIELD_LINK, 0, "-1", false, false, false, false, false, false, nullptr, "anlagen.dbd", "Titel", false, true},
        {48, "IST_KONTOAUSZUG", "Kontoauszug", KORVAX_FIELD_YESNO, 2, "0", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {49, "EMPFAENGERTEXT", "Empfaengertext", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {50, "BASISKONTO", "Basiskonto", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {51, "KRELT_ID", "KreltID", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    // The link rows depend on other schemas by file and field name: Konten.dbd with NAME and
    // NUMMER, Steuersaetze.dbd and Belegnummern.dbd with KURZBEZEICHNUNG, anlagen.dbd with Titel.
    // A rename in one of those schemas has to be repeated in these rows, as nothing here checks
    // that the target exists.
    return schema;
}

// NAME and NUMMER are the only fields in these schemas that are both mandatory and unique.
// MakeFieldDesc turns that into allowEmpty 0 and allowDuplicates 0, so two accounts are not meant
// to share a number or a name.
const TableSchema& AccountsSchema()
{
    // Captions do not identify a field here: "Soll" heads rows 11, 13, 15 and 17, and "Haben"
    // heads 12, 14, 16 and 18. Code that looks a column up must use the name or the index. The
    // defaults of the two link rows, "1" and "2", are record ids in the linked tables written as
    // text, so a new account starts with those records as its type and tax rate.
    static const TableSchema schema{"Konten.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, true, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "NAME", "Name", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, true, true, false, nullptr, nullptr, nullptr, false, false},
        {2, "NUMMER", "Nummer", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, true, true, false, nullptr, nullptr, nullptr, false, false},
        {3, "UMSATZSTEUER_POSITION", "USt.-Pos.", KORVAX_FIELD_NUMBER, 0, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {4, "KONTENTYP_ID", "Typ", KORVAX_FIELD_LINK, 0, "1", false, false, false, false, false, false, nullptr, "Kontentypen.dbd", "BEZEICHNUNG", false, false},
        {5, "STEUERSATZ_ID", "Steuersatz", KORVAX_FIELD_LINK, 0, "2", false, false, false, false, false, false, nullptr, "Steuersaetze.dbd", "KURZBEZEICHNUNG", false, false},
        {6, "ANZEIGEN", "Anzeigen", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {7, "MARKIERT", "Markiert", KORVAX_FIELD_YESNO, 2, "0", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, false},
        {8, "LETZTE_BUCHUNG", "Letzte Buchung", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {9, "EB_AKTIVA", "Aktiva", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {10, "EB_PASSIVA", "Passiva", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {11, "SUMME_SOLL_IM_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {12, "SUMME_HABEN_IM_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {13, "SUMME_SOLL_BIS_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {14, "SUMME_HABEN_BIS_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {15, "SALDO_SOLL_IM_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {16, "SALDO_HABEN_IM_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {17, "SALDO_SOLL_BIS_AUSGABEZEITRAUM", "Soll", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {18, "SALDO_HABEN_BIS_AUSGABEZEITRAUM", "Haben", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {19, "BENUTZUNGSGRAD", "Hits", KORVAX_FIELD_NUMBER, 0, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {20, "AUTOMATIKKONTO", "Datev-Automatik", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {21, "NEU_ANGELEGT", "Neu angelegt", KORVAX_FIELD_YESNO, 2, "0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {22, "ZUSATZ", "Zusatz", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {23, "ZEIGE_IM_EXPERTEN_MODUS", "Zeige im Expertenmodus", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {24, "ZEIGE_IM_NICHT_EXPERTEN_MODUS", "Zeige im Nicht-Expertenmodus", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {25, "DRUCK_FLAGS", "DruckFlags", KORVAX_FIELD_TEXT, 2, "", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {26, zlv::cp1252<"EÜR_ZUORDNUNG">, zlv::cp1252<"EÜR Zuordnung">, KORVAX_FIELD_NUMBER, 0, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    // Rows 20 to 26 end in true and the earlier ones in false. For the earlier rows an existing
    // field is left to the engine as it is, while for these seven an answer of 0 makes
    // AddSchemaFields report failure.
    return schema;
}

// The only schema whose closing flag is true, the one AddSchemaFields reads as appendAtEnd. Its
// fields are handed over with position -1, are never compared with what the table holds, and are
// not moved afterwards, so the index column is no promise about where they stand.
const TableSchema& AccountTypesSchema()
{
    // Both rows end in false, so running the schema over a table that has these fields already
    // gives 0 for them and still counts as success. Accounts link to this table and show
    // BEZEICHNUNG, so that name is used in the accounts schema as well.
    static const TableSchema schema{"Kontentypen.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "BEZEICHNUNG", "Bezeichnung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
    }, true};
    return schema;
}

// A record has room for two rates, each with the day it starts to apply. Only the first pair, rows
// 3 and 5, is mandatory; the second may stay empty.
const TableSchema& TaxRatesSchema()
{
    // The default in row 5 is a date written as text, day before month. Row 8 is a link without a
    // target file: its link file and link field are null, so MakeFieldDesc marks it as a link but
    // leaves the target pointers null, and InPlace accepts it only while the engine reports no
    // file and no display field either.
    static const TableSchema schema{"Steuersaetze.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "KURZBEZEICHNUNG", "Kurzbezeichnung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {2, "BEZEICHNUNG", "Bezeichnung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {3, "STEUERSATZ1_IN_PROZENT", "Steuersatz (%)", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, true, false, false, nullptr, nullptr, nullptr, false, false},
        {4, "STEUERSATZ2_IN_PROZENT", "Steuersatz 2(%)", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {5, "STEUERSATZ1_GUELTIG_AB", zlv::cp1252<"Steuersatz gültig ab">, KORVAX_FIELD_DATE, 2, "1.4.1998", false, false, false, true, false, false, nullptr, nullptr, nullptr, false, false},
        {6, "STEUERSATZ2_GUELTIG_AB", zlv::cp1252<"Steuersatz 2 gültig ab">, KORVAX_FIELD_DATE, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {7, "PROZENT_ART", "Art", KORVAX_FIELD_NUMBER, 0, "0", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, false},
        {8, "KONTEN_ID", "Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, true, false, false, false, nullptr, nullptr, nullptr, true, false},
        {9, "ANZEIGEN", "Anzeigen", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {10, "NEU_ANGELEGT", "Neu angelegt", KORVAX_FIELD_YESNO, 2, "0", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    // Row 10 alone ends in true, so it is the one field of this table for which an engine answer
    // of 0 is an error.
    return schema;
}

// Each series names its account twice: by link in row 5 and as saved text in the hidden row 6. The
// link id fits one accounts table only; the saved account number is what stays comparable across
// tables, and MarkBelegnummernKonten matches on it.
const TableSchema& ReceiptNumbersSchema()
{
    // Row 5 starts at "-1", and a negative id stands for no account, so a new series has no
    // account until one is set. Rows 5 and 6 share the caption "Konto", but row 6 is hidden.
    // Bookings show KURZBEZEICHNUNG through their link, so that name must stay the same in both
    // schemas.
    static const TableSchema schema{"Belegnummern.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "KURZBEZEICHNUNG", zlv::cp1252<"Kürzel">, KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "BEZEICHNUNG", "Bezeichnung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "ZAEHLERSTAND", zlv::cp1252<"Zählerstand">, KORVAX_FIELD_NUMBER, 0, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {4, "ANZEIGEN", "Anzeigen", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "GEGENKONTO_ID", "Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, false, false, false, false, nullptr, "Konten.dbd", "NAME", false, true},
        {6, "SICHERE_GEGENKONTO", "Konto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {7, "JAHR", "Jahr", KORVAX_FIELD_NUMBER, 0, "2006", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// Booking text templates with an optional account for either side. As with the receipt number
// series, the account links are accompanied by hidden text copies and a year, the kind of fields
// RelinkKontoIds takes for finding the account again.
const TableSchema& BookingTextsSchema()
{
    // The links and their copies run in opposite order: the Soll link is row 2 and its copy row 7,
    // the Haben link is row 3 and its copy row 6. Pairing 2 with 6 and 3 with 7 would swap the two
    // sides of every template that is relinked.
    static const TableSchema schema{"Buchungstexte.dbd", {
        {0, "ID", "ID", KORVAX_FIELD_NUMBER, 0, nullptr, true, true, false, false, false, false, nullptr, nullptr, nullptr, false, false},
        {1, "BEZEICHNUNG", "Bezeichnung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "SOLLKONTO_ID", "Soll-Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, false, false, false, false, nullptr, "Konten.dbd", "NAME", false, true},
        {3, "HABENKONTO_ID", "Haben-Konto", KORVAX_FIELD_LINK, 0, "-1", false, false, false, false, false, false, nullptr, "Konten.dbd", "NAME", false, true},
        {4, "BETRAG", "Betrag", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "ANZEIGEN", "Anzeigen", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {6, "SICHERE_HABENKONTO", "Habenkonto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {7, "SICHERE_SOLLKONTO", "Sollkonto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {8, "JAHR", "Jahr", KORVAX_FIELD_NUMBER, 0, "2006", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// Unlike the other stored tables before it, this one has no ID counter row, so index 0 is already
// a data field. Several names contain spaces and must be written exactly as here when a field is
// looked up by name.
const TableSchema& AssetsSchema()
{
    // Accounts are kept as number and name side by side, without links: 4 with 6, 5 with 7, and 15
    // with 14 for the closing action. Each pair has to be written together, since no link keeps
    // the name in step with the number. Rows 11 and 18 have one decimal place where the amounts
    // have two; InPlace compares decimals of number fields, so changing this makes existing tables
    // count as different.
    static const TableSchema schema{"anlagen.dbd", {
        {0, "Datum", "Datum", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {1, "Titel", "Titel", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "Jahre", "Jahre", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "Betrag", "Betrag", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {4, "Anlagekonto", "Anlagekonto", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "Konto", "Konto", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {6, "Anlagekontenname", "Anlagekonto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {7, "Kontenname", "Konto", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {8, "Linear", "Linear", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {9, "Beweglich", "Beweglich", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {10, "Brutto", "Brutto", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {11, "Steuern", "Steuern", KORVAX_FIELD_NUMBER, 1, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {12, "Aktion", "Aktion", KORVAX_FIELD_NUMBER, 0, "-1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {13, "Datum Aktion", "Datum Aktion", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {14, "Kontenname Aktion", "Kontenname Aktion", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {15, "Kontonummer Aktion", "Kontonummer Aktion", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {16, "Betrag Aktion", "Betrag Aktion", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {17, "Brutto Aktion", "Brutto Aktion", KORVAX_FIELD_YESNO, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {18, "Steuern Aktion", "Steuern Aktion", KORVAX_FIELD_NUMBER, 1, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {19, "Erinnerungswert buchen", "Erinnerungswert buchen", KORVAX_FIELD_YESNO, 2, "1", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {20, "Aktionsname", "Aktionsname", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {21, "Restbuchwert", "Restbuchwert", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {22, "Afa kumuliert", "Afa kumuliert", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {23, "Betrag Netto", "Betrag Netto", KORVAX_FIELD_NUMBER, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    // The file name is in lower case and bookings link to it in that spelling with the field
    // Titel. InPlace compares link file names with regard to case, so both places need the same
    // spelling.
    return schema;
}

// This schema is not part of the list AllSchemas returns. Code that goes through that list does
// not see it, and whoever needs the table must ask for it by this function.
const TableSchema& AfaPlanPrintSchema()
{
    // The rows stop after the default value, so the remaining columns take the initial values that
    // SchemaField gives them. To set one of the later columns, all columns before it must be
    // written out too, because the values are assigned by position.
    static const TableSchema schema{"AfA-Plan-Druck.dbd", {
        {0, "Jahr", "Jahr", KORVAX_FIELD_NUMBER, 0, nullptr},
        {1, "Jahresprozent", "Jahresprozent", KORVAX_FIELD_NUMBER, 1, nullptr},
        {2, "Methode", "Methode", KORVAX_FIELD_TEXT, 2, nullptr},
        {3, "AFA", "AFA (EUR)", KORVAX_FIELD_NUMBER, 2, nullptr},
        {4, "AFA kumuliert", "AFA kumuliert (EUR)", KORVAX_FIELD_NUMBER, 2, nullptr},
        {5, "Restbuchwert", "Restbuchwert (EUR)", KORVAX_FIELD_NUMBER, 2, nullptr},
    }, false};
    return schema;
}

// KONTONUMMER is a text field here but a number field in the schema that follows, so values cannot
// be passed between the two tables without converting them.
const TableSchema& IncomeExpensesSchema()
{
    // Each row ends in true. On a table that has these fields already, InPlace is what keeps a
    // repeated run quiet: it skips the matching ones before the engine can answer 0 for them.
    static const TableSchema schema{"EA.dbd", {
        {0, "KONTONUMMER", "Nummer", KORVAX_FIELD_TEXT, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {1, "KATEGORIE", "Kategorie", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "UNTERKATEGORIE", "Unterkategorie", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "SUMME", "Summe", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {4, "FORMATIERUNG", "Formatierung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "BELEGDATUM", "Belegdatum", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// The file name contains an umlaut and goes through zlv::cp1252, as the field names with umlauts
// do. A plain literal would carry the bytes of the source file's encoding and name a different
// file.
const TableSchema& EuerSchema()
{
    // Several records may carry the same ZEILE or the same KONTONUMMER, as neither row is marked
    // unique.
    static const TableSchema schema{zlv::cp1252<"eür.dbd">, {
        {0, "KONTONUMMER", "Nummer", KORVAX_FIELD_NUMBER, 0, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {1, "BETRAG", "Betrag", KORVAX_FIELD_NUMBER, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "ZEILE", "Zeile", KORVAX_FIELD_NUMBER, 0, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "FORMATIERUNG", "Formatierung", KORVAX_FIELD_TEXT, 2, nullptr, false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// BETRAG is text here, not a number, so the table takes amounts ready for output; adding them up
// has to happen before they are written. The decimals in that row play no part in the comparison
// by InPlace, which looks at them for number fields alone.
const TableSchema& BalanceSheetSchema()
{
    static const TableSchema schema{"bilanz.dbd", {
        {0, "TITEL", "Titel", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {1, "BETRAG", "Betrag", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {2, "DRUCK_FLAGS", "DruckFlags", KORVAX_FIELD_TEXT, 2, "", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// Rows for the cash report, with the running number produced through the runningNumber mark of row
// 1. The column Summe has no running total source, so its values must be written by the code that
// fills the table.
const TableSchema& CashReportSchema()
{
    // Name and caption differ in row 7 ("Steuer (%)" and "Steuer") and in row 13. The name with
    // its brackets is the one to use for lookups, and InPlace requires both texts to match. The
    // numeric columns from 5 to 12 start at "0.0" instead of having no default.
    static const TableSchema schema{"Kassenbericht.dbd", {
        {0, "Belegdatum", "Belegdatum", KORVAX_FIELD_DATE, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {1, "Nr.", "Nr.", KORVAX_FIELD_NUMBER, 0, nullptr, false, false, false, false, false, true, nullptr, nullptr, nullptr, false, true},
        {2, "Belegnummer", "Belegnummer", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {3, "Buchungstext", "Buchungstext", KORVAX_FIELD_TEXT, 2, nullptr, false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {4, "Konto", "Konto", KORVAX_FIELD_TEXT, 2, "", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {5, "Brutto", "Brutto", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {6, "Netto", "Netto", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {7, "Steuer (%)", "Steuer", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {8, "Vorsteuer", "Vorsteuer", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {9, "Umsatzsteuer", "Umsatzsteuer", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {10, "Summe", "Summe", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {11, "Haben", "Haben", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {12, "Soll", "Soll", KORVAX_FIELD_NUMBER, 2, "0.0", false, false, false, false, false, false, nullptr, nullptr, nullptr, false, true},
        {13, "DRUCK_FLAGS", "DruckFlags", KORVAX_FIELD_TEXT, 2, "", false, false, true, false, false, false, nullptr, nullptr, nullptr, false, true},
    }, false};
    return schema;
}

// The vector is new on each call and belongs to the caller, but its pointers lead to the static
// schemas and must not be deleted. A new schema function has no effect on code that works through
// this list until it is entered here.
std::vector<const TableSchema*> AllSchemas()
{
    return {&SettingsSchema(),     &BookingsSchema(),       &AccountsSchema(),  &AccountTypesSchema(),
            &TaxRatesSchema(),     &ReceiptNumbersSchema(), &BookingTextsSchema(), &AssetsSchema(),
            &IncomeExpensesSchema(), &EuerSchema(),         &BalanceSheetSchema(), &CashReportSchema()};
}

// Translates one schema row into the engine's form. The result holds pointers, not copies: names,
// captions and defaults point into the row, and the link file points into linkPath. The caller
// therefore keeps linkPath alive and unchanged as long as the descriptor is in use. For a field
// without a link file linkPath is not touched.
FieldDesc MakeFieldDesc(const SchemaField& field, std::string& linkPath)
{
    FieldDesc desc;
    // Clears the whole structure, since a plain local would hold random values. Members not set
    // below, such as the link pointers of a non-link field or the running total, reach the engine
    // as zero or null.
    std::memset(&desc, 0, sizeof desc);
    // No schema column sets a length, so -1 stays in place for all fields.
    desc.maxLength = -1;
    desc.allowEmpty = 1;
    desc.allowDuplicates = 1;
    // Starts at -1 so that AddSchemaFields can tell whether the engine has entered an index: 0 is
    // a valid position and could not serve as the mark.
    desc.fieldIndex = -1;

    desc.type = field.type;
    desc.decimals = field.decimals;
    desc.name = field.name;
    desc.caption = field.caption;
    // A null default stays null and an empty text stays an empty text; the two are passed on as
    // different values.
    desc.initialValue = field.defaultValue;
    desc.counting = field.counter ? 1 : 0;
    desc.readOnly = field.readOnly ? 1 : 0;
    desc.hidden = field.hidden ? 1 : 0;
    // The schema states the prohibition and the engine the permission, so this and the next line
    // turn the value round. NUMMER of the accounts has true in both columns and gets 0 for
    // allowEmpty and 0 for allowDuplicates.
    desc.allowEmpty = field.noEmpty ? 0 : 1;
    desc.allowDuplicates = field.unique ? 0 : 1;
    desc.runningNumber = field.runningNumber ? 1 : 0;
    // The source is given by field name, not by index. LAUFENDE_SUMME of the bookings gets
    // runningTotal 1 with BRUTTO_BETRAG as its source; without a source both members keep their
    // zero.
    if (field.runningSumOf) {
        desc.runningTotal = 1;
        desc.runningTotalSource = field.runningSumOf;
    }
    if (field.type == KORVAX_FIELD_LINK) {
        // Set for every link field, also for one without a target file such as KONTEN_ID of the
        // tax rates.
        desc.localLinkLookup = 1;
        if (field.linkFile) {
            // The folder is put in front here so that the schemas hold bare file names:
            // "Konten.dbd" becomes kLinkFolder followed by "Konten.dbd". The joined text needs an
            // owner outside this function, as a local string would be gone when the descriptor is
            // returned.
            linkPath = std::string(kLinkFolder) + field.linkFile;
            desc.linkDatabaseFile = linkPath.c_str();
            desc.linkDisplayField = field.linkField;
        }
    }
    return desc;
}

namespace {

// Gives the part after the last slash or backslash, so both path styles are understood.
// "a/b\Konten.dbd" gives "Konten.dbd", a bare name is returned whole, a path ending in a separator
// gives an empty text, and null counts as empty. The result is a view into the given path and is
// valid no longer than that path.
std::string_view FileNamePart(const char* path)
{
    std::string_view p = path ? path : "";
    const size_t cut = p.find_last_of("/\\");
    return cut == std::string_view::npos ? p : p.substr(cut + 1);
}

// Compares byte for byte, with regard to case, and treats null and empty as equal. The null check
// has to come first because a string_view must not be built from a null pointer. Since bytes are
// compared, texts with umlauts match only when both sides use the same encoding.
bool SameText(const char* a, const char* b) { return std::string_view(a ? a : "") == std::string_view(b ? b : ""); }

// The field stands at its index as the schema wants it.
bool InPlace(KORVAX_DB db, const SchemaField& field, const FieldDesc& want, GetFieldInfoFunction getFieldInfo)
{
    FieldDesc have;
    std::memset(&have, 0, sizeof have);
    // Any answer but 1, for instance because the table has fewer fields than this index, means the
    // field is not in place, and the caller goes on to add it.
    if (getFieldInfo(db, field.index, &have, nullptr) != 1) return false;
    // Name, type and caption count, but the default value and marks such as hidden, read-only or
    // unique do not. Changing only one of those in a schema leaves the field "in place", so
    // AddSchemaFields skips it and an existing table does not receive the change.
    if (!SameText(have.name, want.name) || have.type != want.type || !SameText(have.caption, want.caption))
        return false;
    // Decimals matter for number fields alone. Text, date and link rows carry a value in that
    // column too, and a difference there must not cause a needless change to the table.
    if (want.type == KORVAX_FIELD_NUMBER && have.decimals != want.decimals) return false;
    // Only the file names are compared, because the folder the engine reports may be written
    // differently from kLinkFolder. A link to Konten.dbd in another folder thus counts as the
    // same, while another file or display field does not.
    if (want.type == KORVAX_FIELD_LINK &&
        (FileNamePart(have.linkDatabaseFile) != FileNamePart(want.linkDatabaseFile) ||
         !SameText(have.linkDisplayField, want.linkDisplayField)))
        return false;
    return true;
}

} // namespace

// Brings the table to the schema field by field and returns false when addField is null or a field
// failed. A failure does not stop the loop, so later fields still get their turn and a false
// result can go with a table that was partly changed. The optional changed tells whether the
// engine answered 1 for at least one field; it is set in either case, also when the return value
// is false.
bool AddSchemaFields(KORVAX_DB db, const TableSchema& schema, AddFieldFunction addField,
                     GetFieldInfoFunction getFieldInfo, bool* changed)
{
    // Reset before the first return, so the caller can read it even when there is no addField.
    if (changed) *changed = false;
    if (!addField) return false;
    bool ok = true;
    for (const SchemaField& field : schema.fields) {
        // Declared inside the loop and before the descriptor, so each field has its own path and
        // it lives through both engine calls below.
        std::string linkPath;
        FieldDesc desc = MakeFieldDesc(field, linkPath);
        // Skipping fields that are right already keeps changed at false for a table that needs
        // nothing. Without getFieldInfo no comparison is possible and each field goes to the
        // engine. A schema that appends has no fixed positions, so looking at field.index would
        // compare with the wrong field.
        if (getFieldInfo && !schema.appendAtEnd && InPlace(db, field, desc, getFieldInfo)) continue;
        const int32_t position = schema.appendAtEnd ? -1 : field.index;
        // The last argument is 1 for fields that should be added only when new, and the engine
        // then answers 0 if the field exists. Rows marked keep pass 0, so the call also applies to
        // an existing field. The descriptor is not constant for the engine: it may enter the
        // field's index, which is read below.
        const int32_t result = addField(db, &desc, position, field.keep ? 0 : 1);
        if (result == 1 && changed) *changed = true;
        // Asks for a move only when the engine reported success, gave an index and that index is
        // not the wanted one. If a field meant for 20 comes back with 26, it is moved; if it comes
        // back with 20, or fieldIndex is still -1, nothing more happens.
        if (result == 1 && !schema.appendAtEnd && desc.fieldIndex >= 0 &&
            desc.fieldIndex != field.index) {
            // A new field is appended by the engine; it belongs at its index.
            FieldDesc move = MakeFieldDesc(field, linkPath);
            // The field exists by now, so the last argument must be 0; with 1 the engine would
            // treat it as already there and leave it at the end. The descriptor is built afresh
            // because the first call may have written into the old one.
            addField(db, &move, field.index, 0);
        }
        // 0 for an added-new field that exists already is the wanted outcome.
        if (result < 0 || (result == 0 && field.keep)) ok = false;
    }
    return ok;
}

} // namespace zlv
