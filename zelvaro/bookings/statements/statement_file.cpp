/*
 * Turns a bank's exported statement into booking lines in two stages. The reading stage limits the
 * size, converts the text to code page 1252, guesses the separator and finds the header and the
 * block of data lines; its result is usable only when ok is set. ConvertStatement then matches the
 * header against the chosen bank's columns and builds a row per readable line, noting a reason for
 * lines it rejects. A column's position in BankColumns is its code, and the amount test and the
 * field switch depend on these numbers. The message functions at the end put the outcome into
 * words for the user.
 */
#include "zelvaro/bookings/statements/statement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/text.h"
#include "zelvaro/base/booking_text.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/base/tokenizer.h"

namespace zelvaro::statements {

namespace {

// Indexed by the bank constant, so the order has to follow those constants and the layouts in
// BankColumns.
const char* const kBankNames[kBankCount] = {"Deutsche Bank", "Postbank", "Dresdner Bank", "Starmoney", "Sparkasse"};

std::vector<std::string> DresdnerColumns()
{
    std::vector<std::string> c = {"Buchungstag", "Empf\xE4nger/Absender - Name", "Betrag", "Buchungstext"};
    for (int i = 1; i <= 14; ++i) c.push_back("Verwendungszweckzeile " + std::to_string(i));
    for (const char* name :
         {"Betrag - W\xE4hrung", "Empf\xE4nger/Absender - Bankleitzahl", "Empf\xE4nger/Absender - Kontonummer",
          "Kategorie", "Kostenstelle", "Laufende Nummer", "Marker", "Orginalbetrag", "Originalbetrag - W\xE4hrung",
          "Primanota", "Saldo", "Saldo - W\xE4hrung", "Storno", "Storno - Originalbetrag",
          "Splitbuchung - Auftraggeber / Name", "Splitbuchung - Kategorie", "Splitbuchung - Kostenstelle",
          "Splitbuchung - Orginal Betrag", "Splitbuchung - Unterkategorie",
          "Splitbuchung - Verwendungszweckzeile 1", "Textschl\xFCssel", "Unterkategorie", "Wertstellungstag"})
        c.push_back(name);
    return c;
}

// The column codes that hold an amount, per layout.
bool IsAmountColumn(int bank, int code)
{
    // The codes are positions in BankColumns. Deutsche Bank has two, for Soll and Haben; the other
    // layouts have one signed amount.
    switch (bank) {
    case DeutscheBank: return code == 2 || code == 3;
    case Postbank: return code == 4;
    case DresdnerBank: return code == 2;
    case Starmoney: return code == 2;
    case Sparkasse: return code == 3;
    default: return false;
    }
}

// Kept apart from IsWhite because a tab can be the separator: skipping tabs around a field would
// swallow field borders.
bool IsBlank(char c) { return c == ' '; }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An empty text counts as white too, so one empty field is enough to rule a line out as header.
bool IsWhiteOnly(std::string_view text)
{
    for (char c : text)
        if (!IsWhite(c)) return false;
    return true;
}

// Appends a part to a text as the layouts do: a blank, the part, then the
// whole trimmed, so parts stand separated by single blanks.
void Append(std::string& text, const std::string& part)
{
    text += ' ';
    text += part;
    // Also removes the leading blank that arises when the text was still empty.
    TrimWhiteSpace(text);
}

// What one line looks like when split by the separator under test.
struct LineShape {
    int count = 0;
    bool allFilled = false;   // every field holds more than white space
};

// The outcome for one separator. The line numbers are indexes into the lines, with -1 for not
// found, and last is inclusive.
struct Candidate {
    char separator = '\t';
    int header = -1;
    int count = 0;
    int first = -1, last = -1;
    bool complete = false;
};

// Splits the whole text by one separator and looks for a table in it. The header is the fully
// filled line with the most fields whose next line has equally many; the data block runs from
// there until the field count changes. The caller compares the candidates of several separators.
Candidate TryCandidate(const std::vector<std::string>& lines, char separator)
{
    const int n = static_cast<int>(lines.size());
    std::vector<LineShape> shapes(lines.size());
    for (int i = 0; i < n; ++i) {
        const std::vector<StatementField> fields = SplitStatementLine(lines[i], separator, false);
        shapes[i].count = static_cast<int>(fields.size());
        bool filled = !fields.empty();
        for (const StatementField& f : fields)
            if (IsWhiteOnly(f.text)) {
                filled = false;
                break;
            }
        shapes[i].allFilled = filled;
    }
    Candidate c;
    c.separator = separator;
    for (int i = 0; i < n; ++i) {
        if (lines[i].empty() || !shapes[i].allFilled) continue;
        // A title line above the table usually differs in field count from the line below it and
        // is passed over here. The last line has no successor and skips this test.
        if (i + 1 < n && shapes[i + 1].count != shapes[i].count) continue;
        // Strictly greater, so of several lines with equal counts the topmost becomes the header,
        // not a filled data line below it.
        if (shapes[i].count > c.count) {
            c.count = shapes[i].count;
            c.header = i;
        }
    }
    int count = c.header >= 0 ? c.count : 0;
    for (int i = c.header + 1; i < n; ++i) {
        // Empty lines neither start nor end the block.
        if (lines[i].empty() || shapes[i].count == 0) continue;
        if (c.first < 0) {
            c.first = i;
            // Without a header the first data line sets the field count for the rest.
            if (c.header < 0) count = shapes[i].count;
        }
        if (shapes[i].count != count) break;
        c.last = i;
    }
    c.count = count;
    // Complete means that everything but one line belongs to the block: with 10 lines, first 1 and
    // last 9 give 9 == 9. A count above 1 is required because a separator that never occurs yields
    // one field per line and would look like a perfect table.
    c.complete = c.first >= 0 && c.last >= 0 && count > 1 && c.last - c.first + 1 == n - 1;
    return c;
}

// Takes the half-open range from..to, so an empty range gives an empty text and no line break
// follows the last line.
std::string JoinLines(const std::vector<std::string>& lines, int from, int to)
{
    std::string text;
    for (int i = from; i < to; ++i) {
        if (i > from) text += "\r\n";
        text += lines[static_cast<size_t>(i)];
    }
    return text;
}

} // namespace

const char* BankName(int bank) { return bank >= 0 && bank < kBankCount ? kBankNames[bank] : ""; }

const std::vector<std::string>& BankColumns(int bank)
{
    // Moving a name changes its code and would break IsAmountColumn and the switch in
    // ConvertStatement. The umlauts are written as 1252 bytes because file texts are converted to
    // that code page before the comparison. Being static, the lists stay valid behind the returned
    // reference.
    static const std::vector<std::string> kColumns[kBankCount] = {
        {"Buchungstag", "Verwendungszweck", "Soll", "Haben", "Waehrung", "Wert"},
        {"Datum", "Buchungshinweis", "Auftraggeber", "Empf\xE4nger", "Betrag Euro", "Saldo Euro", "Art",
         "Wertstellung"},
        DresdnerColumns(),
        {"BuchDatum", "AgName1", "Betrag", "VWZ1", "VWZ2"},
        {"Buchungsdatum", "Empf\xE4ngername1", "Empf\xE4ngername2", "Betrag", "Verwendungszweck 1",
         "Verwendungszweck 2", "Verwendungszweck 3", "Verwendungszweck 4", "Verwendungszweck 5",
         "Verwendungszweck 6", "Verwendungszweck 7", "Valuta", "W\xE4hrung", "Primanota", "BLZ Empf\xE4nger",
         "Kontonummer Empf\xE4nger"},
    };
    static const std::vector<std::string> kNone;
    return bank >= 0 && bank < kBankCount ? kColumns[bank] : kNone;
}

int ColumnCode(int bank, std::string_view name)
{
    const std::vector<std::string>& columns = BankColumns(bank);
    for (size_t i = 0; i < columns.size(); ++i)
        if (zlv::equalsNoCase(columns[i], name)) return static_cast<int>(i);
    return -1;
}

// Cuts a line into fields, where a quoted field may contain the separator. With ';' and trim on,
// "a;b";c; gives a;b, then c, then an empty field. With trim off the raw text is kept, quotes
// included. An empty line gives no fields at all.
std::vector<StatementField> SplitStatementLine(std::string_view line, char separator, bool trim)
{
    std::vector<StatementField> fields;
    if (line.empty()) return fields;
    size_t pos = 0;
    for (;;) {
        // A quoted field: blanks, a quote, the content with "" for a quote,
        // the closing quote, blanks, then the separator or the end.
        size_t q = pos;
        while (q < line.size() && IsBlank(line[q])) ++q;
        // Stays false if the closing quote is missing or other text follows it. The field is then
        // cut at the next separator as plain text: "a;b"x;c becomes "a and b"x and c.
        bool quoted = false;
        size_t end = std::string_view::npos;
        std::string content;
        if (q < line.size() && line[q] == '"') {
            size_t i = q + 1;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        content += '"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                content += line[i++];
            }
            if (i < line.size()) {
                size_t after = i + 1;
                while (after < line.size() && IsBlank(line[after])) ++after;
                if (after == line.size() || line[after] == separator) {
                    quoted = true;
                    end = after;
                }
            }
        }
        if (!quoted) {
            end = line.find(separator, pos);
            if (end == std::string_view::npos) end = line.size();
        }
        StatementField field;
        field.quoted = quoted;
        if (quoted && trim) field.text = std::move(content);
        else if (trim) field.text = std::string(TrimBlanks(line.substr(pos, end - pos)));
        else field.text = std::string(line.substr(pos, end - pos));
        fields.push_back(std::move(field));
        if (end >= line.size()) break;
        pos = end + 1;
        // A separator at the very end of the line stands for one more, empty field. Without this
        // the count would be one short of the header's.
        if (pos == line.size()) {
            fields.push_back(StatementField{});
            break;
        }
    }
    return fields;
}

StatementFile ReadStatementText(std::string_view bytes)
{
    StatementFile result;
    // The result returned here has ok unset, which ConvertStatement takes as a refusal. The size
    // is checked here as well because this function can be called without ReadStatementFile.
    if (bytes.empty() || bytes.size() > kMaxStatementFileSize) return result;
    // A NUL byte is in no text export.
    if (bytes.find('\0') != std::string_view::npos) return result;
    // Newer banking programs write UTF-8; the program's texts are 1252.
    std::string decoded;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        decoded = zlv::cp1252FromUtf8(bytes.substr(kByteOrderMark.size()));
        // The view now points into decoded, which is declared outside the branches so that it
        // outlives the loop below.
        bytes = decoded;
    } else if (zlv::isUtf8WithMultibyte(bytes)) {
        decoded = zlv::cp1252FromUtf8(bytes);
        bytes = decoded;
    }

    std::vector<std::string>& lines = result.lines;
    std::string current;
    for (char c : bytes) {
        // Dropping every CR makes CRLF and LF files give the same lines. A CR alone does not end a
        // line.
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before reuse.
            current.clear();
        } else {
            current += c;
        }
    }
    // Catches a last line without a line break; a file ending in one gets no extra empty line.
    if (!current.empty()) lines.push_back(std::move(current));

    Candidate chosen;
    bool found = false;
    Candidate tried[3];
    const char separators[3] = {'\t', ';', ','};
    int triedCount = 0;
    // The first separator that gives a complete table wins and the rest are not tried. The comma
    // is tested last, as amounts like 1.234,56 contain it too.
    for (char separator : separators) {
        tried[triedCount] = TryCandidate(lines, separator);
        if (tried[triedCount++].complete) {
            chosen = tried[triedCount - 1];
            found = true;
            break;
        }
    }
    if (!found) {
        // No separator explained the whole file, as happens with info lines around the table. The
        // candidate with the most fields wins, and a tie keeps the earlier separator.
        chosen = tried[0];
        for (int i = 1; i < triedCount; ++i)
            if (tried[i].first >= 0 && tried[i].count > chosen.count) chosen = tried[i];
    }
    result.separator = chosen.separator;
    if (chosen.first < 1 || chosen.last < chosen.first + 1 || chosen.count < 1 || chosen.header < 0) {
        result.lines.clear();
        return result;
    }
    result.ok = true;
    result.headerLine = chosen.header;
    result.first = chosen.first;
    result.last = chosen.last;
    result.fieldCount = chosen.count;
    // Split without trimming, so quotes stay on the names; ConvertStatement strips them before
    // looking up the code.
    for (StatementField& f : SplitStatementLine(lines[static_cast<size_t>(chosen.header)], chosen.separator, false))
        result.header.push_back(std::move(f.text));
    // Everything above the header and below the data block, which InfoTextMessage later shows to
    // the user.
    result.infoText = JoinLines(lines, 0, chosen.header) +
                      JoinLines(lines, chosen.last + 1, static_cast<int>(lines.size()));
    return result;
}

// Reads the file in binary and hands the bytes to ReadStatementText. A missing path or file and a
// read error give a result without a message; a file that exists but cannot be opened, or is not a
// regular file, gets one. The descriptor is closed on each way out.
StatementFile ReadStatementFile(const std::string& path)
{
    StatementFile failed;
    if (path.empty()) return failed;
    const std::string name = zlv::resolveFileName(zlv::fileSystemName(path));
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return failed;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    // The second look goes through the open descriptor, so type and size belong to the file that
    // is really read, even if the name was replaced in between. Directories fail the regular file
    // test.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        failed.message = "Die Datei konnte nicht geöffnet werden.\nBitte stellen Sie sicher, daß die Datei "
                         "nicht gerade exklusiv von einer anderen Anwendung geöffnet wird."_cp1252;
        return failed;
    }
    // Larger files are no statement export; they are not read at all.
    StatementFile tooLarge;
    tooLarge.message = kStatementTooLarge;
    tooLarge.tooLarge = true;
    if (static_cast<unsigned long long>(info.st_size) > kMaxStatementFileSize) {
        ::close(fd);
        return tooLarge;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt read before any data arrives; that is no error, so the call is
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        // A file that grew while it was read is held to the same limit.
        if (bytes.size() > kMaxStatementFileSize) {
            ::close(fd);
            return tooLarge;
        }
    }
    ::close(fd);
    return ReadStatementText(bytes);
}

// Turns an amount in German notation into digits with a decimal point and a separate sign:
// "-1.234,56" gives "1234.56" and negative set. "1.23" fails because its last group is too short,
// and "5," and ",50" fail for want of digits. The outputs count only when the result is true, as
// they may already be changed on failure.
bool ParseGermanAmount(std::string_view text, std::string& plain, bool& negative)
{
    size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    size_t groupDigits = 0;
    bool grouped = false;
    while (i < text.size() && text[i] != ',') {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++groupDigits;
            // Without a thousands point the first group may be any length.
            if (grouped && groupDigits > 3) return false;
        } else if (c == '.') {
            // The first group holds 1 to 3 digits, every later one exactly 3.
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3)) return false;
            grouped = true;
            groupDigits = 0;
        } else {
            return false;
        }
        ++i;
    }
    if (digits.empty() || (grouped && groupDigits != 3)) return false;
    plain = digits;
    if (i < text.size()) {
        ++i;   // the decimal comma
        std::string decimals;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') decimals += text[i++];
        if (decimals.empty() || i != text.size()) return false;
        plain += '.';
        plain += decimals;
        digits += decimals;
    }
    // Counts the digits on both sides of the comma. Up to 15 decimal digits survive a round trip
    // through a double.
    return digits.size() <= 15;
}

// Problems with the header refuse the whole file, with ok unset; problems in a single line only
// skip that line. So ok can be true while lines is empty.
StatementConversion ConvertStatement(const StatementFile& file, int bank)
{
    StatementConversion out;
    if (!file.ok || file.header.empty() || bank < 0 || bank >= kBankCount) return out;

    std::vector<int> codes;
    int known = 0;
    for (const std::string& name : file.header) {
        const int code = ColumnCode(bank, TrimChar(name, 0, '"'));
        // An unknown column suggests the wrong bank was chosen, so the file is refused. Starmoney
        // files may carry further columns, which get code -1 and are ignored, but five known ones
        // are required below.
        if (code < 0 && bank != Starmoney) return out;
        if (code >= 0) ++known;
        codes.push_back(code);
    }
    if (bank == Starmoney && known != 5) return out;
    // Without a date or an amount column no line could be read.
    bool hasDate = false, hasAmount = false;
    for (int code : codes) {
        hasDate = hasDate || code == 0;
        hasAmount = hasAmount || IsAmountColumn(bank, code);
    }
    if (!hasDate || !hasAmount) return out;
    out.ok = true;
    out.infoText = file.infoText;

    const size_t columns = codes.size();
    for (int index = file.first; index <= file.last; ++index) {
        std::string line = file.lines[static_cast<size_t>(index)];
        TrimWhiteSpace(line);
        if (line.empty()) continue;
        // One-based over all lines of the file, blank ones included, so the user can find the line
        // in a text editor.
        const int lineNumber = index + 1;
        auto skip = [&](std::string reason) { out.skipped.push_back({lineNumber, std::move(reason)}); };
        std::vector<StatementField> fields = SplitStatementLine(line, file.separator, true);
        if (fields.size() != columns) {
            skip("Die Anzahl der Felder passt nicht zur Kopfzeile.");
            continue;
        }
        for (StatementField& f : fields)
            if (!f.quoted) f.text = TrimChar(f.text, 0, '"');

        CBuchDaten1 row;
        std::string amount, badAmount, badDate;
        bool negative = false, dateFound = false;
        // The first of two passes over the fields: it settles date, amount and direction, so that
        // a rejected line ends before its texts are collected.
        for (size_t k = 0; k < columns; ++k) {
            const std::string& text = fields[k].text;
            if (codes[k] == 0) {
                std::time_t date = 0;
                if (ParseDate(text, '.', date)) {
                    row.m_Datum = date;
                    dateFound = true;
                } else if (badDate.empty()) {
                    // An empty date is noted as a blank, because an empty badDate would mean that
                    // nothing was wrong. The message trims the blank away again.
                    badDate = text.empty() ? std::string(" ") : text;
                }
            } else if (IsAmountColumn(bank, codes[k]) && !text.empty()) {
                std::string plain;
                bool minus = false;
                if (ParseGermanAmount(text, plain, minus)) {
                    amount = plain;
                    negative = minus;
                } else if (badAmount.empty()) {
                    badAmount = text;
                }
            }
        }
        if (!badDate.empty() || !dateFound) {
            skip("Das Datum '" + TrimChar(badDate, 0, ' ') + "' ist ungültig."_cp1252);
            continue;
        }
        if (!badAmount.empty()) {
            skip("Der Betrag '" + badAmount + "' hat nicht die Form 1.234,56.");
            continue;
        }
        if (amount.empty()) {
            skip("Die Zeile enthält keinen Betrag."_cp1252);
            continue;
        }
        // Tests the text itself: "0.00" consists of zeros and the point and is skipped, while
        // "0.05" has a 5 and passes.
        if (amount.find_first_not_of("0.") == std::string::npos) {
            skip("Der Betrag ist 0.");
            continue;
        }
        row.m_HatDatum = true;
        FormatDatum(row.m_Datum, row.m_DatumText);
        row.m_Betrag = amount;
        // The sign lives on in this flag alone, since m_Betrag holds the amount without one.
        row.m_Einnahme = !negative;

        for (size_t k = 0; k < columns; ++k) {
            const int code = codes[k];
            const std::string& text = fields[k].text;
            switch (bank) {
            case DeutscheBank:
                if (code == 1) row.m_Buchungstext = std::string(TrimBlanks(text));
                break;
            case Postbank:
                if (code == 1) row.m_Buchungstext = std::string(TrimBlanks(text));
                else if (code == 2) row.m_AuftraggeberPostbank = text;
                else if (code == 3) row.m_EmpfaengerPostbank = text;
                break;
            case DresdnerBank:
                if (code == 1) row.m_Empfaenger = text;
                else if (code >= 3 && code <= 17 && !text.empty()) Append(row.m_Buchungstext, text);
                break;
            case Starmoney:
                if (code == 1) row.m_Empfaenger = text;
                else if ((code == 3 || code == 4) && !text.empty()) Append(row.m_Buchungstext, text);
                break;
            case Sparkasse:
                // Names and purpose lines are placed by the line's direction,
                // which the amount has settled before.
                if (text.empty()) break;
                if (code == 1 || code == 2) Append(row.m_Einnahme ? row.m_Empfaenger : row.m_Buchungstext, text);
                else if (code >= 4 && code <= 10)
                    Append(row.m_Einnahme || row.m_Empfaenger.empty() ? row.m_Buchungstext : row.m_Empfaenger, text);
                break;
            }
        }
        // Needs both names, so it waits until all columns are read. The other party is the payer
        // for income and the recipient for an outgoing payment.
        if (bank == Postbank) row.m_Empfaenger = row.m_Einnahme ? row.m_AuftraggeberPostbank : row.m_EmpfaengerPostbank;
        bool cut = false;
        // CutBookingText stands before the || so that it runs for each text. The other way round,
        // the first cut would stop the remaining texts from being shortened.
        for (std::string* text : {&row.m_Buchungstext, &row.m_Empfaenger, &row.m_EmpfaengerPostbank,
                                  &row.m_AuftraggeberPostbank})
            cut = CutBookingText(*text) || cut;
        // Counts bookings, not texts: a row with two shortened texts adds 1.
        if (cut) ++out.cutTexts;
        out.lines.push_back(std::move(row));
    }
    return out;
}

std::string InfoTextMessage(const StatementConversion& conversion)
{
    // The empty result tells OnDatei to show no message box.
    if (IsWhiteOnly(conversion.infoText)) return {};
    return "Die Datei enthielt folgenden Infotext:\n\n" + conversion.infoText;
}

std::string FoundMessage(const StatementConversion& conversion)
{
    char text[160];
    std::snprintf(text, sizeof text, "Es wurden %d Buchungen gefunden.", static_cast<int>(conversion.lines.size()));
    std::string message = text;
    if (!conversion.skipped.empty()) {
        std::snprintf(text, sizeof text, "\n\n%d Zeilen wurden nicht übernommen:"_cp1252,
                      static_cast<int>(conversion.skipped.size()));
        message += text;
        // Keeps the message box readable: with 12 skipped lines the count says 12, ten reasons are
        // listed and "..." stands for the other two.
        constexpr size_t kListed = 10;
        for (size_t i = 0; i < conversion.skipped.size() && i < kListed; ++i)
            message +=
                "\nZeile " + std::to_string(conversion.skipped[i].lineNumber) + ": " + conversion.skipped[i].reason;
        if (conversion.skipped.size() > kListed) message += "\n...";
    }
    if (conversion.cutTexts > 0) {
        std::snprintf(text, sizeof text, "\n\nBei %d Buchungen wurden zu lange Texte auf %d Zeichen gekürzt."_cp1252,
                      conversion.cutTexts, static_cast<int>(kMaxBookingTextLength));
        message += text;
    }
    return message;
}

} // namespace zelvaro::statements
