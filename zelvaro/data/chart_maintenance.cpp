/*
 * Maintains the chart of accounts and related tables of the open company, working directly on the
 * table handles in theGlobal. Most of the one-time steps compare the level stored in the settings
 * with a fixed number; that level is only read here, so such a step comes due again on every call
 * until the settings hold a higher one. Accounts up to 2006 and accounts from 2007 live in
 * separate tables, and the two reference dates choose which one a lookup searches.
 * MaintainAccountsTable ends by closing the older table, so nothing that needs its handle may
 * follow without reopening it, while the other functions leave their company tables open.
 */
#include "zelvaro/data/chart_maintenance.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/company_rules.h"
#include "zelvaro/data/korvax_api.h"

// Columns: SKR03 number and anchor, SKR04 number and anchor, name, type,
// rate in per cent, VAT return position, DATEV automatic account.
const Konto2007 kKonten2007[96] = {
    {"1518", "1517", "1186", "1184", "Geleistete Anzahlungen 19% VSt.", 1, 19.0f, 0, true},
    {"1563", "1565", "1413", "1410", "Aufzuteilende Vorsteuer aus innergemeinschaftlichem Erwerb 19 %", 2, 0.0f, 61, false},
    {"1566", "1565", "1416", "1415", "Aufzuteilende Vorsteuer 19%", 2, 0.0f, 66, false},
    {"1569", "1565", "1419", "1410", "Aufzuteilende Vorsteuer nach §§ 13a/13b UStG 19 %"_cp1252, 2, 0.0f, 67, false},
    {"1574", "1573", "1404", "1403", "Abziehbare Vorsteuer aus innergemeinschaftlichem Erwerb 19 %", 1, 0.0f, 61, false},
    {"1576", "1575", "1406", "1405", "Abziehbare Vorsteuer 19%", 1, 0.0f, 66, false},
    {"1577", "1579", "1407", "1408", "Abziehbare Vorsteuer nach § 13b UStG 19 %"_cp1252, 1, 0.0f, 67, false},
    {"1718", "1717", "3272", "3270", "Erhaltene, versteuerte Anzahlungen 19 % USt (Verbindlichkeiten)", 0, 19.0f, 81, true},
    {"1764", "1765", "3814", "3815", "Umsatzsteuer nicht fällig aus im Inland steuerpflichtigen EG-Lieferungen 19 %"_cp1252, 2, 0.0f, 0, false},
    {"1766", "1765", "3816", "3815", "Umsatzsteuer nicht fällig 19 %"_cp1252, 2, 0.0f, 0, false},
    {"1774", "1773", "3804", "3803", "Umsatzsteuer aus innergemeinschaftlichem Erwerb 19 %", 2, 0.0f, 0, false},
    {"1776", "1775", "3806", "3805", "Umsatzsteuer 19 %", 2, 0.0f, 0, false},
    {"1778", "1775", "3808", "3805", "Umsatzsteuer aus im Inland steuerpflichtigen EG-Lieferungen 19 %", 2, 0.0f, 0, false},
    {"1787", "1786", "3837", "3836", "Umsatzsteuer nach § 13b UStG 19 %"_cp1252, 2, 0.0f, 0, false},
    {"2176", "2175", "", "", "Nicht abziehbare Vorsteuer 19 %", 1, 19.0f, 0, false},
    {"2406", "2405", "6936", "6935", "Forderungsverluste 19 % USt (übliche Höhe)"_cp1252, 1, 19.0f, 81, true},
    {"2408", "2405", "6938", "6941", "Forderungsverluste aus im Inland steuerpflichtigen EG-Lieferungen 19 % USt (übliche Höhe)"_cp1252, 1, 19.0f, 81, true},
    {"3120", "3120", "5920", "5900", "Bauleistungen eines im Inland ansässigen Unternehmers 19 % Vorsteuer und 19 % Umsatzsteuer"_cp1252, 1, 0.0f, 84, true},
    {"3122", "3120", "5922", "5900", "Bauleistungen eines im Inland ansässigen Unternehmers 16 % Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 0.0f, 84, true},
    {"3125", "3120", "5925", "5925", "Leistungen eines im Ausland ansässigen Unternehmers 19 % Vorsteuer und 19 % Umsatzsteuer"_cp1252, 1, 0.0f, 52, true},
    {"3127", "3120", "5927", "5925", "Leistungen eines im Ausland ansässigen Unternehmers 16 % Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 0.0f, 52, true},
    {"3140", "3140", "5940", "5925", "Bauleistungen eines im Inland ansässigen Unternehmers ohne Vorsteuer und 19 % Umsatzsteuer"_cp1252, 1, 0.0f, 84, true},
    {"3142", "3140", "5942", "5925", "Bauleistungen eines im Inland ansässigen Unternehmers ohne Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 0.0f, 84, true},
    {"3145", "3140", "5945", "5925", "Leistungen eines im Ausland ansässigen Unternehmers ohne Vorsteuer und 19 % Umsatzsteuer"_cp1252, 1, 0.0f, 52, true},
    {"3147", "3140", "5947", "5925", "Leistungen eines im Ausland ansässigen Unternehmers ohne Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 0.0f, 52, true},
    {"3151", "3150", "5951", "5735", "Erhaltene Skonti aus Leistungen, für die als Leistungsempfänger die Steuer nach § 13b UStG geschuldet wird 19 % Vorsteuer und 19 % Umsatzsteuer "_cp1252, 1, 19.0f, 60, true},
    {"3340", "3400", "5340", "5400", "Wareneingang 16 % Vorsteuer", 1, 16.0f, 0, true},
    {"3400", "3400", "5400", "5400", "Wareneingang 19 % Vorsteuer", 1, 19.0f, 0, true},
    {"3425", "3425", "5425", "5425", "Innergemeinschaftlicher Erwerb 19 % Vorsteuer 19 % Umsatzsteuer", 1, 0.0f, 89, true},
    {"3433", "3425", "5433", "5425", "Innergemeinschaftlicher Erwerb 16 % Vorsteuer 16 % Umsatzsteuer", 1, 0.0f, 97, true},
    {"3435", "3435", "5435", "5436", "Innergemeinschaftlicher Erwerb ohne Vorsteuer und 19 % Umsatzsteuer", 1, 19.0f, 89, true},
    {"3436", "3435", "5436", "5436", "Innergemeinschaftlicher Erwerb ohne Vorsteuer und 16 % Umsatzsteuer", 1, 16.0f, 97, true},
    {"3440", "3440", "5440", "5440", "Innergemeinschaftlicher Erwerb von Neufahrzeugen von Lieferanten ohne Umsatzsteuer-Identifikationsnummer 19 % Vorsteuer und 19 % Umsatzsteuer", 1, 0.0f, 94, true},
    {"3441", "3440", "5441", "5440", "Innergemeinschaftlicher Erwerb von Neufahrzeugen von Lieferanten ohne Umsatzsteuer-Identifikationsnummer 16 % Vorsteuer und 16 % Umsatzsteuer", 1, 0.0f, 94, true},
    {"3505", "3505", "5505", "5500", "Wareneingang 5,5 % Vorsteuer", 1, 5.5f, 0, true},
    {"3540", "3540", "5540", "5500", "Wareneingang 10,7 % Vorsteuer", 1, 10.7f, 0, true},
    {"3565", "3540", "5565", "5425", "Waren aus einem Umsatzsteuerlager, § 13a UStG 19 % Vorsteuer und 19 % Umsatzsteuer"_cp1252, 1, 19.0f, 0, true},
    {"3566", "3540", "5566", "5425", "Waren aus einem Umsatzsteuerlager, § 13a UStG 16 % Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 16.0f, 0, true},
    {"3660", "3650", "5660", "5650", "Nicht abziehbare Vorsteuer 19 %", 1, 19.0f, 0, true},
    {"3720", "3720", "5720", "5723", "Nachlässe 19 % Vorsteuer"_cp1252, 1, 19.0f, 0, true},
    {"3722", "3720", "5722", "5723", "Nachlässe 16 % Vorsteuer"_cp1252, 1, 16.0f, 0, true},
    {"3725", "3725", "5725", "5725", "Nachlässe aus innergemeinschaftlichem Erwerb 19 % Vorsteuer und 19 % Umsatzsteuer "_cp1252, 1, 19.0f, 89, true},
    {"3726", "3725", "5726", "5725", "Nachlässe aus innergemeinschaftlichem Erwerb 16 % Vorsteuer und 16 % Umsatzsteuer"_cp1252, 1, 16.0f, 97, true},
    {"3736", "3735", "5736", "5735", "Erhaltene Skonti 19 % Vorsteuer", 1, 19.0f, 0, true},
    {"3748", "3735", "5748", "5735", "Erhaltene Skonti aus steuerpflichtigem innergemeinschaftlichem Erwerb 19 % Vorsteuer und 19 % Umsatzsteuer", 1, 19.0f, 89, true},
    {"3760", "3760", "5760", "5760", "Erhaltene Boni 19 % Vorsteuer", 1, 19.0f, 0, true},
    {"3764", "3760", "5764", "5760", "Erhaltene Boni 16 % Vorsteuer", 1, 16.0f, 0, true},
    {"3790", "3790", "5790", "5790", "Erhaltene Rabatte 19 % Vorsteuer", 1, 19.0f, 0, true},
    {"3794", "3790", "5794", "5790", "Erhaltene Rabatte 16 % Vorsteuer", 1, 16.0f, 0, true},
    {"4306", "4305", "6871", "6870", "Nicht abziehbare Vorsteuer 19 %", 1, 19.0f, 0, true},
    {"8196", "8196", "4186", "4185", "Erlöse aus Geldspielautomaten 19 % USt"_cp1252, 0, 19.0f, 51, true},
    {"8197", "8196", "4187", "4185", "Erlöse aus Geldspielautomaten 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8315", "8315", "4315", "4315", "Erlöse aus im Inland steuerpflichtigen EG-Lieferungen 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8330", "8315", "4330", "4315", "Erlöse aus im Inland steuerpflichtigen EG-Lieferungen 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8340", "8400", "4340", "4400", "Erlöse 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8400", "8400", "4400", "4400", "Erlöse 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8518", "8508", "4568", "4508", "Provisionsumsätze 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8519", "8508", "4569", "4508", "Provisionsumsätze 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8578", "8508", "4578", "4508", "Provision, sonstige Erträge 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8579", "8508", "4579", "4508", "Provision, sonstige Erträge 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8595", "8595", "4945", "4945", "Sachbezüge 19 % USt (Waren)"_cp1252, 0, 19.0f, 81, true},
    {"8596", "8595", "4944", "4945", "Sachbezüge 16 % USt (Waren)"_cp1252, 0, 16.0f, 51, true},
    {"8611", "8611", "4947", "4947", "Verrechnete sonstige Sachbezüge 19 % USt (z.B. Kfz-Gestellung)"_cp1252, 0, 19.0f, 81, true},
    {"8612", "8611", "4948", "4947", "Verrechnete sonstige Sachbezüge 16 % USt (z.B. Kfz-Gestellung)"_cp1252, 0, 16.0f, 51, true},
    {"8640", "8640", "4834", "4830", "Sonstige Erlöse betrieblich und regelmäßig 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8648", "8640", "4836", "4830", "Sonstige Erlöse betrieblich und regelmäßig 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8720", "8720", "4720", "4720", "Erlösschmälerungen 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8723", "8720", "4723", "4720", "Erlösschmälerungen 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8726", "8726", "4726", "4694", "Erlösschmälerungen aus im Inland steuerpflichtigen EG-Lieferungen 19 % USt"_cp1252, 0, 19.0f, 51, true},
    {"8729", "8726", "4729", "4694", "Erlösschmälerungen aus im Inland steuerpflichtigen EG-Lieferungen 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8736", "8735", "4736", "4735", "Gewährte Skonti 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8748", "8735", "4748", "4748", "Gewährte Skonti aus im Inland steuerpflichtigen EG-Lieferungen 19 % USt"_cp1252, 0, 19.0f, 51, true},
    {"8760", "8760", "4760", "4760", "Gewährte Boni 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8764", "8760", "4764", "4760", "Gewährte Boni 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8790", "8790", "4790", "4790", "Gewährte Rabatte 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8794", "8790", "4794", "4790", "Gewährte Rabatte 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8801", "8801", "6885", "6885", "Erlöse aus Verkäufen Sachanlagevermögen 19 % USt (bei Buchverlust)"_cp1252, 0, 19.0f, 81, true},
    {"8809", "8801", "6886", "6885", "Erlöse aus Verkäufen Sachanlagevermögen 16 % USt (bei Buchverlust)"_cp1252, 0, 16.0f, 51, true},
    {"8820", "8820", "4845", "4845", "Erlöse aus Verkäufen Sachanlagevermögen 19 % USt (bei Buchgewinn)"_cp1252, 0, 19.0f, 81, true},
    {"8826", "8820", "4846", "4845", "Erlöse aus Verkäufen Sachanlagevermögen 16 % USt (bei Buchgewinn)"_cp1252, 0, 16.0f, 51, true},
    {"8910", "8910", "4620", "4620", "Entnahme durch den Unternehmer für Zwecke außerhalb des Unternehmens (Waren) 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8914", "8910", "4627", "4620", "Entnahme durch den Unternehmer für Zwecke außerhalb des Unternehmens (Waren) 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8920", "8920", "4640", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8921", "8920", "4645", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 19 % USt (Kfz-Nutzung)"_cp1252, 0, 19.0f, 81, true},
    {"8922", "8920", "4646", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 19 % USt (Telefon-Nutzung)"_cp1252, 0, 19.0f, 81, true},
    {"8923", "8920", "4647", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8925", "8925", "4660", "4660", "Unentgeltliche Erbringung einer sonstigen Leistung 19 % USt", 0, 19.0f, 81, true},
    {"8928", "8925", "4667", "4660", "Unentgeltliche Erbringung einer sonstigen Leistung 16 % USt", 0, 16.0f, 51, true},
    {"8934", "8935", "4648", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 16 % USt (Kfz-Nutzung)"_cp1252, 0, 16.0f, 51, true},
    {"8935", "8935", "4686", "4686", "Unentgeltliche Zuwendung von Gegenständen 19 % USt"_cp1252, 0, 19.0f, 81, true},
    {"8938", "8935", "4688", "4686", "Unentgeltliche Zuwendung von Gegenständen 16 % USt"_cp1252, 0, 16.0f, 51, true},
    {"8940", "8940", "4680", "4680", "Unentgeltliche Zuwendung von Waren 19 % USt", 0, 19.0f, 81, true},
    {"8943", "8940", "4685", "4680", "Unentgeltliche Zuwendung von Waren 16 % USt", 0, 16.0f, 51, true},
    {"8948", "8948", "4649", "4640", "Verwendung von Gegenständen für Zwecke außerhalb des Unternehmens 16 % USt (Telefon-Nutzung)"_cp1252, 0, 16.0f, 51, true},
    {"9912", "9090", "9912", "9090", "Erhöhung der Entnahmen § 4 (4a) EStG **)"_cp1252, 2, 0.0f, 0, false},
    {"9913", "9090", "9913", "9090", "Gegenkonto zur Erhöhung der Entnahmen § 4 (4a) EStG (Haben)"_cp1252, 2, 0.0f, 0, false},
};

namespace {

// Lets the steps below report without being handed a prompts object: the installed one gets the
// text, and when none is installed a temporary default object takes it, so callers never have to
// test for null.
void Message(const std::string& text)
{
    if (CompanyPrompts* prompts = InstalledCompanyPrompts())
        prompts->Message(text);
    else
        CompanyPrompts().Message(text);
}

bool Exists(const std::string& path)
{
    // The path is converted and resolved before the test, so it must be passed in the program's
    // own form and not already converted. A folder of that name counts as existing too.
    struct stat info {};
    return ::stat(zlv::resolveFileName(zlv::fileSystemName(path)).c_str(), &info) == 0;
}

// Read from the settings at each call, not cached. A step guarded by "below n" is skipped once the
// stored level is n or more; at level 4, for example, steps 4 and 5 of the accounts pass are
// skipped but both layout moves still run.
int Level() { return theGlobal.m_Einstellungen.GetKontenversion(); }

// True when the company's chart is one of the two standard ones. Which of the two it is stands in
// a different setting, KONTENRAHMEN, so both have to be read before account numbers can be
// interpreted.
bool StandardChart() { return zlv::ReadInteger(theGlobal.m_Einstellungen[CEinstellungen::KONTENRAHMEN_FIRMA]) == 0; }

// Writes without looking at the stored value, so it suits one-time changes and freshly added
// records. Where an unchanged table must not be written again, use Update instead.
void Set(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    theKorvaxApi.SetData(table, field, value.c_str(), id, 0, nullptr, nullptr);
}

// Writes the value only when the stored one differs, so a table the opening
// finds as it should be stays unmodified and is not written again. True when
// it wrote.
bool Update(KORVAX_DB table, int field, const std::string& value, int32_t id)
{
    const char* stored = theKorvaxApi.GetData(table, field, id, 1, 0);
    // A field for which the engine returns null counts as different, so it is written even when
    // the new value is empty.
    if (stored && value == stored) return false;
    Set(table, field, value, id);
    return true;
}

// Groups under "Sachkonten" that step 1 leaves untouched. They are matched by name, ignoring case,
// so a group the user has renamed no longer matches and is treated like any other.
const char* const kShownCategories[] = {"Betriebsausgaben", "Einnahmen",    "Erhaltene Anzahlungen", "Finanzkonto",
                                        "Geleistete Anzahlungen", "Interimskonto", "Kapital", "Privat",
                                        "Saldovortrag", "Umsatzsteuervorauszahlung"};

} // namespace

// Three rows of the table share this one name, so the account number is added to tell them apart:
// SKR03 gives "Nicht abziehbare Vorsteuer 19 % (3660)" and SKR04 the same with "(5660)". The
// comparison is exact, including the space before the per cent sign; "Abziehbare Vorsteuer 19%"
// and all other names pass unchanged. Complete2007Accounts compares the stored name with this
// result, so changing the format renames these accounts at the next run.
std::string Konto2007Name(const Konto2007& row, const std::string& number)
{
    if (std::strcmp(row.name, "Nicht abziehbare Vorsteuer 19 %") == 0) return std::string(row.name) + " (" + number + ")";
    return row.name;
}

// The older accounts table must be open on entry and is closed on return. Steps 2 to 5 only change
// it in memory through this function's own calls; the closing step is what writes those changes.
// newCompany suppresses the template copy of step 4 and can silence the message of step 5, but the
// other steps run for new companies as well.
void MaintainAccountsTable(bool hadField23, bool newCompany, const CompanyTemplatePaths& paths)
{
    CGlobal& g = theGlobal;
    KORVAX_DB konten = g.m_dbKonten;
    const std::time_t* ref2006 = &g.m_Referenzdatum2006;

    // 1. Expert mode, once: outside the shown groups every account of
    // "Sachkonten" is left to expert mode.
    if (!hadField23) {
        // The 2006 date directs the search to the older accounts table, the same one that konten
        // refers to. A negative result means the category is missing, and then no account is
        // marked.
        const int32_t sachkonten = FindKategorie("Sachkonten", ref2006);
        if (sachkonten >= 0) {
            zlv::IdList children;
            zlv::ListEntries(konten, nullptr, children, 1, sachkonten, false);
            for (int32_t child : children) {
                // The engine writes the name into this buffer, so nameSize must match its length.
                // The string keeps its size of 4096 whatever is written, which is why the
                // comparison below uses c_str(), ending at the first zero byte, and not the string
                // itself. An entry whose category data cannot be read is passed over.
                std::string name(4096, '\0');
                CategoryInfo info = EmptyCategoryInfo();
                info.name = name.data();
                info.nameSize = 4096;
                if (!theKorvaxApi.GetCategoryInfo(konten, child, &info)) continue;
                bool shown = false;
                for (const char* keep : kShownCategories)
                    if (zlv::equalsNoCase(name.c_str(), keep)) shown = true;
                if (shown) continue;
                // The group record itself is marked first and then the entries listed below it;
                // marking only the group would leave its accounts with their old value.
                Set(konten, 24, "0", child);
                zlv::IdList below;
                zlv::ListEntries(konten, nullptr, below, 3, child, true);
                for (int32_t id : below) Set(konten, 24, "0", id);
            }
        }
        theKorvaxApi.Save(konten, nullptr);
    }

    // 2. Account types of the VAT accounts.
    if (StandardChart()) {
        // Pairs an account number with the value for field 4, the same field that takes the type
        // column of the 2007 accounts. With SKR03, account 1780 gets "1" and account 980 gets "2".
        // The same number means different accounts in the two charts, so the lists must stay
        // separate.
        struct Pair { int number; int type; };
        static const Pair kSkr03[] = {{1780, 1}, {1781, 1}, {1789, 1}, {1790, 1}, {1791, 1}, {980, 2},  {986, 2},
                                      {1570, 1}, {1571, 1}, {1572, 1}, {1573, 1}, {1574, 1}, {1575, 1}, {1576, 1},
                                      {1577, 1}, {1578, 1}, {1579, 1}, {1588, 1}};
        static const Pair kSkr04[] = {{3820, 1}, {3830, 1}, {1400, 1}, {1401, 1}, {1402, 1}, {1403, 1}, {1404, 1},
                                      {1405, 1}, {1406, 1}, {1407, 1}, {1408, 1}, {1409, 1}, {1433, 1}};
        const bool skr03 = zlv::ReadInteger(g.m_Einstellungen[CEinstellungen::KONTENRAHMEN]) == 0;
        const Pair* pairs = skr03 ? kSkr03 : kSkr04;
        const size_t n = skr03 ? std::size(kSkr03) : std::size(kSkr04);
        for (size_t i = 0; i < n; ++i) {
            // Accounts the company does not have are skipped, never created. The lookup uses the
            // 2006 date because konten is the older table; an id found in the 2007 table would
            // point at an unrelated record here.
            const int32_t id = FindKontoId(pairs[i].number, ref2006);
            if (id >= 0) Update(konten, 4, std::to_string(pairs[i].type), id);
        }
    }

    // 3. SKR03 account 4678 has no VAT.
    if (g.IsSKR03()) {
        const int32_t id = FindKontoId(4678, ref2006);
        // Field 5 holds the id of a record in the tax-rate table, not a percentage, so the rate of
        // 0 per cent has to be looked up first. Writing "0" directly would refer to whichever rate
        // has that id.
        if (id >= 0) Update(konten, 5, std::to_string(g.FindSteuersatz(0.0)), id);
    }

    // 0 stands for SKR03, and step 4 takes any other value for SKR04. That reading holds only
    // because the step also requires StandardChart().
    const int chart = static_cast<int>(zlv::ReadInteger(g.m_Einstellungen[CEinstellungen::KONTENRAHMEN]));
    // 4. Level below 2: accounts copied from the standard chart template.
    if (Level() < 2 && !newCompany && StandardChart()) {
        const std::string& path = chart == 0 ? paths.skr03Chart : paths.skr04Chart;
        KORVAX_DB chartTemplate = theKorvaxApi.OpenDB(path.c_str());
        int updated = 0, added = 0;
        zlv::IdList list;
        if (zlv::ListEntries(chartTemplate, nullptr, list)) {
            // The template handle is passed along so that each id is looked up in the table it was
            // listed from. Both counters are passed by reference and add up over the whole list
            // for the message. The six fields are the ones that hold name, number, VAT position,
            // type, rate and automatic flag in the 2007 accounts.
            for (int32_t id : list)
                g.CopyKontoFromTemplate(id, chart == 0, {1, 2, 3, 4, 5, 20}, true, updated, added, true, chartTemplate);
            char text[256];
            std::snprintf(text, sizeof text,
                          "Es wurden Wartungsarbeiten am Kontenrahmen durchgeführt.\n\n%d Konten wurden neu "
                          "eingefügt, %d Konten wurden aktualisiert."_cp1252,
                          added, updated);
            Message(text);
        }
        theKorvaxApi.CloseDB(chartTemplate);
    }

    // 5. Level below 3: the EÜR assignment of the accounts. No message when
    // the assignment template is missing or cannot be listed, nor for a new
    // company whose chart came from a template that already carries every
    // assignment (there was no maintenance to tell of).
    if (Level() < 3 && (g.IsSKR03() || g.IsSKR04())) {
        // The assignment differs by chart because its entries are matched by account number. A
        // company with neither chart does not reach this point.
        const std::string& path = g.IsSKR03() ? paths.skr03Euer : paths.skr04Euer;
        if (Exists(path)) {
            KORVAX_DB assignment = theKorvaxApi.OpenDB(path.c_str());
            zlv::IdList list;
            if (zlv::ListEntries(assignment, nullptr, list)) {
                // count covers every assignment whose account exists, changed only those where the
                // stored value differed. The message names count, while changed merely decides
                // whether a new company sees it: with 200 matches and no difference a new company
                // gets no message, an existing one is told 200.
                int count = 0, changed = 0;
                for (int32_t id : list) {
                    const char* number = theKorvaxApi.GetData(assignment, 0, id, 1, 0);
                    const char* line = theKorvaxApi.GetData(assignment, 1, id, 1, 0);
                    // A missing assignment becomes an empty string, so an account listed without
                    // one has its field 26 cleared instead of keeping an earlier value.
                    const std::string value = line ? line : "";
                    const int32_t konto = FindKontoByNummer(number ? number : "", ref2006);
                    if (konto < 0) continue;
                    if (Update(konten, 26, value, konto)) ++changed;
                    ++count;
                }
                char text[256];
                std::snprintf(text, sizeof text,
                              "Es wurden Wartungsarbeiten am Kontenrahmen durchgeführt.\n\nDie Konten wurden um "
                              "Zusätze für die EÜR-Zuordnung erweitert.\n%d Konten wurden dabei aktualisiert."_cp1252,
                              count);
                if (!newCompany || changed > 0) Message(text);
                // Concerns field 26, which the loop has just filled, in the list settings stored
                // under "Konten#1". It runs whenever the assignment could be listed, even if no
                // message was shown.
                theKorvaxApi.SetListDisplayFieldPos(konten, CGlobal::kKontenSort, -1, 50, 26);
            }
            theKorvaxApi.CloseDB(assignment);
        }
    }

    // 6. The engine saves the table as it closes it.
    theKorvaxApi.CloseDB(konten);
    // The closed handle must not stay in the shared object, where other code reads it directly and
    // where closing the company would meet it again. The table has to be reopened before accounts
    // up to 2006 can be used.
    g.m_dbKonten = nullptr;
}

// Returns 0 for SKR03, 1 for SKR04 and -1 when the chart is unknown, in which case
// Complete2007Accounts adds nothing. The company's actual chart takes precedence over the recorded
// one.
int ChartFor2007Accounts()
{
    const CGlobal& g = theGlobal;
    if (g.IsSKR03()) return 0;
    if (g.IsSKR04()) return 1;
    // A chart taken from another company: the standard chart recorded for it
    // when it was created, if any; an own chart of unknown source stays as
    // it is.
    const std::string& recorded = g.m_Einstellungen[CEinstellungen::KONTENRAHMEN];
    // Compared as text on purpose of the result: an empty or unexpected setting matches neither
    // value and ends at -1, so it cannot be mistaken for chart 0.
    if (recorded == "0") return 0;
    if (recorded == "1") return 1;
    return -1;
}

// Brings the 2007 table in line with kKonten2007, adding missing accounts and correcting existing
// ones. rate16AltId is the tax-rate record the caller wants on the 16 per cent accounts; it is
// stored as given, without a check. The table must be open, and it stays open.
void Complete2007Accounts(int32_t rate16AltId)
{
    CGlobal& g = theGlobal;
    KORVAX_DB konten = g.m_dbKonten07;
    const int chart = ChartFor2007Accounts();
    if (chart < 0 || !konten) return;
    const std::time_t* ref2007 = &g.m_Referenzdatum2007;
    // Saved only when an account was added or a value changed: at a
    // reopening every account is already as it should be.
    bool changed = false;
    for (const Konto2007& row : kKonten2007) {
        const std::string number = chart == 0 ? row.skr03 : row.skr04;
        // Some accounts exist in only one chart, such as 2176, which has no SKR04 number. Without
        // this test an account with an empty number would be looked up and possibly created.
        if (number.empty()) continue;
        int32_t id = FindKontoByNummer(number, ref2007);
        if (id < 0) {
            // The anchor is an existing account whose category the new one shares: with SKR03, a
            // missing 3340 is placed in the category of 3400. Number and anchor must come from the
            // same chart.
            const int32_t parent = GetKontoKategorie(chart == 0 ? row.skr03Anchor : row.skr04Anchor, ref2007);
            id = theKorvaxApi.AddRecord(konten, parent, nullptr, 0, nullptr, -1, 0, nullptr);
            // A failed insertion skips only this row; without the test the updates below would run
            // with a negative id.
            if (id < 0) continue;
            changed = true;
        }
        // Only rows with a rate of 16.0 take the caller's id. 10.7 rounds to 11 and 5.5 to 6, so
        // both are looked up like 19 per cent, by their unrounded value and as of 2007. The rate
        // column decides, not the name: 3127 mentions 16 per cent but carries 0.0 and gets the
        // zero rate.
        const int32_t rate = std::lround(row.rate) == 16 ? rate16AltId : g.FindSteuersatz(row.rate, ref2007);
        // The operator |= always evaluates its right side. Rewritten as changed || Update(...),
        // the first change would suppress all later writes. These lines also run for accounts that
        // already existed, so a user's own edits to these seven fields are replaced by the table's
        // values at the next run.
        changed |= Update(konten, 1, Konto2007Name(row, number), id);
        changed |= Update(konten, 2, number, id);
        changed |= Update(konten, 3, std::to_string(row.position), id);
        changed |= Update(konten, 4, std::to_string(row.type), id);
        changed |= Update(konten, 5, std::to_string(rate), id);
        changed |= Update(konten, 20, row.automatic ? "1" : "0", id);
        changed |= Update(konten, 21, "0", id);
    }
    if (changed) theKorvaxApi.Save(konten, nullptr);
}

void MoveLayouts(bool newCompany, const CompanyTemplatePaths& paths)
{
    if (newCompany) return;
    CGlobal& g = theGlobal;
    // A missing template or a table that is not open is passed over silently, because layouts are
    // an extra and the opening can go on without them.
    auto move = [](const std::string& path, KORVAX_DB target) {
        if (!Exists(path) || !target) return;
        // Templates are only read; the engine needs no write access to them.
        KORVAX_DB layouts = theKorvaxApi.OpenDB(path.c_str());
        if (!layouts) return;
        // The source comes first and the target second. Only the template is closed afterwards;
        // the company's table stays open and is not saved here.
        theKorvaxApi.MoveOptions(layouts, target);
        theKorvaxApi.CloseDB(layouts);
    };
    // The two moves are independent: below level 5 both run, at 5 or 6 only the journal layouts
    // are moved, and from 7 on neither.
    if (Level() < 5) move(paths.cashLayouts, g.m_dbKassenbericht);
    if (Level() < 7) move(paths.journalLayouts, g.m_dbBuchungen);
}

void AddNewBookingTexts(bool newCompany, const CompanyTemplatePaths& paths)
{
    CGlobal& g = theGlobal;
    // Existing companies get the new texts only with SKR03, new ones with any chart. A new company
    // that does not use SKR04 falls back to the SKR03 texts in the next line.
    if (Level() >= 9 || !(g.IsSKR03() || newCompany)) return;
    const std::string& path = g.IsSKR04() ? paths.skr04Texts : paths.skr03Texts;
    if (!Exists(path)) return;
    KORVAX_DB source = theKorvaxApi.OpenDB(path.c_str());
    if (!source) return;
    KORVAX_DB texts = g.m_dbBuchungstexte;
    // Records are copied below by field index, so both tables must have the same fields. Any
    // result other than 1 ends the step with the texts unchanged, after closing the source.
    if (theKorvaxApi.HasSameDataFields(texts, source, 1) != 1) {
        theKorvaxApi.CloseDB(source);
        return;
    }
    {
        zlv::IdList list;
        zlv::ListEntries(source, nullptr, list);
        const int32_t fields = theKorvaxApi.GetFieldSize(texts);
        for (int32_t id : list) {
            const char* name = theKorvaxApi.GetData(source, 1, id, 1, 0);
            const std::string nameText = name ? name : "";
            const char* year = theKorvaxApi.GetData(source, 8, id, 0, 0);
            // A text is a duplicate only by name and year together. This is what lets the step run
            // more than once without adding the same texts again.
            if (BuchungstextExists(nameText, year ? year : "")) continue;
            const int32_t added = theKorvaxApi.AddRecord(texts, -2, nullptr, 0, nullptr, -1, 0, nullptr);
            if (added < 0) continue;
            // Starts at 1, so field 0 of the new record is not overwritten with the template's
            // value. Fields without a value are written as empty strings.
            for (int32_t f = 1; f < fields; ++f) {
                const char* value = theKorvaxApi.GetData(source, f, id, 1, 0);
                Set(texts, f, value ? value : "", added);
            }
        }
    }
    theKorvaxApi.CloseDB(source);
    // The arrays belong together by position: field 7 goes with field 2, and field 6 with field 3.
    // The count passed below must match their length, and 8 is the field read as the year above.
    // The call has to come after the copying, which fills these fields from the template, and
    // before the save, so that its changes are stored along with the new texts.
    const int numbers[] = {7, 6}, ids[] = {2, 3};
    RelinkKontoIds(texts, 2, numbers, ids, 8);
    theKorvaxApi.Save(texts, nullptr);
}
