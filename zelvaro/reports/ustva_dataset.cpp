// The UStVA data set file and its header record (layout in the header).

#include "zelvaro/reports/ustva_dataset.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/elster/module_calls.h"

namespace zelvaro::reports {

namespace {

// Record sizes count the closing CR LF. kKopf2 is the fixed head of record "2", up to its length
// field. kMaxValue follows from the two-digit entry length, which holds the value length + 4: 95 +
// 4 = 99.
constexpr std::size_t kSatz1 = 998, kSatz3 = 148, kKopf2 = 29, kVorsatz = 2667, kMaxValue = 95;

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// An empty text does not count as digits, and neither does one with a sign or a blank.
bool Digits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Message(const std::string& text, unsigned style = MessageStyle::IconError)
{
    ShowMessageBox(nullptr, text.c_str(), "Zelvaro", style);
}

// Not all blanks within its first 20 characters.
bool HasText(const std::string& answer)
{
    const std::string head = answer.substr(0, 20);
    return head.find_first_not_of(' ') != std::string::npos;
}

std::string Number(long value) { return std::to_string(value); }

// "4" and "6" give 41 + (4 - 1) / 3 = "42", "5" and "5" give "05". "2" and "4" are also three
// months but start inside a quarter, so they give "-", as does a whole year. The limit of two
// characters keeps std::stoi within its range.
std::string PeriodCode(const std::string& first, const std::string& last)
{
    if (!Digits(first) || !Digits(last) || first.size() > 2 || last.size() > 2) return "-";
    const int a = std::stoi(first), b = std::stoi(last);
    if (a == b && a >= 1 && a <= 12) return (a < 10 ? "0" : "") + Number(a);
    if (b - a == 2 && (a == 1 || a == 4 || a == 7 || a == 10)) return Number(41 + (a - 1) / 3);
    return "-";
}

std::string DefaultFolder() { return zlv::userDataFolder() + "UStVA"; }

} // namespace

void WriteFeld(std::string& record, std::size_t pos, std::size_t width, FieldKind kind, const std::string& text)
{
    // A field that would reach past the end leaves the record unchanged and reports nothing, so
    // positions and widths must match the record's size.
    if (pos + width > record.size()) return;
    char* field = record.data() + pos;
    if (kind == FieldKind::A) {
        for (std::size_t i = 0; i < width; ++i) field[i] = i < text.size() ? text[i] : ' ';
        return;
    }
    std::fill(field, field + width, '0');
    bool negative = false;
    std::size_t at = width;
    // Filled from the right, so a text that is too long loses its leading characters here, while
    // kind A loses its trailing ones. For S, "-1230" in width 13 first becomes 0000000001230, its
    // minus turned into a zero, and then -000000001230.
    for (auto it = text.rbegin(); it != text.rend() && at > 0; ++it) {
        if (*it == ',') continue;
        char c = *it;
        if (kind == FieldKind::S && c == '-') {
            negative = true;
            c = '0';
        }
        field[--at] = c;
    }
    // The loop stops once the field is full and may not have reached the minus of a long text, so
    // the whole text is searched for it.
    if (kind == FieldKind::S && text.find('-') != std::string::npos) negative = true;
    if (negative && width > 0) field[0] = '-';
}

// "12345 Musterstadt" gives "12345" and "Musterstadt": the one character behind the fifth digit is
// dropped, whatever it is. A text ending there gives an empty town. Without five digits in a row
// both outputs keep their old contents.
bool SplitPostcode(const std::string& text, std::string& postcode, std::string& town)
{
    int run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        run = text[i] >= '0' && text[i] <= '9' ? run + 1 : 0;
        if (run == 5) {
            const std::size_t start = i - 4;
            postcode = text.substr(start, 5);
            town = start + 6 < text.size() ? text.substr(start + 6) : std::string();
            return true;
        }
    }
    return false;
}

COrgData::COrgData(std::string folder) : folder_(folder.empty() ? DefaultFolder() : std::move(folder)) {}

COrgData::~COrgData()
{
    // path_ stays empty until a Prepare has succeeded, so an object that was never prepared
    // removes nothing. Otherwise the data set file lives no longer than this object.
    if (!path_.empty()) std::remove(path_.c_str());
}

// Starts from an empty Kennzahl list, so flags set for an earlier return are gone. The tax number
// comes last because it may ask the user, which is pointless for a period or value that is refused
// anyway.
bool COrgData::Prepare(bool testMode, const UStVAAngaben& t, const KennzahlWerte& values)
{
    map_.clear();
    elsterNumber_.clear();
    testNumber_ = testMode ? "700000004" : "000000000";
    // Entered first, and record "2" writes the entries in list order, so "09" leads them.
    SetValue("09", std::string(kElsterProducerNumber) + "*" + kElsterFirmName);
    // Filled by position, so the order must match the members of UStVAAngaben. Trimming matters
    // for the months and the year, as a blank would fail the digit test below.
    texts_ = UStVAAngaben{Trim(t.firma),           Trim(t.strasse),         Trim(t.plzOrt),         Trim(t.telefon),
                          Trim(t.steuernummer),    Trim(t.finanzamtName),   Trim(t.finanzamtStrasse),
                          Trim(t.finanzamtOrt),    Trim(t.bundesland),      Trim(t.finanzamtNummer),
                          Trim(t.ersterMonat),     Trim(t.letzterMonat),    Trim(t.jahr)};
    if (PeriodCode(texts_.ersterMonat, texts_.letzterMonat) == "-" || texts_.jahr.size() != 4 || !Digits(texts_.jahr)) {
        Message("Die Umsatzsteuervoranmeldung wird für einen Monat oder ein Quartal abgegeben."_cp1252);
        return false;
    }
    for (std::size_t i = 0; i < values.size() && i < values.values.size(); ++i) {
        std::string value = values.values[i];
        // Dropping the comma turns "-12,30" into "-1230", an amount in cents, while a whole-euro
        // text such as "-13" stays as it is. The length is tested afterwards, on the text that is
        // really stored.
        value.erase(std::remove(value.begin(), value.end(), ','), value.end());
        const std::string& key = values.keys[i];
        if (!Digits(key) || key.size() > 2 || value.empty() || value.size() > kMaxValue) {
            Message("Der Wert der Kennzahl " + key + " passt nicht in den Datensatz.");
            return false;
        }
        SetValue(key, value);
    }
    return CheckSteuernummer();
}

// A known Kennzahl keeps its place and a new one goes to the end. No key therefore occurs twice,
// and Satz3 finds a single "83".
void COrgData::SetValue(const std::string& kennzahl, const std::string& value)
{
    for (auto& [k, v] : map_)
        if (k == kennzahl) {
            v = value;
            return;
        }
    map_.emplace_back(kennzahl, value);
}

// Besides the tax number this settles what the records are built from: time stamp, office,
// postcodes and sender. The steps depend on each other, as the office is looked up by the
// converted number.
bool COrgData::CheckSteuernummer()
{
    // The stamp is taken once per Prepare, in local time. Record "1" and the header therefore
    // agree, also when Check builds them again later.
    const std::time_t when = now();
    struct tm parts {};
    localtime_r(&when, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &parts);
    date_ = text;
    std::strftime(text, sizeof text, "%H%M%S", &parts);
    time_ = text;

    elster::ModuleCalls module = elster::Tm98();
    std::string error;
    const int converted = module.ConvertTaxNumber(texts_.steuernummer, texts_.finanzamtNummer, elsterNumber_, error);
    if (converted != 0) {
        // The module's own error text is preferred; the general text of the code is shown when
        // that one is blank.
        Message(HasText(error) ? error : module.ErrorText(static_cast<uint16_t>(converted)));
        elsterNumber_.clear();
        return false;
    }
    // A number that fails the check is emptied, which leads into the question to the user just
    // below.
    if (module.CheckElsterNumber(elsterNumber_) != 0) elsterNumber_.clear();
    if (elsterNumber_.empty()) {
        std::string asked;
        if (module.AskTaxNumber(asked) == 0) elsterNumber_ = Trim(asked);
    }
    LadeFinanzamt();
    if (elsterNumber_.empty()) return false;

    if (!SplitPostcode(texts_.plzOrt, plz_, ort_)) {
        Message("Bitte geben Sie in Ihren Stammdaten unter Ort auch ihre Postleitzahl ein und versuchen Sie es erneut.");
        return false;
    }
    std::string plz, ort;
    // Settings may keep the office's postcode and town in one text. Without five digits in a row,
    // both stay as LadeFinanzamt left them.
    if (SplitPostcode(Trim(finanzamtOrt_), plz, ort)) {
        finanzamtPlz_ = plz;
        finanzamtOrt_ = ort;
    }
    sender_ = texts_.firma + "; " + texts_.strasse + "; " + texts_.plzOrt;
    // Set only once everything else is settled, since WriteDatei takes an empty path_ as not
    // prepared. A file left under this name is removed, so it cannot pass for the new data set.
    path_ = folder_ + "/" + kDataSetFileName;
    std::remove(path_.c_str());
    return true;
}

// The settings' texts are put in first and replaced only when the module knows the office, so a
// failed lookup still leaves a usable name and address. Land code and office number are the first
// two and four digits of the tax number: 5133... gives "51" and "5133".
void COrgData::LadeFinanzamt()
{
    finanzamtName_ = texts_.finanzamtName;
    finanzamtStrasse_ = texts_.finanzamtStrasse;
    finanzamtOrt_ = texts_.finanzamtOrt;
    finanzamtPlz_.clear();
    landCode_ = elsterNumber_.substr(0, 2);
    officeNumber_ = elsterNumber_.substr(0, 4);
    if (officeNumber_.empty()) return;
    elster::TaxOfficeRecord record;
    if (elster::Tm98().TaxOffice(officeNumber_, record) != 0) return;
    finanzamtName_ = record.name1 + " " + record.name2;
    finanzamtStrasse_ = record.street;
    finanzamtPlz_ = record.postcode;
    finanzamtOrt_ = record.town;
}

std::string COrgData::Satz1() const
{
    // The fields below cover all 998 bytes without a gap. A width that changes must move each
    // later position, or zero bytes stay in the record.
    std::string r(kSatz1, '\0');
    WriteFeld(r, 0, 1, FieldKind::N, "1");
    WriteFeld(r, 1, 8, FieldKind::N, "00000000");
    WriteFeld(r, 9, 6, FieldKind::N, "000000");
    WriteFeld(r, 15, 45, FieldKind::A, texts_.firma);
    WriteFeld(r, 60, 30, FieldKind::A, texts_.strasse);
    WriteFeld(r, 90, 12, FieldKind::A, plz_);
    WriteFeld(r, 102, 30, FieldKind::A, ort_);
    WriteFeld(r, 132, 45, FieldKind::A, finanzamtName_);
    WriteFeld(r, 177, 30, FieldKind::A, finanzamtStrasse_);
    // As an N field, an unknown office postcode comes out as "00000", not as blanks.
    WriteFeld(r, 207, 5, FieldKind::N, finanzamtPlz_);
    WriteFeld(r, 212, 30, FieldKind::A, finanzamtOrt_);
    WriteFeld(r, 242, 3, FieldKind::A, "UST");
    WriteFeld(r, 245, 8, FieldKind::N, date_);
    WriteFeld(r, 253, 1, FieldKind::N, "0");
    WriteFeld(r, 254, 8, FieldKind::N, "00000000");
    // Read from the profile each time the record is built, with 1 when there is no entry.
    WriteFeld(r, 262, 4, FieldKind::N, Number(zlv::ProfileStore().readInt("STADUEV.UST", "Application", 1)));
    WriteFeld(r, 266, 2, FieldKind::N, "02");
    WriteFeld(r, 268, 728, FieldKind::A, "");
    WriteFeld(r, 996, 2, FieldKind::A, "\r\n");
    return r;
}

std::string COrgData::Satz2() const
{
    std::string head(kKopf2, '\0');
    WriteFeld(head, 0, 1, FieldKind::N, "2");
    WriteFeld(head, 1, 6, FieldKind::N, "000001");
    WriteFeld(head, 7, 2, FieldKind::N, "11");
    WriteFeld(head, 9, 13, FieldKind::N, elsterNumber_);
    WriteFeld(head, 22, 2, FieldKind::N, "58");
    WriteFeld(head, 24, 2, FieldKind::N, texts_.jahr.substr(texts_.jahr.size() >= 2 ? texts_.jahr.size() - 2 : 0));
    WriteFeld(head, 26, 2, FieldKind::N, PeriodCode(texts_.ersterMonat, texts_.letzterMonat));
    WriteFeld(head, 28, 1, FieldKind::N, "1");
    // The 6 stands for the length field (4) and the "00" behind it (2). "83" with "-1230" becomes
    // 0983-1230 and adds 9, so alone it gives 0015. The closing CR LF is not counted.
    std::size_t length = 6;
    std::string entries;
    for (const auto& [k, v] : map_) {
        std::string entry(4, '\0');
        WriteFeld(entry, 0, 2, FieldKind::N, Number(static_cast<long>(v.size() + 4)));
        WriteFeld(entry, 2, 2, FieldKind::N, k);
        entries += entry + v;
        length += 4 + v.size();
    }
    std::string size(6, '\0');
    WriteFeld(size, 0, 4, FieldKind::N, Number(static_cast<long>(length)));
    WriteFeld(size, 4, 2, FieldKind::N, "00");
    return head + size + entries + "\r\n";
}

std::string COrgData::Satz3() const
{
    std::string r(kSatz3, '\0');
    // Without a Kennzahl 83 the sum field is all zeros.
    std::string total = "0";
    for (const auto& [k, v] : map_)
        if (k == "83") total = v;
    WriteFeld(r, 0, 1, FieldKind::N, "3");
    WriteFeld(r, 1, 6, FieldKind::N, "3");
    WriteFeld(r, 7, 6, FieldKind::N, "1");
    WriteFeld(r, 13, 6, FieldKind::N, "0");
    WriteFeld(r, 19, 6, FieldKind::N, "0");
    WriteFeld(r, 25, 13, FieldKind::S, total);
    WriteFeld(r, 38, 13, FieldKind::N, "0");
    WriteFeld(r, 51, 95, FieldKind::A, "");
    WriteFeld(r, 146, 2, FieldKind::A, "\r\n");
    return r;
}

// Needs a successful Prepare before it, as date, address and office codes come from there.
std::string COrgData::GetVorsatz()
{
    // Bytes the layout gives no field for stay blanks.
    std::string v(kVorsatz, ' ');
    WriteFeld(v, 0, 1, FieldKind::A, "V");
    WriteFeld(v, 1, 4, FieldKind::N, "0004");
    WriteFeld(v, 5, 4, FieldKind::A, landCode_);
    WriteFeld(v, 9, 36, FieldKind::A, "");
    WriteFeld(v, 45, 2, FieldKind::A, "UV");
    WriteFeld(v, 47, 8, FieldKind::A, "EDS-V");
    WriteFeld(v, 55, 4, FieldKind::N, "1");
    WriteFeld(v, 59, 3, FieldKind::A, "");
    WriteFeld(v, 62, 6, FieldKind::A, "");
    WriteFeld(v, 68, 8, FieldKind::N, date_);
    WriteFeld(v, 76, 6, FieldKind::N, time_);
    WriteFeld(v, 82, 5, FieldKind::N, kElsterProducerNumber);
    WriteFeld(v, 87, 45, FieldKind::A, texts_.firma);
    WriteFeld(v, 132, 30, FieldKind::A, texts_.strasse);
    WriteFeld(v, 162, 5, FieldKind::N, plz_);
    WriteFeld(v, 167, 29, FieldKind::A, ort_);
    WriteFeld(v, 246, 10, FieldKind::A, kElsterProductLine);
    WriteFeld(v, 256, 9, FieldKind::N, testNumber_);
    WriteFeld(v, 265, 10, FieldKind::A, "");
    WriteFeld(v, 275, 80, FieldKind::A, sender_);
    WriteFeld(v, 355, 210, FieldKind::A, "");
    WriteFeld(v, 565, 2100, FieldKind::A, "");
    WriteFeld(v, 2665, 2, FieldKind::A, "\r\n");
    return v;
}

// Built from the current Kennzahl list on each call, so a flag changed by SetFlag is in the next
// file.
std::string COrgData::DataSetBytes() { return Satz1() + Satz2() + Satz3(); }

bool COrgData::WriteDatei()
{
    std::error_code error;
    // The error code only keeps this from throwing; a folder that could not be made shows up when
    // the write fails.
    std::filesystem::create_directories(folder_, error);
    ::chmod(folder_.c_str(), 0700);
    if (path_.empty() || !zlv::writeFileAtomically(path_, DataSetBytes())) {
        Message("Fehler beim Erzeugen der UStVA-Datensatz-Datei.");
        return false;
    }
    return true;
}

// The caller gets the member itself, so what the module writes there is what ZeigeFehler shows
// later. Emptying it keeps an earlier answer from being shown again.
std::string& COrgData::GetAntwortPuffer()
{
    answer_.clear();
    return answer_;
}

// Up to two messages: first the module's answer, then the text of the code, which replaces the
// answer in the buffer. With code 0 only the answer is shown.
void COrgData::ZeigeFehler(int code)
{
    if (HasText(answer_)) Message(answer_);
    if (code == 0) return;
    answer_ = elster::Tm98().ErrorText(static_cast<uint16_t>(code));
    if (HasText(answer_)) Message(answer_);
}

int COrgData::Check()
{
    const std::string header = GetVorsatz();
    // WriteDatei has already shown its message here; the refusal code only makes callers treat
    // this as a failed check.
    if (!WriteDatei()) return elster::ModuleCalls::kRefused;
    return elster::Tm98().Check(header, path_, GetAntwortPuffer());
}

// The list is changed first because the check reads the file written from it. After a refusal the
// change stays in the list.
bool COrgData::SetFlag(const char* kennzahl, bool ticked)
{
    if (ticked) {
        SetValue(kennzahl, "1");
    } else {
        map_.erase(std::remove_if(map_.begin(), map_.end(), [&](const auto& p) { return p.first == kennzahl; }),
                   map_.end());
    }
    const int code = Check();
    if (code == 0) return true;
    ZeigeFehler(code);
    Message("Unbekannter Fehler Sendemodul wird abgebrochen.");
    return false;
}

} // namespace zelvaro::reports
