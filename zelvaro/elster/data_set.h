#pragma once
// Reading the UStVA data set as the offline module checks it: the file
// "STADUEV.UST" (record "1", data record "2" with its Kennzahl entries,
// trailer "3") and the header record "V" handed beside it. The layout is
// the one the program writes (zelvaro/reports/ustva_dataset.h); this reader
// is written from the record tables on its own, so each checks the other.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvaro::elster {

struct DataSetContents {
    // Record "1".
    std::string companyName, companyStreet, companyPostcode, companyTown;
    std::string officeName, officeStreet, officePostcode, officeTown;
    std::string created;        // yyyymmdd
    int counter = 0;
    // Record "2".
    std::string elsterNumber;   // 13 digits
    std::string year;           // 2 digits
    std::string periodCode;     // "01".."12", "41".."44"
    std::vector<std::pair<std::string, std::string>> entries;   // Kennzahl, value
    // Record "3": Kennzahl 83 in cents, as written.
    std::string total;
    // Header "V".
    std::string landCode, headerDate, headerTime, producer, testNumber, sender;

    // The value of a Kennzahl ("" when absent).
    std::string Value(const std::string& kennzahl) const;
};

// Fills contents from the file's bytes and the header record; the errors
// found (German, one a line), empty when the data set is well formed.
std::string ReadDataSet(std::string_view file, std::string_view header, DataSetContents& contents);

// A value text of whole euros or cents as the preview shows it: "-12,50"
// for the cents text "-1250", "1.234" for the base "1234".
std::string PreviewAmount(const std::string& value, bool cents);

} // namespace zelvaro::elster
