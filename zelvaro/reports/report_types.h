#pragma once
// The report types of the "Berichte" menu and the tool pane: which company
// table each prints with which print set-up, row-format field and flags,
// which engine fills it, the filter and page titles the print callback
// gives, and the cut of a period at the end of 2006 (the accounts of 2006
// and of 2007 live in different tables). Plain rules, no engine calls.

#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::reports {

// The company table a report type prints.
enum class ReportTable { Buchungen, Konten, EA, Kassenbericht, Euer };

// What the print callback runs at code 1.
enum class ReportEngine { None, JournalVereinfacht, SummenUndSalden, EinnahmenAusgaben, Kontobuch };

// Who owns the id array the callback hands the engine.
enum class IdOwner { None, Engine, Program };

struct ReportTypeInfo {
    int type;
    const char* title;       // 1252
    int variant;             // 0 journal, 1 Stapel, 2 both
    ReportTable table;
    const char* setup;       // print set-up stored in the table
    int rowFormatField;      // -1 none
    int flags;               // KORVAX_PrintTable flags
    ReportEngine engine;
};

// Every report type in menu order; null for a type not in the table.
const std::vector<ReportTypeInfo>& ReportTypes();
const ReportTypeInfo* FindReportType(int type);

// "<title> in EUR ", "Ungültige Ausgabe in EUR " for an unknown type.
std::string ReportTitle(int type);
// The variant (0 for an unknown type).
int ReportVariant(int type);
// The id array owner at callback code 3.
IdOwner ReportIdOwner(int type);

// The report type a menu command or tool-pane button runs (-1 for none);
// the buttons follow the Stapel mode.
int ReportTypeOfCommand(int command, bool stapelMode);
// Every report command of the "Berichte" menu and the tool pane.
const std::vector<int>& ReportCommands();

// Income/expense evaluation modes: 0 one line per account, 1 per account,
// text and date, 2 per account and text.
int EvaluationMode(int type);
bool IsBwa(int type);
bool IsEuer(int type);

// Bookings filter of a variant: journal, Stapel or both, never invalid ones.
const char* VariantFilter(int variant);

// The print filter of code 1 from the receipt-date terms of the period.
std::string PrintFilter(int type, const std::string& belegdatumFilter);

// Cuts a period that starts in 2006 or earlier and ends in 2007 or later at
// 31.12.2006 00:00; true when to was changed.
bool CutAtEnd2006(std::time_t from, std::time_t& to);

// Page titles of code 1. A template counts when it holds a placeholder;
// otherwise the default replaces it and must be stored back.
struct TitleValues {
    std::string period, title, company, taxNumber;
};
struct TitleResult {
    std::string template1, template2;    // the templates in use
    bool storeTemplate1 = false, storeTemplate2 = false;
    std::string text1, text2;
};
bool IsTitleTemplate(const std::string& text);
std::string ExpandTitle(const std::string& text, const TitleValues& values);
TitleResult MakeTitles(const std::string& template1, const std::string& template2, const TitleValues& values);

// The account range of the account book from the dialog's two number texts
// and its all-accounts flag; false when no account can be in range.
bool KontobuchRange(const std::string& fromText, const std::string& toText, bool all, long& first, long& last);

} // namespace zelvaro::reports
