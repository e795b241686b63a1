// Opening companies through the real engine in a temporary data folder.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "company_fixture.h"
#include "platform/file_lookup.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/chart_maintenance.h"
#include "zelvaro/base/company_lock.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/company_schema.h"

namespace zlvtest {
namespace {

namespace fs = std::filesystem;

// The fields of every company table as the schemas state them: file, index,
// name, caption, type, decimals (-1 none given), default, properties.
struct ExpectedField {
    // File name exactly as in the slots of CGlobal::CloseOrder; TableOf compares it including
    // case.
    const char* file;
    // Position passed to GetFieldInfo, so the order of the fields is tested along with their
    // contents.
    int index;
    const char* name;
    const char* caption;
    int type;
    int decimals;
    // nullptr and "" count as the same in the comparison, because the engine may report a missing
    // default either way.
    const char* defaultValue;
    // Free text that is searched for fixed words. A link must come last and be written as link to
    // "file" / FIELD, since the test cuts the target and the display field out of it.
    const char* properties;
};
// Umlauts are written as single-byte hex escapes. Some literals are split, as in "\xDC"
// "BERSCHU...", because a hex escape takes in every hex digit that follows and B would become part
// of the character. Indexes run from 0 without gaps within each file, so the last index plus one
// is the field count that the first test also checks.
const ExpectedField kExpectedFields[] = {
    {"Einstellungen.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Einstellungen.dbd", 1, "BELEGNUMMERNZAEHLER", "Belegnummer", 1, 0, "1", ""},
    {"Einstellungen.dbd", 2, "WIRTSCHAFTSJAHR", "Wirtschaftsjahr", 1, 0, "2002", ""},
    {"Einstellungen.dbd", 3, "NAME", "Name", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 4, "NAME2", "Name2", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 5, "STRASSE", "Strasse", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 6, "PLZ", "Plz", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 7, "ORT", "Ort", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 8, "LAND", "Land", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 9, "TELEFON", "Telefon", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 10, "FAX", "Fax", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 11, "EMAIL", "Email", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 12, "KONTENRAHMEN", "Kontenrahmen", 1, 0, "0", ""},
    {"Einstellungen.dbd", 13, "KONTENRAHMEN_FIRMA", "Kontenrahmen Firma", 2, -1, "0", ""},
    {"Einstellungen.dbd", 14, "KONTENRAHMEN_FIRMA_NAME", "Kontenrahmen Firmenname", 0, -1, "", ""},
    {"Einstellungen.dbd", 15, "LETZTER_MANDANT", "Letzter Mandant", 0, -1, "", ""},
    {"Einstellungen.dbd", 16, "\xDC" "BERSCHU\xDFRECHNUNG", "\xDC" "berschu\xDFrechnung", 2, -1, "1", ""},
    {"Einstellungen.dbd", 17, "FINANZAMT_NAME", "Finanzamt Name", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 18, "FINANZAMT_STRASSE", "Finanzamt Strasse", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 19, "FINANZAMT_PLZ", "Finanzamt PLZ", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 20, "FINANZAMT_ORT", "Finanzamt Ort", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 21, "FINANZAMT_BUNDESLAND", "Finanzamt Bundesland", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 22, "FINANZAMT_TELEFON", "Finanzamt Telefon", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 23, "FINANZAMT_FAX", "Finanzamt Fax", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 24, "FINANZAMT_EMAIL", "Finanzamt Email", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 25, "FINANZAMT_NUMMER", "Finanzamt Nummer", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 26, "FINANZAMT_STEUERNUMMER", "Finanzamt Steuernummer", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 27, "KONTONUMMERN_IM_BUCHUNGSDIALOG", "Kontonummern im Buchungsdialog", 2, -1, "1", ""},
    {"Einstellungen.dbd", 28, "BUCHUNGSTEXTE_ERFORDERLICH", "Buchungstexte erforderlich", 2, -1, "1", ""},
    {"Einstellungen.dbd", 29, "FLAGS", "Flags", 1, 0, "0", ""},
    {"Einstellungen.dbd", 30, "STB_EMAIL", "Steuerberater Email", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 31, "STB_KDNR", "Steuerberater Kundennummer", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 32, "SCHNELLBUCHEN", "Schnellbuchen", 2, -1, nullptr, ""},
    {"Einstellungen.dbd", 33, "NUTZEBUCHUNGSNUMMERN", "NutzeBuchungsnummern", 2, -1, nullptr, ""},
    {"Einstellungen.dbd", 34, "BANKIMPORTDATEN", "Bankimportdaten", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 35, "DATEV_BERATERNUMMER", "DATEVBeraternummer", 1, 0, "1", ""},
    {"Einstellungen.dbd", 36, "DATEV_BERATERNAME", "DATEVBeratername", 0, -1, "Berater", ""},
    {"Einstellungen.dbd", 37, "DATEV_MANDANTENNUMMER", "DATEVMandantennummer", 1, 0, "1", ""},
    {"Einstellungen.dbd", 38, "DATEV_NAMENSKUERZEL", "DATEVNamenskuerzel", 0, -1, "XY", ""},
    {"Einstellungen.dbd", 39, "DATEV_DATENTRAEGERNUMMER", "DATEVDatentraegernummer", 1, 0, "1", ""},
    {"Einstellungen.dbd", 40, "DATEV_ABRECHNUNGSNUMMER", "DATEVAbrechnungsnummer", 1, 0, "1", ""},
    {"Einstellungen.dbd", 41, "BASISFILTER", "BASISFILTER", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 42, "BENUTZERFILTER", "BENUTZERFILTER", 0, -1, nullptr, ""},
    {"Einstellungen.dbd", 43, "KONTENVERSION", "KONTENVERSION", 1, 0, "1", ""},
    {"Einstellungen.dbd", 44, "BELEGNUMMERN_ERFORDERLICH", "Belegnummern erforderlich", 2, -1, "0", ""},
    {"Buchungen.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Buchungen.dbd", 1, "BELEGDATUM", "Belegdatum", 5, -1, nullptr, ""},
    {"Buchungen.dbd", 2, "BUCHUNGSDATUM", "Buchungsdatum", 5, -1, "\\RVALUE:NOW", ""},
    {"Buchungen.dbd", 3, "BELEGNUMMER", "Belegnummer", 0, -1, nullptr, ""},
    {"Buchungen.dbd", 4, "BUCHUNGSTEXT", "Buchungstext", 0, -1, nullptr, ""},
    {"Buchungen.dbd", 5, "SOLLKONTO_NAME", "Soll-Konto", 7, 0, "-1", "hidden, link to \"Konten.dbd\" / NAME"},
    {"Buchungen.dbd", 6, "HABENKONTO_NAME", "Haben-Konto", 7, 0, "-1", "hidden, link to \"Konten.dbd\" / NAME"},
    {"Buchungen.dbd", 7, "BRUTTO_BETRAG", "Brutto", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 8, "NETTO_BETRAG", "Netto", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 9, "STEUERSATZ_IN_PROZENT", "Steuersatz (%)", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 10, "SOLLKONTO_NUMMER", "Soll-Konto-Nummer", 7, 0, "-1", "hidden, link to \"Konten.dbd\" / NUMMER"},
    {"Buchungen.dbd", 11, "HABENKONTO_NUMMER", "Haben-Konto-Nummer", 7, 0, "-1", "hidden, link to \"Konten.dbd\" / NUMMER"},
    {"Buchungen.dbd", 12, "STORNO", "Storno", 2, -1, "0", ""},
    {"Buchungen.dbd", 13, "IM_STAPEL", "Stapel", 2, -1, "0", ""},
    {"Buchungen.dbd", 14, "STEUERSATZ_NAME", "Steuersatz", 7, 2, "-1", "link to \"Steuersaetze.dbd\" / KURZBEZEICHNUNG"},
    {"Buchungen.dbd", 15, "BELEGNUMMERNZAEHLER", "BelegnummernZaehler", 1, 0, nullptr, ""},
    {"Buchungen.dbd", 16, "BELEGNUMMERN_ID", "BelegnummernId", 7, 0, "-1", "link to \"Belegnummern.dbd\" / KURZBEZEICHNUNG"},
    {"Buchungen.dbd", 17, "UST_SOLL", "Umsatzsteuer Soll", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 18, "UST_HABEN", "Umsatzsteuer Haben", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 19, "STEUERSCHL\xDCSSEL", "Steuerschl\xFCssel", 1, 0, nullptr, ""},
    {"Buchungen.dbd", 20, "LAUFENDE_NUMMER", "Laufende Nummer", 1, 0, nullptr, "running number"},
    {"Buchungen.dbd", 21, "IMPORT", "Importiert", 2, -1, "0", ""},
    {"Buchungen.dbd", 22, "SPLITBUCHUNGS_ID", "Splitbuchungs-ID", 1, 0, "-1", ""},
    {"Buchungen.dbd", 23, "IST_SPLIT", "Splitbuchung", 2, -1, "0", ""},
    {"Buchungen.dbd", 24, "LAUFENDE_SUMME", "Laufende Summe", 1, 2, nullptr, "running sum of BRUTTO_BETRAG"},
    {"Buchungen.dbd", 25, "STEUERAUTOMATIK", "Steuerautomatik", 2, -1, "1", ""},
    {"Buchungen.dbd", 26, "HABEN_NETTO", "Haben-Netto", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 27, "SOLL_NETTO", "Soll-Netto", 1, 2, nullptr, ""},
    {"Buchungen.dbd", 28, "HABENKONTO_NUMMER_SICHERUNG", "Haben-Kontonr.", 1, 0, nullptr, ""},
    {"Buchungen.dbd", 29, "SOLLKONTO_NUMMER_SICHERUNG", "Soll-Kontonr.", 1, 0, nullptr, ""},
    {"Buchungen.dbd", 30, "BELEG", "Beleg", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 31, "SPLIT_CHAIN", "Split Verkn\xFCpfung", 1, 2, nullptr, "hidden"},
    {"Buchungen.dbd", 32, "INVALID", "Ung\xFCltig", 2, -1, "0", "hidden"},
    {"Buchungen.dbd", 33, "SOLLKONTO_NAME_SICHERUNG", "Soll-Konto", 0, -1, nullptr, ""},
    {"Buchungen.dbd", 34, "HABENKONTO_NAME_SICHERUNG", "Haben-Konto", 0, -1, nullptr, ""},
    {"Buchungen.dbd", 35, "STEUERSATZ_NAME_SICHERUNG", "Steuersatzname Sicherung", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 36, "BELEGNUMMER_TEXT", "Belegnummer Text", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 37, "MERKE_BRUTTO", "Merke Brutto", 2, -1, "1", "hidden"},
    {"Buchungen.dbd", 38, "HABENKONTOTYP_SICHERUNG", "Habenkontotyp Sicherung", 1, 0, "", "hidden"},
    {"Buchungen.dbd", 39, "SOLLKONTOTYP_SICHERUNG", "Sollkontotyp Sicherung", 1, 0, "", "hidden"},
    {"Buchungen.dbd", 40, "STEUER_WERT", "Steuer", 1, 2, nullptr, "hidden"},
    {"Buchungen.dbd", 41, "KONTONAME", "Konto", 0, -1, nullptr, ""},
    {"Buchungen.dbd", 42, "KONTONUMMER", "Kontonummer", 1, 0, nullptr, ""},
    {"Buchungen.dbd", 43, "KONTONAME2", "Konto2", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 44, "KONTONUMMER2", "Kontonummer2", 1, 0, nullptr, "hidden"},
    {"Buchungen.dbd", 45, "KONTENTYP", "Kontentyp", 1, 0, nullptr, "hidden"},
    {"Buchungen.dbd", 46, "ORIGINALER_BUCHUNGSTEXT", "Originaler Buchungstext", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 47, "ANLAGEN_NAME", "Anlage", 7, 0, "-1", "link to \"anlagen.dbd\" / Titel"},
    {"Buchungen.dbd", 48, "IST_KONTOAUSZUG", "Kontoauszug", 2, -1, "0", "hidden"},
    {"Buchungen.dbd", 49, "EMPFAENGERTEXT", "Empfaengertext", 0, -1, nullptr, "hidden"},
    {"Buchungen.dbd", 50, "BASISKONTO", "Basiskonto", 1, 0, nullptr, "hidden"},
    {"Buchungen.dbd", 51, "KRELT_ID", "KreltID", 1, 0, nullptr, "hidden"},
    {"Konten.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only, hidden"},
    {"Konten.dbd", 1, "NAME", "Name", 0, -1, nullptr, "no empty, unique"},
    {"Konten.dbd", 2, "NUMMER", "Nummer", 1, 0, nullptr, "no empty, unique"},
    {"Konten.dbd", 3, "UMSATZSTEUER_POSITION", "USt.-Pos.", 1, 0, "", ""},
    {"Konten.dbd", 4, "KONTENTYP_ID", "Typ", 7, 0, "1", "link to \"Kontentypen.dbd\" / BEZEICHNUNG"},
    {"Konten.dbd", 5, "STEUERSATZ_ID", "Steuersatz", 7, 0, "2", "link to \"Steuersaetze.dbd\" / KURZBEZEICHNUNG"},
    {"Konten.dbd", 6, "ANZEIGEN", "Anzeigen", 2, -1, "1", ""},
    {"Konten.dbd", 7, "MARKIERT", "Markiert", 2, -1, "0", "hidden"},
    {"Konten.dbd", 8, "LETZTE_BUCHUNG", "Letzte Buchung", 5, -1, nullptr, ""},
    {"Konten.dbd", 9, "EB_AKTIVA", "Aktiva", 1, 2, nullptr, ""},
    {"Konten.dbd", 10, "EB_PASSIVA", "Passiva", 1, 2, nullptr, ""},
    {"Konten.dbd", 11, "SUMME_SOLL_IM_AUSGABEZEITRAUM", "Soll", 1, 2, nullptr, ""},
    {"Konten.dbd", 12, "SUMME_HABEN_IM_AUSGABEZEITRAUM", "Haben", 1, 2, nullptr, ""},
    {"Konten.dbd", 13, "SUMME_SOLL_BIS_AUSGABEZEITRAUM", "Soll", 1, 2, nullptr, ""},
    {"Konten.dbd", 14, "SUMME_HABEN_BIS_AUSGABEZEITRAUM", "Haben", 1, 2, nullptr, ""},
    {"Konten.dbd", 15, "SALDO_SOLL_IM_AUSGABEZEITRAUM", "Soll", 1, 2, nullptr, ""},
    {"Konten.dbd", 16, "SALDO_HABEN_IM_AUSGABEZEITRAUM", "Haben", 1, 2, nullptr, ""},
    {"Konten.dbd", 17, "SALDO_SOLL_BIS_AUSGABEZEITRAUM", "Soll", 1, 2, nullptr, ""},
    {"Konten.dbd", 18, "SALDO_HABEN_BIS_AUSGABEZEITRAUM", "Haben", 1, 2, nullptr, ""},
    {"Konten.dbd", 19, "BENUTZUNGSGRAD", "Hits", 1, 0, "0", ""},
    {"Konten.dbd", 20, "AUTOMATIKKONTO", "Datev-Automatik", 2, -1, "0", ""},
    {"Konten.dbd", 21, "NEU_ANGELEGT", "Neu angelegt", 2, -1, "0", ""},
    {"Konten.dbd", 22, "ZUSATZ", "Zusatz", 0, -1, nullptr, ""},
    {"Konten.dbd", 23, "ZEIGE_IM_EXPERTEN_MODUS", "Zeige im Expertenmodus", 2, -1, "1", ""},
    {"Konten.dbd", 24, "ZEIGE_IM_NICHT_EXPERTEN_MODUS", "Zeige im Nicht-Expertenmodus", 2, -1, "1", ""},
    {"Konten.dbd", 25, "DRUCK_FLAGS", "DruckFlags", 0, -1, "", "hidden"},
    {"Konten.dbd", 26, "E\xDCR_ZUORDNUNG", "E\xDCR Zuordnung", 1, 0, "", ""},
    {"Steuersaetze.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Steuersaetze.dbd", 1, "KURZBEZEICHNUNG", "Kurzbezeichnung", 0, -1, nullptr, ""},
    {"Steuersaetze.dbd", 2, "BEZEICHNUNG", "Bezeichnung", 0, -1, nullptr, ""},
    {"Steuersaetze.dbd", 3, "STEUERSATZ1_IN_PROZENT", "Steuersatz (%)", 1, 2, nullptr, "no empty"},
    {"Steuersaetze.dbd", 4, "STEUERSATZ2_IN_PROZENT", "Steuersatz 2(%)", 1, 2, nullptr, ""},
    {"Steuersaetze.dbd", 5, "STEUERSATZ1_GUELTIG_AB", "Steuersatz g\xFCltig ab", 5, -1, "1.4.1998", "no empty"},
    {"Steuersaetze.dbd", 6, "STEUERSATZ2_GUELTIG_AB", "Steuersatz 2 g\xFCltig ab", 5, -1, "", ""},
    {"Steuersaetze.dbd", 7, "PROZENT_ART", "Art", 1, 0, "0", "hidden"},
    {"Steuersaetze.dbd", 8, "KONTEN_ID", "Konto", 7, 0, "-1", "hidden; link with no target table and no display field, `resolveLocally` set"},
    {"Steuersaetze.dbd", 9, "ANZEIGEN", "Anzeigen", 2, -1, "1", ""},
    {"Steuersaetze.dbd", 10, "NEU_ANGELEGT", "Neu angelegt", 2, -1, "0", "hidden"},
    {"Belegnummern.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Belegnummern.dbd", 1, "KURZBEZEICHNUNG", "K\xFCrzel", 0, -1, nullptr, ""},
    {"Belegnummern.dbd", 2, "BEZEICHNUNG", "Bezeichnung", 0, -1, nullptr, ""},
    {"Belegnummern.dbd", 3, "ZAEHLERSTAND", "Z\xE4hlerstand", 1, 0, "1", ""},
    {"Belegnummern.dbd", 4, "ANZEIGEN", "Anzeigen", 2, -1, "1", ""},
    {"Belegnummern.dbd", 5, "GEGENKONTO_ID", "Konto", 7, 0, "-1", "link to \"Konten.dbd\" / NAME"},
    {"Belegnummern.dbd", 6, "SICHERE_GEGENKONTO", "Konto", 0, -1, nullptr, "hidden"},
    {"Belegnummern.dbd", 7, "JAHR", "Jahr", 1, 0, "2006", "hidden"},
    {"Buchungstexte.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Buchungstexte.dbd", 1, "BEZEICHNUNG", "Bezeichnung", 0, -1, nullptr, ""},
    {"Buchungstexte.dbd", 2, "SOLLKONTO_ID", "Soll-Konto", 7, 0, "-1", "link to \"Konten.dbd\" / NAME"},
    {"Buchungstexte.dbd", 3, "HABENKONTO_ID", "Haben-Konto", 7, 0, "-1", "link to \"Konten.dbd\" / NAME"},
    {"Buchungstexte.dbd", 4, "BETRAG", "Betrag", 1, 2, nullptr, ""},
    {"Buchungstexte.dbd", 5, "ANZEIGEN", "Anzeigen", 2, -1, "1", ""},
    {"Buchungstexte.dbd", 6, "SICHERE_HABENKONTO", "Habenkonto", 0, -1, nullptr, "hidden"},
    {"Buchungstexte.dbd", 7, "SICHERE_SOLLKONTO", "Sollkonto", 0, -1, nullptr, "hidden"},
    {"Buchungstexte.dbd", 8, "JAHR", "Jahr", 1, 0, "2006", "hidden"},
    {"anlagen.dbd", 0, "Datum", "Datum", 5, -1, nullptr, ""},
    {"anlagen.dbd", 1, "Titel", "Titel", 0, -1, nullptr, ""},
    {"anlagen.dbd", 2, "Jahre", "Jahre", 1, 0, nullptr, ""},
    {"anlagen.dbd", 3, "Betrag", "Betrag", 1, 2, nullptr, ""},
    {"anlagen.dbd", 4, "Anlagekonto", "Anlagekonto", 1, 0, nullptr, ""},
    {"anlagen.dbd", 5, "Konto", "Konto", 1, 0, nullptr, ""},
    {"anlagen.dbd", 6, "Anlagekontenname", "Anlagekonto", 0, -1, nullptr, ""},
    {"anlagen.dbd", 7, "Kontenname", "Konto", 0, -1, nullptr, ""},
    {"anlagen.dbd", 8, "Linear", "Linear", 2, -1, nullptr, ""},
    {"anlagen.dbd", 9, "Beweglich", "Beweglich", 2, -1, nullptr, ""},
    {"anlagen.dbd", 10, "Brutto", "Brutto", 2, -1, nullptr, ""},
    {"anlagen.dbd", 11, "Steuern", "Steuern", 1, 1, nullptr, ""},
    {"anlagen.dbd", 12, "Aktion", "Aktion", 1, 0, "-1", ""},
    {"anlagen.dbd", 13, "Datum Aktion", "Datum Aktion", 5, -1, nullptr, ""},
    {"anlagen.dbd", 14, "Kontenname Aktion", "Kontenname Aktion", 0, -1, nullptr, ""},
    {"anlagen.dbd", 15, "Kontonummer Aktion", "Kontonummer Aktion", 1, 0, nullptr, ""},
    {"anlagen.dbd", 16, "Betrag Aktion", "Betrag Aktion", 1, 2, nullptr, ""},
    {"anlagen.dbd", 17, "Brutto Aktion", "Brutto Aktion", 2, -1, nullptr, ""},
    {"anlagen.dbd", 18, "Steuern Aktion", "Steuern Aktion", 1, 1, nullptr, ""},
    {"anlagen.dbd", 19, "Erinnerungswert buchen", "Erinnerungswert buchen", 2, -1, "1", ""},
    {"anlagen.dbd", 20, "Aktionsname", "Aktionsname", 0, -1, nullptr, ""},
    {"anlagen.dbd", 21, "Restbuchwert", "Restbuchwert", 1, 2, nullptr, ""},
    {"anlagen.dbd", 22, "Afa kumuliert", "Afa kumuliert", 1, 2, nullptr, ""},
    {"anlagen.dbd", 23, "Betrag Netto", "Betrag Netto", 1, 2, nullptr, ""},
    {"EA.dbd", 0, "KONTONUMMER", "Nummer", 0, -1, "", ""},
    {"EA.dbd", 1, "KATEGORIE", "Kategorie", 0, -1, nullptr, ""},
    {"EA.dbd", 2, "UNTERKATEGORIE", "Unterkategorie", 0, -1, nullptr, ""},
    {"EA.dbd", 3, "SUMME", "Summe", 1, 2, "0.0", ""},
    {"EA.dbd", 4, "FORMATIERUNG", "Formatierung", 0, -1, nullptr, "hidden"},
    {"EA.dbd", 5, "BELEGDATUM", "Belegdatum", 5, -1, nullptr, ""},
    {"e\xFCr.dbd", 0, "KONTONUMMER", "Nummer", 1, 0, "", ""},
    {"e\xFCr.dbd", 1, "BETRAG", "Betrag", 1, 2, "", ""},
    {"e\xFCr.dbd", 2, "ZEILE", "Zeile", 1, 0, "", ""},
    {"e\xFCr.dbd", 3, "FORMATIERUNG", "Formatierung", 0, -1, nullptr, "hidden"},
    {"bilanz.dbd", 0, "TITEL", "Titel", 0, -1, nullptr, ""},
    {"bilanz.dbd", 1, "BETRAG", "Betrag", 0, -1, nullptr, ""},
    {"bilanz.dbd", 2, "DRUCK_FLAGS", "DruckFlags", 0, -1, "", "hidden"},
    {"Kassenbericht.dbd", 0, "Belegdatum", "Belegdatum", 5, -1, nullptr, ""},
    {"Kassenbericht.dbd", 1, "Nr.", "Nr.", 1, 0, nullptr, "running number"},
    {"Kassenbericht.dbd", 2, "Belegnummer", "Belegnummer", 0, -1, nullptr, ""},
    {"Kassenbericht.dbd", 3, "Buchungstext", "Buchungstext", 0, -1, nullptr, ""},
    {"Kassenbericht.dbd", 4, "Konto", "Konto", 0, -1, "", ""},
    {"Kassenbericht.dbd", 5, "Brutto", "Brutto", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 6, "Netto", "Netto", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 7, "Steuer (%)", "Steuer", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 8, "Vorsteuer", "Vorsteuer", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 9, "Umsatzsteuer", "Umsatzsteuer", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 10, "Summe", "Summe", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 11, "Haben", "Haben", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 12, "Soll", "Soll", 1, 2, "0.0", ""},
    {"Kassenbericht.dbd", 13, "DRUCK_FLAGS", "DruckFlags", 0, -1, "", "hidden (row-format field)"},
    {"Kontentypen.dbd", 0, "ID", "ID", 1, 0, nullptr, "counter, read-only"},
    {"Kontentypen.dbd", 1, "BEZEICHNUNG", "Bezeichnung", 0, -1, nullptr, ""},
};

// Plain substring search, so a word in the properties must not occur inside the wording of another
// property. "running number" and "running sum of" are kept distinct for that reason.
bool Has(const char* properties, const char* word) { return std::strstr(properties, word) != nullptr; }

// Finds the open handle for a table's file name through the slots of theGlobal, which pair a name
// with a pointer to the member. Returns null for an unknown name and also for a table that is not
// open, so callers check the result or have made sure that every slot is filled.
KORVAX_DB TableOf(const std::string& file)
{
    for (const auto& slot : CGlobal::CloseOrder())
        if (file == slot.fileName) return theGlobal.*slot.handle;
    return nullptr;
}

class OpenCompanyTest : public CompanyTest {};

// Follows one SKR03 company through its life: created by the wizard, compared with the schema
// field by field, checked for its seeded types, rates and accounts, then closed and opened again
// to show that a second opening adds nothing.
TEST_F(OpenCompanyTest, NewSkr03CompanyHasEveryTableWithItsSchema)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Muster GmbH", 0);
    // A choice is asked for, but the data folder holds no company yet, so the opening is expected
    // to end in the wizard. The message is picked with a condition because back() on an empty
    // vector is undefined.
    ASSERT_TRUE(Open(nullptr, true)) << (prompts.messages.empty() ? "" : prompts.messages.back());
    EXPECT_EQ(prompts.wizardRuns, 1);
    // A new company gets the receipt number wizard and no asset rebuild; the second opening below
    // expects the reverse.
    EXPECT_EQ(prompts.receiptWizardRuns, 1);
    EXPECT_EQ(prompts.assetRebuilds, 0);
    EXPECT_EQ(theGlobal.m_FirmenName, "Muster GmbH");
    // The path ends with a slash.
    EXPECT_EQ(theGlobal.m_FirmenPath, data + "Muster GmbH/");
    // Checks every slot first, so that a null from TableOf further down can only come from a file
    // name that no slot has.
    for (const auto& slot : CGlobal::CloseOrder()) EXPECT_NE(theGlobal.*slot.handle, nullptr) << slot.fileName;

    // Every field of every table, read back from the engine.
    for (const ExpectedField& e : kExpectedFields) {
        SCOPED_TRACE(std::string(e.file) + " " + e.name);
        KORVAX_DB table = TableOf(e.file);
        if (std::string(e.file) == "Konten.dbd") table = theGlobal.m_dbKonten07; // a copy with the same fields
        ASSERT_NE(table, nullptr);
        // Starts from the defaults for each row, so nothing from the previous field can remain in
        // the description and hide a difference.
        FieldDesc f = DefaultFieldDesc();
        ASSERT_EQ(theKorvaxApi.GetFieldInfo(table, e.index, &f, nullptr), 1);
        EXPECT_STREQ(f.name, e.name);
        EXPECT_STREQ(f.caption, e.caption);
        EXPECT_EQ(f.type, e.type);
        // A row with -1 states no decimals, so whatever the engine reports is accepted there.
        if (e.decimals >= 0) {
            EXPECT_EQ(f.decimals, e.decimals);
        }
        EXPECT_STREQ(f.initialValue ? f.initialValue : "", e.defaultValue ? e.defaultValue : "");
        // Each flag is compared in both directions: a flag that is set without its word in the row
        // fails just like a word without its flag. allowEmpty and allowDuplicates are permissions,
        // so "no empty" and "unique" correspond to 0.
        EXPECT_EQ(f.counting != 0, Has(e.properties, "counter"));
        EXPECT_EQ(f.readOnly != 0, Has(e.properties, "read-only"));
        EXPECT_EQ(f.hidden != 0, Has(e.properties, "hidden"));
        EXPECT_EQ(f.allowEmpty == 0, Has(e.properties, "no empty"));
        EXPECT_EQ(f.allowDuplicates == 0, Has(e.properties, "unique"));
        EXPECT_EQ(f.runningNumber != 0, Has(e.properties, "running number"));
        EXPECT_EQ(f.runningTotal != 0, Has(e.properties, "running sum of"));
        // The source field matters only for a running sum, which in the table above is
        // LAUFENDE_SUMME of Buchungen.dbd.
        if (f.runningTotal) {
            EXPECT_STREQ(f.runningTotalSource, "BRUTTO_BETRAG");
        }
        if (e.type == KORVAX_FIELD_LINK) {
            // Required of every link, including the one without a target table.
            EXPECT_NE(f.localLinkLookup, 0);
            const char* link = std::strstr(e.properties, "link to \"");
            if (link) {
                // The searched text link to " is 9 characters long, so link + 9 is the first
                // letter of the file name and the next quote ends it. From link to "Konten.dbd" /
                // NAME this gives Konten.dbd.
                const std::string target(link + 9, std::strchr(link + 9, '"'));
                // The engine may keep the path it resolved beside the table.
                const std::string path = f.linkDatabaseFile ? f.linkDatabaseFile : "";
                // Compares only the part after the last slash or backslash. Without a separator
                // find_last_of gives npos, npos + 1 wraps to 0, and the whole string is taken.
                EXPECT_EQ(path.substr(path.find_last_of("/\\") + 1), target);
                // Skips the last slash and the blank behind it, which leaves NAME in the example
                // above. This works as long as no display field contains a slash.
                const std::string shown = std::strrchr(e.properties, '/') + 2;
                EXPECT_STREQ(f.linkDisplayField, shown.c_str());
            } else {
                // KONTEN_ID of Steuersaetze.dbd comes here: its properties speak of a link but
                // quote no file, so the engine must report no target either.
                EXPECT_STREQ(f.linkDatabaseFile ? f.linkDatabaseFile : "", "");
            }
        }
    }
    // The table's field counts: nothing more than the schema.
    const std::pair<const char*, int> counts[] = {
        {"Einstellungen.dbd", 45}, {"Buchungen.dbd", 52}, {"Konten.dbd", 27}, {"Steuersaetze.dbd", 11},
        {"Belegnummern.dbd", 8},   {"Buchungstexte.dbd", 9}, {"anlagen.dbd", 24}, {"EA.dbd", 6},
        {"e\xFCr.dbd", 4},         {"bilanz.dbd", 3},     {"Kassenbericht.dbd", 14}, {"Kontentypen.dbd", 2}};
    // The loop above only looks at the indexes it knows; a surplus field at the end of a table
    // shows up only in these counts. Einstellungen.dbd, for instance, has rows 0 to 44 and
    // therefore 45 fields. A field added to a schema needs a new row and a higher count here.
    for (const auto& [file, count] : counts) EXPECT_EQ(theKorvaxApi.GetFieldSize(TableOf(file)), count) << file;

    // Account types 0-3, the default rates and the level.
    const char* const types[] = {"Einnahmen", "Ausgaben", "Neutral", "Anlagen"};
    // The record id is itself the type number that accounts store in KONTENTYP_ID. A template
    // account of type 2 is therefore "Neutral" and one of type 3 "Anlagen", and a different order
    // of creation would change the meaning of every account.
    for (int32_t id = 0; id < 4; ++id) EXPECT_EQ(Value(theGlobal.m_dbKontentypen, 1, id), types[id]) << id;
    EXPECT_EQ(Records(theGlobal.m_dbKontentypen).size(), 4u);
    const std::vector<int32_t> rates = Records(theGlobal.m_dbSteuersaetze);
    // Fatal, because rates[0] to rates[3] are used from here on.
    ASSERT_EQ(rates.size(), 4u);
    EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 1, rates[0]), "Ohne USt.");
    EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 1, rates[1]), "USt. erm\xE4\xDFigt");
    EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 1, rates[2]), "USt. normal");
    EXPECT_EQ(Value(theGlobal.m_dbSteuersaetze, 1, rates[3]), "USt. 16% alt");
    // The last day before and the first day of the 2007 change. The normal rate goes from 16 to 19
    // between them, while "USt. 16% alt" gives 0 on the first date and 16 on the second. These
    // whole numbers are exact as doubles, so comparing with == is fine.
    std::time_t d2006 = 0, d2007 = 0;
    zlv::MakeLocalDate(31, 12, 2006, d2006);
    zlv::MakeLocalDate(1, 1, 2007, d2007);
    EXPECT_EQ(theGlobal.GetSteuersatz(rates[2], &d2006), 16.0);
    EXPECT_EQ(theGlobal.GetSteuersatz(rates[2], &d2007), 19.0);
    EXPECT_EQ(theGlobal.GetSteuersatz(rates[3], &d2007), 16.0);
    EXPECT_EQ(theGlobal.GetSteuersatz(rates[3], &d2006), 0.0);
    // The schema's default for this field is 1, so 10 shows that the opening raised the level. The
    // stored record and the copy in memory are both checked, as they could drift apart.
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::KONTENVERSION, 0), "10");
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::KONTENVERSION], "10");
    EXPECT_EQ(Value(theGlobal.m_dbEinstellungen, CEinstellungen::NAME, 0), "Muster GmbH");

    // The chart is the SKR03 template; the 2007 accounts are in Konten07.
    EXPECT_GE(FindKontoByNummer("8400", &d2006), 0);
    EXPECT_GE(FindKontoByNummer("8400", &d2007), 0);
    // A negative result means that the number was not found. The date decides which accounts are
    // searched: 2176 is missing for 2006 and present for 2007, while 8400 from the template is
    // found for both.
    EXPECT_LT(FindKontoByNummer("2176", &d2006), 0);
    const int32_t k2176 = FindKontoByNummer("2176", &d2007);
    // Fatal, because the id is used to read the record next.
    ASSERT_GE(k2176, 0);
    // The number in brackets keeps two accounts apart that otherwise have the same text, 2176 and
    // 3660. NAME is a unique field, so they could not both be stored without it.
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, k2176), "Nicht abziehbare Vorsteuer 19 % (2176)");
    const int32_t k3660 = FindKontoByNummer("3660", &d2007);
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 1, k3660), "Nicht abziehbare Vorsteuer 19 % (3660)");
    // 8340 "Erlöse 16 % USt" takes the old 16 % rate, 8400 the normal one.
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 5, FindKontoByNummer("8340", &d2007)), std::to_string(rates[3]));
    // STEUERSATZ_ID is a link and its stored value is the id of the rate, so it is compared with
    // the id as text and not with a percentage.
    EXPECT_EQ(Value(theGlobal.m_dbKonten07, 5, FindKontoByNummer("8400", &d2007)), std::to_string(rates[2]));
    // A new account of a missing anchor stays at the top level; one with
    // its anchor present goes into the anchor's category.
    EXPECT_EQ(GetKontoKategorie("1575", &d2007), GetKontoKategorie("1576", &d2007));
    // Konten07 starts as a copy of Konten, so the difference in size is what the 2007 step added:
    // 96 - 4 = 92 accounts. A change to that list or to the small template chart changes this sum.
    EXPECT_EQ(Records(theGlobal.m_dbKonten07).size(), Records(theGlobal.m_dbKonten).size() + 96 - 4);
    // Account 4678 has no VAT.
    EXPECT_EQ(Value(theGlobal.m_dbKonten, 5, FindKontoByNummer("4678", &d2006)), std::to_string(rates[0]));

    // A second opening adds nothing and rebuilds the asset bookings.
    const size_t accounts07 = Records(theGlobal.m_dbKonten07).size();
    // The number of accounts had to be read before this call, because the table handles are gone
    // once the company is closed.
    theGlobal.CloseCompany();
    // Dropped so that the last check of the test sees only what the second opening reports.
    prompts.messages.clear();
    ASSERT_TRUE(Open("Muster GmbH"));
    // The counters are totals over the whole test: the rebuild ran for the first time now, and the
    // receipt wizard still stands at the one run from the creation.
    EXPECT_EQ(prompts.assetRebuilds, 1);
    EXPECT_EQ(prompts.receiptWizardRuns, 1);
    EXPECT_EQ(Records(theGlobal.m_dbKonten07).size(), accounts07);
    EXPECT_EQ(Records(theGlobal.m_dbSteuersaetze).size(), 4u);
    EXPECT_EQ(Records(theGlobal.m_dbKontentypen).size(), 4u);
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

// Creates the same kind of company with chart 1 and looks for numbers that exist in only one of
// the two charts, so a mix-up of the number columns is noticed.
TEST_F(OpenCompanyTest, NewSkr04CompanyGetsSkr04Numbers)
{
    MakeStandardTemplates();
    prompts.wizard = NewCompany("Nordlicht", 1);
    ASSERT_TRUE(Open(nullptr));
    std::time_t d2007 = 0;
    zlv::MakeLocalDate(1, 1, 2007, d2007);
    EXPECT_TRUE(theGlobal.IsSKR04());
    EXPECT_GE(FindKontoByNummer("4400", &d2007), 0);
    // 6871 is not in the small template, so finding it shows that the 2007 accounts were added
    // with their SKR04 numbers.
    EXPECT_GE(FindKontoByNummer("6871", &d2007), 0);
    EXPECT_LT(FindKontoByNummer("2176", &d2007), 0); // row 15 has no SKR04 number
    // The income account of SKR03; its counterpart 4400 was found above.
    EXPECT_LT(FindKontoByNummer("8400", &d2007), 0);
    // 95 - 4 = 91 additions, one less than for SKR03, because one row has no number in this chart.
    EXPECT_EQ(Records(theGlobal.m_dbKonten07).size(), Records(theGlobal.m_dbKonten).size() + 95 - 4);
}

// Shows how the folder of a new company is derived from the name typed in the wizard, including
// names that leave nothing usable and names already taken.
TEST_F(OpenCompanyTest, FolderNamesOfNewCompanies)
{
    MakeStandardTemplates();
    struct Case {
        const char* companyName;
        const char* folder;
    };
    // The order matters, since each case meets the folders of the earlier ones. "A/B*" loses the
    // forbidden characters and becomes "AB". "?*<>" has nothing left and falls back to "Mandant".
    // The empty name falls back too, but that is taken, so it gets "Mandant1", and ".." gets
    // "Mandant2". The last case asks for "AB", which the first one used, and gets "AB1".
    const Case cases[] = {{"A/B*", "AB"}, {"?*<>", "Mandant"}, {"", "Mandant1"}, {"..", "Mandant2"}, {"AB", "AB1"}};
    prompts.documentExists = true; // "Neue Firma" of the running program
    for (const Case& c : cases) {
        prompts.wizard = NewCompany(c.companyName, 0);
        ASSERT_TRUE(Open(nullptr)) << c.companyName;
        // The company's name is the name of its folder, not the text from the wizard.
        EXPECT_EQ(theGlobal.m_FirmenName, c.folder) << c.companyName;
        EXPECT_TRUE(fs::is_regular_file(data + c.folder + "/Buchungen.dbd")) << c.folder;
        // Lets the next case start without an open company.
        theGlobal.CloseCompany();
    }
    std::vector<std::string> companies;
    ListCompanies(companies, {"Standard", "Vorlagen"});
    // The count proves that the five cases left no further folders behind. "Standard", which holds
    // the templates in the same data folder, must not be listed as a company.
    EXPECT_EQ(companies.size(), std::size(cases));
}

// Fills every folder name the search may try, expects a clean refusal, then frees one name and
// expects success.
TEST_F(OpenCompanyTest, FolderNameAttemptsAreBounded)
{
    // With the templates in place a chart is available, so the refusal below can only come from
    // the folder names.
    MakeStandardTemplates();
    // "Voll" and "Voll1" to "Voll99" are taken: the hundredth attempt is the last.
    fs::create_directory(data + "Voll");
    // Together with "Voll" itself this takes 100 names, up to "Voll99".
    for (int i = 1; i < 100; ++i) fs::create_directory(data + "Voll" + std::to_string(i));
    prompts.wizard = NewCompany("Voll", 0);
    EXPECT_FALSE(Open(nullptr));
    // Fatal, because the message is read by index next.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], "F\xFCr die neue Firma 'Voll' konnte kein Ordner angelegt werden.");
    // The search must not go on to a 101st name.
    EXPECT_FALSE(fs::exists(data + "Voll100"));
    EXPECT_FALSE(theGlobal.IsOpen());
    // One free name more, and the same wizard succeeds.
    fs::remove(data + "Voll99");
    // The old refusal would otherwise make the final check for silence fail.
    prompts.messages.clear();
    ASSERT_TRUE(Open(nullptr));
    // The freed name is the last one in the search, so this also shows that the hundredth attempt
    // is really made.
    EXPECT_EQ(theGlobal.m_FirmenName, "Voll99");
    // Without an EÜR assignment template the opening says nothing about it.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages.front();
}

// Overwrites single table files with text and checks the two ways of dealing with it: a damaged
// master-data table stops the opening and brings back the previous company, a damaged evaluation
// table is replaced and the opening goes on.
TEST_F(OpenCompanyTest, TableThatCannotBeOpened)
{
    MakeStandardTemplates();
    for (const char* name : {"Alpha", "Beta"}) {
        prompts.wizard = NewCompany(name, 0);
        ASSERT_TRUE(Open(nullptr));
    }
    // The tables must be released before their files are overwritten below.
    theGlobal.CloseCompany();
    // Opening with "wb" empties the file first, so nothing of the real table survives behind the
    // text. The assertion inside leaves only the lambda, not the test.
    auto spoil = [&](const std::string& file) {
        std::FILE* f = std::fopen(zlv::fileSystemName(data + file).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("kein Datenbankinhalt, nur Text", f);
        std::fclose(f);
    };
    // A master-data table: the opening stops, names the table, and the
    // previous company is open again.
    spoil("Beta/Steuersaetze.dbd");
    // Alpha has to be open first, otherwise the failed opening of Beta would have nothing to
    // return to.
    ASSERT_TRUE(Open("Alpha"));
    prompts.messages.clear();
    EXPECT_FALSE(Open("Beta"));
    // Fatal, as back() needs at least one entry.
    ASSERT_FALSE(prompts.messages.empty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(prompts.messages.back(),
              "Die Tabelle 'Steuersaetze.dbd' der Firma 'Beta' konnte nicht ge\xF6" "ffnet werden. Die Firma wurde "
              "nicht ge\xF6" "ffnet.");
    // Name and path are both checked, because a return to Alpha that restored only one of them
    // would leave later file access in the wrong folder.
    EXPECT_TRUE(theGlobal.IsOpen());
    EXPECT_EQ(theGlobal.m_FirmenName, "Alpha");
    EXPECT_EQ(theGlobal.m_FirmenPath, data + "Alpha/");
    EXPECT_FALSE(IsCompanyLocked("Beta", false)); // Beta's lock was given back
    // Alpha's own table is overwritten next, so it may not be open at that moment.
    theGlobal.CloseCompany();

    // An evaluation table: a warning, the old file kept aside, a new one made.
    spoil("Alpha/EA.dbd");
    // Clears the refusal for Beta, so that the exact count below covers this opening alone.
    prompts.messages.clear();
    ASSERT_TRUE(Open("Alpha"));
    // One warning and no more: the opening succeeds, so a second message would be noise or a sign
    // of another damaged table.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("'EA.dbd'"), std::string::npos) << prompts.messages[0];
    EXPECT_NE(theGlobal.m_dbEA, nullptr);
    // Six fields is the full schema of EA.dbd, so the replacement is a complete table and not just
    // an empty file.
    EXPECT_EQ(theKorvaxApi.GetFieldSize(theGlobal.m_dbEA), 6);
    // The damaged file is kept under a new name, so its contents are not lost when the replacement
    // is made.
    EXPECT_TRUE(fs::exists(data + "Alpha/EA.dbd.defekt"));
}

// Builds a chain of three companies, Nord, Kopie and Eigen, each taking its chart from the one
// before. The chart number has to travel along it, because it decides whether the 2007 accounts
// are added and with which numbers.
TEST_F(OpenCompanyTest, ChartOfAnotherCompanyAnd2007Accounts)
{
    MakeStandardTemplates();
    std::time_t d2007 = 0;
    zlv::MakeLocalDate(1, 1, 2007, d2007);
    // Gives wizard answers that take the chart from a company. KONTENRAHMEN is always "0" here, so
    // any other value found after the opening was taken over from the source and not from the
    // wizard. Both lambdas copy the strings, so the inner one stays valid after this call.
    auto fromCompany = [](const std::string& name, const std::string& source) {
        return [=](CEinstellungen& record) {
            record[CEinstellungen::NAME] = name;
            record[CEinstellungen::KONTENRAHMEN] = "0";
            record[CEinstellungen::KONTENRAHMEN_FIRMA] = "1";
            record[CEinstellungen::KONTENRAHMEN_FIRMA_NAME] = source;
            record[CEinstellungen::UEBERSCHUSSRECHNUNG] = "1";
        };
    };
    prompts.documentExists = true; // "Neue Firma" of the running program
    // The SKR04 company lends its chart: the new company records SKR04 as
    // the source and gets the 2007 accounts with SKR04 numbers.
    prompts.wizard = NewCompany("Nord", 1);
    // Nord stays open while Kopie is created from it, so the source may be the company in use.
    ASSERT_TRUE(Open(nullptr));
    prompts.wizard = fromCompany("Kopie", "Nord");
    ASSERT_TRUE(Open(nullptr));
    EXPECT_EQ(theGlobal.m_FirmenName, "Kopie");
    // The wizard said "0"; "1" comes from Nord.
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN], "1");
    // Both are false although the recorded chart is 1. The difference from a company made by
    // NewCompany is KONTENRAHMEN_FIRMA = "1": a borrowed chart does not count as one of the two
    // standard charts.
    EXPECT_FALSE(theGlobal.IsSKR03());
    EXPECT_FALSE(theGlobal.IsSKR04());
    EXPECT_GE(FindKontoByNummer("6871", &d2007), 0);
    EXPECT_LT(FindKontoByNummer("2176", &d2007), 0); // no SKR03 number in an SKR04 chart

    // A chart of unknown source is left as it is.
    theKorvaxApi.SetData(theGlobal.m_dbEinstellungen, CEinstellungen::KONTENRAHMEN, "-1", -4, 0, nullptr, nullptr);
    // The source number was set to -1 just before, so the next company, which borrows from this
    // one, finds it in the stored settings.
    theGlobal.CloseCompany();
    prompts.wizard = fromCompany("Eigen", "Kopie");
    ASSERT_TRUE(Open(nullptr));
    EXPECT_EQ(theGlobal.m_FirmenName, "Eigen");
    // The unknown source is passed on as -1 and is not replaced by the "0" from the wizard.
    EXPECT_EQ(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN], "-1");
    const size_t accounts = Records(theGlobal.m_dbKonten).size();
    // Equal sizes mean that Konten07 is a plain copy: without a known chart there are no numbers
    // under which the 2007 accounts could be added.
    EXPECT_EQ(Records(theGlobal.m_dbKonten07).size(), accounts);
    EXPECT_LT(FindKontoByNummer("2176", &d2007), 0);
    theGlobal.CloseCompany();
    // Opens Eigen a second time, because the 2007 step could also run for an existing company. The
    // size must stay the same.
    ASSERT_TRUE(Open("Eigen"));
    EXPECT_EQ(Records(theGlobal.m_dbKonten07).size(), accounts);
}

// Covers two ways in which no company comes about: the wizard is confirmed but there is no chart
// for it, and the wizard is cancelled.
TEST_F(OpenCompanyTest, WizardCancelledOrNoChartLeavesNothing)
{
    // Without templates a new company cannot get a chart: it is not created.
    prompts.wizard = NewCompany("Ohne Vorlagen", 0);
    // MakeStandardTemplates was not called and SetUp points the template source at a folder below
    // the new data folder, so neither place offers a chart.
    EXPECT_FALSE(Open(nullptr));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("Kontenrahmen"), std::string::npos);
    // A folder left behind would show up as a company later and would block the name.
    EXPECT_FALSE(fs::exists(data + "Ohne Vorlagen"));
    // A cancelled wizard returns false at once.
    prompts.wizard = nullptr;
    // An empty wizard function makes ScriptedPrompts return false, which stands for the user
    // cancelling.
    EXPECT_FALSE(Open(nullptr));
    // The counter goes up before the cancel is decided, so the cancelled run is included.
    EXPECT_EQ(prompts.wizardRuns, 2);
    EXPECT_FALSE(theGlobal.IsOpen());
}

// Checks which company the chooser proposes, that the answer and not the proposal is opened, and
// that a name with path parts is turned down.
TEST_F(OpenCompanyTest, ChooserAndLastCompany)
{
    MakeStandardTemplates();
    for (const char* name : {"Alpha", "Beta"}) {
        prompts.wizard = NewCompany(name, 0);
        ASSERT_TRUE(Open(nullptr));
    }
    theGlobal.CloseCompany();
    // The last company is preselected; "Standard" in any case is ignored.
    zlv::ProfileStore().writeString("ZLV_MANDANT", "LASTCOMPANY", "Beta");
    // Differs from the remembered company on purpose: opening Alpha while Beta is preselected
    // shows that the answer counts. The chooser takes its answers from the front of this list and
    // removes each one it uses.
    prompts.choices = {"Alpha"};
    ASSERT_TRUE(Open(nullptr, true));
    EXPECT_EQ(prompts.chooserPreselected, "Beta");
    EXPECT_EQ(theGlobal.m_FirmenName, "Alpha");
    theGlobal.CloseCompany();
    zlv::ProfileStore().writeString("ZLV_MANDANT", "LASTCOMPANY", "standard");
    // An empty list makes the chooser return false.
    prompts.choices.clear();
    EXPECT_FALSE(Open(nullptr, true)); // chooser cancelled
    // Still "Beta" from the first run if the chooser had not been called again with a new value.
    // The profile says "standard" in lower case while the folder is "Standard", so the comparison
    // has to ignore case.
    EXPECT_EQ(prompts.chooserPreselected, "");
    // A name that is no folder name is never followed.
    EXPECT_FALSE(Open("../Alpha"));
    // Followed as a path this would lead to Beta, which exists, so the refusal comes from the form
    // of the name and not from a missing folder.
    EXPECT_FALSE(Open("Alpha/../Beta"));
    EXPECT_FALSE(theGlobal.IsOpen());
}

// A child process takes Beta's lock, and the parent checks that Beta is reported as locked, cannot
// be opened or deleted, and that Alpha stays open untouched. After the child has ended, Beta must
// open normally.
TEST_F(OpenCompanyTest, LockHeldByAnotherProcessKeepsThePreviousCompany)
{
    MakeStandardTemplates();
    for (const char* name : {"Alpha", "Beta"}) {
        prompts.wizard = NewCompany(name, 0);
        ASSERT_TRUE(Open(nullptr));
    }
    ASSERT_TRUE(Open("Alpha"));
    // Remembered so that the check after the refused opening can tell an untouched Alpha from one
    // that was closed and opened again.
    KORVAX_DB bookings = theGlobal.m_dbBuchungen;

    // Two pipes set the order: over ready the child says that it has tried to take the lock, over
    // release the parent lets it go. No waiting times are needed.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The lock object lives in this block and is held while the child blocks in read, so the lock
    // stays in place during all of the parent's checks. The byte sent back tells whether taking it
    // worked.
    if (child == 0) {
        zelvaro::CFileHandle lock;
        const bool held = zelvaro::TakeCompanyLock(lock, data + "Beta", "anna", "BUERO");
        char c = held ? '1' : '0';
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        // _exit leaves without running destructors or exit handlers. The child has copies of the
        // fixture, the open company and the temporary folder, and a normal return would let it go
        // on with the tests and clean up what the parent still uses.
        _exit(0);
    }
    char c = 0;
    // Blocks until the child has tried to take the lock; without this the parent could look too
    // early and find Beta free.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // Fatal, since nothing below means anything if the child did not get the lock.
    ASSERT_EQ(c, '1');

    EXPECT_TRUE(IsCompanyLocked("Beta", false));
    ASSERT_FALSE(ui.messages.empty());
    // User and machine are the two strings the child passed to TakeCompanyLock, so they have
    // travelled from one process to the other through the lock.
    EXPECT_EQ(ui.messages.back(), "Die Datei wird gerade von 'anna' auf BUERO benutzt!");
    // The opening reports the same text through the prompts, together with LockFailed, whereas
    // IsCompanyLocked above used the message box.
    EXPECT_FALSE(Open("Beta"));
    EXPECT_EQ(prompts.lockFailures, 1);
    EXPECT_EQ(prompts.messages.back(), "Die Datei wird gerade von 'anna' auf BUERO benutzt!");
    EXPECT_EQ(theGlobal.m_FirmenName, "Alpha");
    // The same handle as before: the lock is tested before Alpha is closed, so a refusal costs the
    // user nothing.
    EXPECT_EQ(theGlobal.m_dbBuchungen, bookings);
    EXPECT_TRUE(theGlobal.IsOpen());
    // Deleting a held company is refused.
    EXPECT_FALSE(DeleteCompany("Beta"));
    // The refused deletion must not have removed part of the company either.
    EXPECT_TRUE(fs::exists(data + "Beta/Buchungen.dbd"));

    (void)!write(release[1], &c, 1);
    int status = 0;
    // Waits until the child has really ended. Its lock goes with it, and checking right after the
    // release byte could still find Beta locked.
    waitpid(child, &status, 0);
    // Free again although the lock file is still there, as the next check shows: a lock that is
    // held counts, not the presence of the file.
    EXPECT_FALSE(IsCompanyLocked("Beta", true));
    EXPECT_TRUE(fs::exists(data + "Beta/.current_user")); // an old lock file stays
    // The leftover file must not prevent a normal opening.
    EXPECT_TRUE(Open("Beta"));
    // The child's copies of these descriptors went with its exit; these are the parent's own.
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

} // namespace
} // namespace zlvtest
