/*
 * Describes the reports as fixed tables and derives from them what a print needs. A command number
 * leads through CommandTable to a report type, and the type leads through ReportTypes to title,
 * variant, table and print setup. The remaining functions work on their arguments alone: they
 * build record filters, cut periods, expand page titles and settle the account range. The tables
 * are built at first use and stay constant, so pointers into them remain valid for the program
 * run.
 */
#include "zelvaro/reports/report_types.h"

#include <algorithm>

#include "platform/cp1252_literal.h"
#include "zelvaro/data/date_selection.h"
#include "zelvaro/data/einstellungen.h"

namespace zelvaro::reports {

namespace {

using T = ReportTable;
using E = ReportEngine;

constexpr const char* kJournal = "DruckDoppelteBJournal";
constexpr const char* kJournal2 = "DruckDoppelteBJournal2";
constexpr const char* kSusa = "DruckSummenUndSalden";
constexpr const char* kKasse = "DruckKassenbericht";

} // namespace

// Rows are found by their type, not by their position, and the numbers do not follow the variants:
// the totals lists run 8, 4, 2 for variants 0, 1, 2. A new type also needs a look at the number
// ranges tested in ReportIdOwner, PrintFilter, EvaluationMode and Prepare.
const std::vector<ReportTypeInfo>& ReportTypes()
{
    static const std::vector<ReportTypeInfo> types = {
        {0, zlv::cp1252<"Journal ausführlich">, 0, T::Buchungen, kJournal, -1, 1, E::None},
        {1, zlv::cp1252<"Buchungsstapel ausführlich">, 1, T::Buchungen, kJournal, -1, 1, E::None},
        {3, zlv::cp1252<"Buchungsstapel und Journal ausführlich">, 2, T::Buchungen, kJournal, -1, 1, E::None},
        {18, "Journal vereinfacht", 0, T::Buchungen, kJournal2, -1, 1, E::JournalVereinfacht},
        {19, "Buchungsstapel vereinfacht", 1, T::Buchungen, kJournal2, -1, 1, E::JournalVereinfacht},
        {20, "Buchungsstapel und Journal vereinfacht", 2, T::Buchungen, kJournal2, -1, 1, E::JournalVereinfacht},
        {8, "Summen - und Saldenliste", 0, T::Konten, kSusa, 25, 0, E::SummenUndSalden},
        {4, zlv::cp1252<"Summen - und Saldenliste für den Buchungsstapel">, 1, T::Konten, kSusa, 25, 0, E::SummenUndSalden},
        {2, zlv::cp1252<"Summen - und Saldenliste für alle Buchungen">, 2, T::Konten, kSusa, 25, 0, E::SummenUndSalden},
        {9, zlv::cp1252<"Einnahme- Überschussrechnung">, 0, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben},
        {10, zlv::cp1252<"Einnahme- Überschussrechnung für den Buchungsstapel">, 1, T::EA, "DruckEA", 4, 1,
         E::EinnahmenAusgaben},
        {11, zlv::cp1252<"Vorläufige Einnahme- Überschussrechnung">, 2, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben},
        {12, "Einnahmen/Ausgaben nach Buchungstexten", 0, T::EA, "DruckEA2", 4, 1, E::EinnahmenAusgaben},
        {13, zlv::cp1252<"Einnahmen/Ausgaben nach Buchungstexten für den Buchungsstapel">, 1, T::EA, "DruckEA2", 4, 1,
         E::EinnahmenAusgaben},
        {14, zlv::cp1252<"Einnahmen/Ausgaben nach Buchungstexten für alle Buchungen">, 2, T::EA, "DruckEA2", 4, 1,
         E::EinnahmenAusgaben},
        {15, zlv::cp1252<"Einnahmen/Ausgaben nach Buchungstexten (ausführlich)">, 0, T::EA, "DruckEA3", 4, 1,
         E::EinnahmenAusgaben},
        {16, zlv::cp1252<"Einnahmen/Ausgaben nach Buchungstexten (ausführlich) für den Buchungsstapel">, 1, T::EA,
         "DruckEA3", 4, 1, E::EinnahmenAusgaben},
        {17, zlv::cp1252<"Einnahmen/Ausgaben nach Buchungstexten (ausführlich) für alle Buchungen">, 2, T::EA, "DruckEA3",
         4, 1, E::EinnahmenAusgaben},
        {21, "BWA", 0, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben},
        {22, zlv::cp1252<"BWA für den Buchungsstapel">, 1, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben},
        {23, zlv::cp1252<"BWA für alle Buchungen">, 2, T::EA, "DruckEA", 4, 1, E::EinnahmenAusgaben},
        {24, "Kontobuch", 0, T::Kassenbericht, kKasse, 13, 3, E::Kontobuch},
        {25, zlv::cp1252<"Kontobuch für den Buchungsstapel">, 1, T::Kassenbericht, kKasse, 13, 3, E::Kontobuch},
        {26, zlv::cp1252<"Kontobuch für alle Buchungen">, 2, T::Kassenbericht, kKasse, 13, 3, E::Kontobuch},
        {30, zlv::cp1252<"Ausfüllhilfe Anlage EÜR">, 0, T::Euer, "csEURView", 3, 0, E::None},
        {31, zlv::cp1252<"Ausfüllhilfe Anlage EÜR für den Buchungsstapel">, 1, T::Euer, "csEURView", 3, 0, E::None},
        {32, zlv::cp1252<"Ausfüllhilfe Anlage EÜR für alle Buchungen">, 2, T::Euer, "csEURView", 3, 0, E::None},
    };
    return types;
}

// A linear search that returns null for a number without a row, such as 5. The result points into
// the constant table and must not be freed.
const ReportTypeInfo* FindReportType(int type)
{
    for (const ReportTypeInfo& info : ReportTypes())
        if (info.type == type) return &info;
    return nullptr;
}

// Type 24 gives "Kontobuch in EUR " with the blank at the end. An unknown type still gets a title
// rather than an empty one.
std::string ReportTitle(int type)
{
    const ReportTypeInfo* info = FindReportType(type);
    return std::string(info ? info->title : zlv::cp1252<"Ungültige Ausgabe">) + " in EUR ";
}

// An unknown type falls back to 0, the journal variant, so this result cannot be used to test
// whether a type exists.
int ReportVariant(int type)
{
    const ReportTypeInfo* info = FindReportType(type);
    return info ? info->variant : 0;
}

// Tells the callback how to release the id list of a type. The ranges mirror the branches in
// Prepare that create the lists; a type added there has to be added here as well.
IdOwner ReportIdOwner(int type)
{
    if (type == 2 || type == 4 || type == 8 || (type >= 9 && type <= 17) || (type >= 21 && type <= 23))
        return IdOwner::Engine;
    if (type >= 24 && type <= 26) return IdOwner::Program;
    return IdOwner::None;
}

namespace {

// stapelType applies in Stapel mode and type otherwise. Where both are equal, the mode has no
// influence.
struct CommandType {
    int command, type, stapelType;
};

const std::vector<CommandType>& CommandTable()
{
    static const std::vector<CommandType> table = {
        {32782, 0, 0},    {32830, 18, 18},  {32783, 1, 1},    {32831, 19, 19},  {32800, 3, 3},
        {32832, 20, 20},  {32814, 8, 8},    {32813, 4, 4},    {32815, 2, 2},    {32816, 9, 9},
        {32817, 10, 10},  {32818, 11, 11},  {32821, 12, 12},  {32822, 13, 13},  {32823, 14, 14},
        {32824, 15, 15},  {32825, 16, 16},  {32826, 17, 17},  {32837, 21, 21},  {32838, 22, 22},
        {32839, 23, 23},  {32840, 24, 24},  {32841, 25, 25},  {32842, 26, 26},
        // Tool pane: "Journal" and "Stapel" always, the others by the Stapel mode.
        {10000, 0, 0},    {10001, 1, 1},    {10002, 8, 4},    {10003, 9, 10},   {10004, 12, 13},
        {10005, 21, 22},  {10006, 24, 25},
        // Anlage EÜR.
        {32863, 30, 30},  {32864, 31, 31},  {32865, 32, 32},
    };
    return table;
}

} // namespace

// Command 10002 gives type 8, or 4 in Stapel mode, while 32814 gives 8 in both. An unknown command
// gives -1, which is no report type.
int ReportTypeOfCommand(int command, bool stapelMode)
{
    for (const CommandType& c : CommandTable())
        if (c.command == command) return stapelMode ? c.stapelType : c.type;
    return -1;
}

const std::vector<int>& ReportCommands()
{
    // Derived from CommandTable, so a command added there appears here without a second list to
    // maintain.
    static const std::vector<int> commands = [] {
        std::vector<int> list;
        for (const CommandType& c : CommandTable()) list.push_back(c.command);
        return list;
    }();
    return commands;
}

// Types 15 to 17, which the account book also runs through BerechneKontenInfo, have mode 1. Any
// type outside 12 to 17 has mode 0.
int EvaluationMode(int type)
{
    if (type >= 12 && type <= 14) return 2;
    if (type >= 15 && type <= 17) return 1;
    return 0;
}

bool IsBwa(int type) { return type >= 21 && type <= 23; }
// Covers types 9 to 11 only; the Anlage EÜR types 30 to 32 are not included.
bool IsEuer(int type) { return type >= 9 && type <= 11; }

// Variant 2 and any other value leave out the IM_STAPEL condition, so journal and Stapel bookings
// both match. Invalid bookings are excluded in each case.
const char* VariantFilter(int variant)
{
    switch (variant) {
    case 0: return "\\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0}";
    case 1: return "\\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0}";
    default: return "\\eval{INVALID|=|0}";
    }
}

// The date filter's trailing blanks and semicolons are removed because more terms follow it: "X; "
// becomes "X and ...", closed by a single semicolon at the end. The journal types need at least
// one date term, since theirs are joined to it by "and".
std::string PrintFilter(int type, const std::string& belegdatumFilter)
{
    std::string filter = belegdatumFilter;
    while (!filter.empty() && (filter.back() == ' ' || filter.back() == ';')) filter.pop_back();
    // The main record of a split booking is no posting of its own: its
    // parts are printed, so the totals count the booking once.
    const std::string postings = " and (\\eval{IST_SPLIT|<>|1} or \\eval{SPLITBUCHUNGS_ID|<>|-1|1});";
    switch (type) {
    case 0: case 18: return filter + " and \\eval{IM_STAPEL|=|0} and \\eval{INVALID|=|0}" + postings;
    case 1: case 19: return filter + " and \\eval{IM_STAPEL|=|1} and \\eval{INVALID|=|0}" + postings;
    case 3: case 20: return filter + " and \\eval{INVALID|=|0}" + postings;
    // The totals lists print the marked accounts; the date terms are not used for them.
    case 2: case 4: case 8: return "\\eval{MARKIERT|=|1};";
    default: return "";
    }
}

// Moves the end only for a period that starts in 2006 or earlier and ends in 2007 or later. 1 July
// 2006 to 30 June 2007 ends on 31 December 2006 and returns true; 2005 to 2006 and 2007 to 2008
// stay as they are. On false, to is unchanged.
bool CutAtEnd2006(std::time_t from, std::time_t& to)
{
    const int fromYear = zlv::YearOf(from), toYear = zlv::YearOf(to);
    if (fromYear == toYear || fromYear > 2006 || toYear < 2007) return false;
    std::time_t end = 0;
    if (!zlv::MakeLocalDate(31, 12, 2006, end)) return false;
    to = end;
    return true;
}

// One mark is enough. "<->" counts too although it expands to nothing, so a title can be left
// blank on purpose without getting the default.
bool IsTitleTemplate(const std::string& text)
{
    for (const char* mark : {"<DATUMSBEREICH>", "<TITEL>", "<MANDANT>", "<STEUERNR>", "<->"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}

namespace {

void ReplaceAll(std::string& text, const std::string& mark, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that contains the mark itself does
    // not cause an endless loop. The mark must not be empty.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

// Removes blanks at both ends but not tabs. In "  Ab c " the first non-blank is at 2 and the last
// at 5, so 4 characters remain: "Ab c". A text of blanks only gives an empty string.
std::string TrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// The marks are replaced one after another, so a mark inside an inserted value is expanded if its
// turn comes later: "<->" in a company name disappears.
std::string ExpandTitle(const std::string& text, const TitleValues& values)
{
    std::string out = text;
    ReplaceAll(out, "<DATUMSBEREICH>", values.period);
    ReplaceAll(out, "<TITEL>", values.title);
    ReplaceAll(out, "<MANDANT>", values.company);
    ReplaceAll(out, "<STEUERNR>", values.taxNumber);
    ReplaceAll(out, "<->", "");
    return out;
}

// A text without any mark is not kept as a fixed title but replaced by the default template:
// "Meine Firma" as the first title becomes "<MANDANT>". The store flags tell the caller which
// templates were replaced.
TitleResult MakeTitles(const std::string& template1, const std::string& template2, const TitleValues& values)
{
    TitleResult r;
    const bool is1 = IsTitleTemplate(template1), is2 = IsTitleTemplate(template2);
    // Trimming affects the expanded first title but does not set storeTemplate1, so the caller's
    // own template stays as it was.
    r.template1 = TrimBlanks(template1);
    r.template2 = template2;
    if (!is1) {
        r.template1 = "<MANDANT>";
        r.storeTemplate1 = true;
    }
    if (!is2) {
        r.template2 = "<TITEL>, <DATUMSBEREICH>";
        r.storeTemplate2 = true;
    }
    r.text1 = ExpandTitle(r.template1, values);
    r.text2 = ExpandTitle(r.template2, values);
    return r;
}

// A bound that reads as 0 takes the value of the other one, so a single number selects one
// account. Bounds in the wrong order are swapped: 500 and 100 give 100 to 500. The result is false
// when both read as 0 and all is not set.
bool KontobuchRange(const std::string& fromText, const std::string& toText, bool all, long& first, long& last)
{
    // A typed "0" means from the first account, so "0" and "500" give 1 to 500. Without this step
    // the start would take the value of the end, and only account 500 would be selected.
    const std::string from = fromText == "0" ? "1" : fromText;
    first = zlv::ReadInteger(from);
    last = zlv::ReadInteger(toText);
    if (first == 0) first = last;
    if (last == 0) last = first;
    // This overrides whatever was typed and comes after the reading, so empty bounds do not matter
    // here.
    if (all) {
        first = 1;
        last = 100000;
    }
    if (first > last) std::swap(first, last);
    return first != 0;
}

} // namespace zelvaro::reports
