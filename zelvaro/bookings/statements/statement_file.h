#pragma once
// Bank statement files: the text export of a bank or home-banking program
// read in two stages. The reader finds the field separator, the header line
// and the block of data lines; the converter maps the header names of one of
// five bank layouts to column codes and turns each data line into a
// statement line (`CBuchDaten1`).
//
// Statement files are outside input: the reader refuses files above
// kMaxStatementFileSize (saying so) and files holding a NUL byte, takes the
// bytes as UTF-8 when they begin with its byte order mark or are well-formed
// UTF-8 beyond ASCII and as Windows-1252 otherwise, and lets a field in
// double quotes hold the separator. Every line the converter leaves out is
// counted with its reason; texts longer than a booking takes are cut
// (kMaxBookingTextLength) and counted.

#include "platform/cp1252_literal.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zelvaro::statements {

// The bank layouts by their index in the dialog's bank box.
enum Bank : int { DeutscheBank = 0, Postbank = 1, DresdnerBank = 2, Starmoney = 3, Sparkasse = 4 };
inline constexpr int kBankCount = 5;
// The item texts of the bank box, in index order.
const char* BankName(int bank);
// The header names a layout knows; the column code is the position.
const std::vector<std::string>& BankColumns(int bank);
// The column code of a header name in a layout (letter case ignored), -1
// when the layout does not know it.
int ColumnCode(int bank, std::string_view name);

inline constexpr size_t kMaxStatementFileSize = 32u * 1024u * 1024u;
inline constexpr const char* kStatementTooLarge =
    "Die Datei ist zu groß für einen Kontoauszug: Gelesen werden Dateien bis 32 MB."_cp1252;

// One statement line.
struct CBuchDaten1 {
    std::time_t m_Datum = 0;
    bool m_HatDatum = false;
    std::string m_DatumText;       // day.month.four-digit year
    std::string m_Kontonummer;     // NUMMER of the counter account, empty until found or typed
    std::string m_Betrag;          // without sign, decimal point, no thousands separators
    bool m_Einnahme = false;       // money came in
    std::string m_Buchungstext;
    std::string m_Empfaenger;      // payee: the other party
    std::string m_EmpfaengerPostbank;   // "Postbank": column "Empfänger"
    std::string m_AuftraggeberPostbank; // "Postbank": column "Auftraggeber"
    std::string m_BuchungstextLabel;    // a booking text found for the line, or typed to be stored
};

// One field of a line as split: the text and whether it stood in double
// quotes (then the quotes are gone and "" inside became ").
struct StatementField {
    std::string text;
    bool quoted = false;
};

// Splits a line at the separator. A field whose first non-blank character is
// a double quote and whose closing quote is followed only by blanks up to the
// separator or the end is one quoted field, separators inside included. With
// trim every field is trimmed of blanks (a quoted field loses its quotes);
// without it a field keeps its text exactly as written. The empty line has
// no fields; a separator at the end leaves a last empty field.
std::vector<StatementField> SplitStatementLine(std::string_view line, char separator, bool trim);

// What the reader found.
struct StatementFile {
    bool ok = false;
    char separator = '\t';
    std::vector<std::string> lines;     // every line of the file, CRs removed
    std::vector<std::string> header;    // tokens of the header line, untrimmed
    int headerLine = -1;
    int first = -1, last = -1;          // first and last data line
    int fieldCount = 0;
    std::string infoText;               // lines around the block, CR LF between
    std::string message;                // a message to show at once (the open failure), else empty
    bool tooLarge = false;              // above the size cap: message says so, nothing else is to say
};

// Analyses a file's bytes.
StatementFile ReadStatementText(std::string_view bytes);
// Reads a file (a 1252 path) and analyses it. A missing file fails without a
// message; a file that cannot be opened fails with the open message; a file
// above the size cap fails at once without being read, with kStatementTooLarge.
StatementFile ReadStatementFile(const std::string& path);

// A line the converter left out: its number in the file (1 = first line)
// and why.
struct SkippedLine {
    int lineNumber = 0;
    std::string reason;
};

struct StatementConversion {
    bool ok = false;                    // false: "Ungültiges Dateiformat!"
    std::vector<CBuchDaten1> lines;
    std::vector<SkippedLine> skipped;
    std::string infoText;               // shown before the lines when not empty
    int cutTexts = 0;                   // lines whose booking text or payee was cut
};

inline constexpr const char* kInvalidFormat = "Ungültiges Dateiformat!"_cp1252;

// Converts the reader's block under the layout of bank.
StatementConversion ConvertStatement(const StatementFile& file, int bank);

// "Die Datei enthielt folgenden Infotext:\n\n..." (empty when there is none).
std::string InfoTextMessage(const StatementConversion& conversion);
// "Es wurden %d Buchungen gefunden." and, when lines were left out, how
// many and why (the first ones by line number), and how many lines had
// their texts cut.
std::string FoundMessage(const StatementConversion& conversion);

// An amount in the German form of the layouts: an optional sign, digits with
// "." between thousands (groups of three) or none, an optional "," and
// decimals. The text with "." removed, "," as "." and without sign goes to
// plain; negative tells the sign. False for any other form.
bool ParseGermanAmount(std::string_view text, std::string& plain, bool& negative);

} // namespace zelvaro::statements
