#pragma once
// The UStVA data set: COrgData turns the Kennzahl value list and the
// company's address and tax office settings into the fixed-width file
// "STADUEV.UST" (records "1", "2", "3") and the header record "V" that is
// handed to the transfer module beside it.
//
// Byte layout (positions from 0; A left-aligned and blank-filled, N
// right-aligned and "0"-filled with commas skipped, S like N with a leading
// "-" for a negative text; no field is terminated):
//
//   record "1" (998):  0 "1" | 1 8N "0" | 9 6N "0" | 15 45A company | 60 30A street
//     | 90 12A postcode | 102 30A town | 132 45A office name | 177 30A office street
//     | 207 5N office postcode | 212 30A office town | 242 "UST" | 245 8N created
//     | 253 1N "0" | 254 8N "0" | 262 4N send counter | 266 2N "02" | 268 728 blanks | 996 CR LF
//   record "2": 0 "2" | 1 6N "1" | 7 "11" | 9 13N ELSTER tax number | 22 "58"
//     | 24 2N year | 26 2N period code | 28 "1" | 29 4N length | 33 "00"
//     | entries: 2N (value length + 4), 2N Kennzahl, the value | CR LF
//     length = 6 + sum of (4 + value length)
//   record "3" (148):  0 "3" | 1 6N "3" | 7 6N "1" | 13 6N "0" | 19 6N "0"
//     | 25 13S Kennzahl 83 | 38 13N "0" | 51 95 blanks | 146 CR LF
//   header "V" (2667): 0 "V" | 1 4N "0004" | 5 4A Land code | 9 36 blanks | 45 "UV"
//     | 47 8A "EDS-V" | 55 4N "1" | 59 9 blanks | 68 8N date | 76 6N time
//     | 82 5N producer number | 87 45A company | 132 30A street | 162 5N postcode
//     | 167 29A town | 196 50 blanks (no field is given for them) | 246 10A product line
//     | 256 9N test tax number | 265 10 blanks | 275 80A sender | 355 2310 blanks | 2665 CR LF
//
// Period code: the month ("01".."12") for one month, "41".."44" for a
// calendar quarter. The data set never holds another period.

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "zelvaro/reports/ustva.h"

namespace zelvaro::reports {

// Settings of the build that name the maker towards the tax administration.
inline constexpr const char* kElsterProducerNumber = "00000";
inline constexpr const char* kElsterFirmName = "Zelvaro";
inline constexpr const char* kElsterProductLine = "1.0.01";

// The file name of the data set.
inline constexpr const char* kDataSetFileName = "STADUEV.UST";

// Field kinds of the records.
enum class FieldKind { A, N, S };
// Writes a field into a record at pos with its width.
void WriteFeld(std::string& record, std::size_t pos, std::size_t width, FieldKind kind, const std::string& text);

// The 13 texts of a return, in the order COrgData::Prepare takes them.
struct UStVAAngaben {
    std::string firma, strasse, plzOrt, telefon, steuernummer, finanzamtName, finanzamtStrasse, finanzamtOrt,
        bundesland, finanzamtNummer, ersterMonat, letzterMonat, jahr;
};

// The first run of five digits of a text: postcode and the town from six
// characters after it; false when there is none.
bool SplitPostcode(const std::string& text, std::string& postcode, std::string& town);

class COrgData {
public:
    // The data set goes into folder (file-system name, created private when
    // missing); empty: the user's private folder for it.
    explicit COrgData(std::string folder = {});
    ~COrgData();
    COrgData(const COrgData&) = delete;
    COrgData& operator=(const COrgData&) = delete;

    // Takes the texts and values of one return; false (after its message)
    // when the tax number or the postcode cannot be settled or a value does
    // not fit its entry.
    bool Prepare(bool testMode, const UStVAAngaben& texts, const KennzahlWerte& values);

    // The header record "V", built anew.
    std::string GetVorsatz();
    // Writes the data set file; false (after its message) when it cannot be written.
    bool WriteDatei();
    const std::string& GetDateiname() const { return path_; }
    // The module's answer, emptied.
    std::string& GetAntwortPuffer();
    // Shows the module's answer and the text of a non-zero code.
    void ZeigeFehler(int code);
    int GetAnzahl() const { return 1; }

    // Sets (ticked) or removes the Kennzahl and has the module check the
    // data set again; false after the messages when it refuses.
    bool SetKennzahl10(bool ticked) { return SetFlag("10", ticked); }
    bool SetKennzahl29(bool ticked) { return SetFlag("29", ticked); }
    bool SetKennzahl26(bool ticked) { return SetFlag("26", ticked); }

    // The module's check of a fresh header and a freshly written file; the
    // module's code (or the refusal code when the file could not be written).
    int Check();

    // The bytes of the file as WriteDatei writes them.
    std::string DataSetBytes();
    const std::string& ElsterSteuernummer() const { return elsterNumber_; }
    const std::vector<std::pair<std::string, std::string>>& Kennzahlen() const { return map_; }

    // The creation time (tests pin it).
    std::function<std::time_t()> now = [] { return std::time(nullptr); };

private:
    bool CheckSteuernummer();
    void LadeFinanzamt();
    void SetValue(const std::string& kennzahl, const std::string& value);
    bool SetFlag(const char* kennzahl, bool ticked);
    std::string Satz1() const;
    std::string Satz2() const;
    std::string Satz3() const;

    std::string folder_, path_;
    UStVAAngaben texts_;
    std::string testNumber_ = "000000000";
    std::string date_, time_;
    std::string plz_, ort_, finanzamtPlz_, finanzamtOrt_, finanzamtName_, finanzamtStrasse_;
    std::string sender_, landCode_, elsterNumber_, officeNumber_;
    std::vector<std::pair<std::string, std::string>> map_;
    std::string answer_;
};

} // namespace zelvaro::reports
