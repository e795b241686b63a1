#pragma once
// One print call's run behind the preview window: the working print set-up,
// the current id list, the talk with the host's print callback and the
// print-out that the preview shows. The window (korvax/ui) calls the steps
// below for its buttons; without a window the run is set up and closed.
//
// Callback protocol (codes of korvax.h):
//   Setup        1, and 3 when code 1 returned ids
//   Settings     0 before the sheet, then 1, 2, and 3 when ids came back
//   DateRange    4; on true 1, and 3 when ids came back
// At code 1 the engine sets words 1 and 2 to copies of the set-up's two
// title templates; a true answer prepares the marks by its filter, takes
// the titles that are not NULL and, when idCount and ids are both set, a
// copy of the ids as the list of every later print-out of the run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "korvax/print/layout/hooks.h"
#include "korvax/print/layout/print_out.h"

namespace korvax {

class TDBManager;
struct TPrintData;

class PrintRun {
public:
    PrintRun(TDBManager& db, TPrintData& setup, PrintCallback callback, int32_t idCount, int32_t* ids,
             int32_t rowFormatField, int32_t flags);

    TDBManager& Database() { return db_; }
    TPrintData& Setup() { return setup_; }
    bool DateButton() const { return (flags_ & KORVAX_PRINT_DATE_BUTTON) != 0; }
    bool HasCallback() const { return callback_ != nullptr; }

    // The first print-out: code 1 and its answer, the print-out, code 3.
    void Start();
    // Before the settings sheet: code 0; gives the host's page or null.
    void* SettingsOpening();
    // After the settings sheet: code 1, code 2, a new print-out, code 3.
    void SettingsClosed();
    // The date-range button: code 4, then code 1; true when a new
    // print-out was made.
    bool DateRange();

    // The print-out the preview shows (null before Start).
    TQarnexPrintOut* PrintOut() { return printOut_.get(); }
    // A new print-out of the current list for printing.
    std::unique_ptr<TQarnexPrintOut> NewPrintOut() const;

private:
    bool Call(int32_t code);
    // Code 1 with the record as it is (titles set); the answer applied.
    // Gives whether the host returned an id list to copy.
    bool Prepare(bool& answered);
    void Rebuild(const int32_t* hostIds, int32_t hostCount);
    void TakeHostIds();

    TDBManager& db_;
    TPrintData& setup_;
    PrintCallback callback_;
    int32_t idCount_;
    const int32_t* ids_;
    std::vector<int32_t> engineCopy_;
    int32_t emptyList_ = 0;
    int32_t rowFormatField_;
    int32_t flags_;
    PrintRequest request_{};
    std::string title1_, title2_;
    std::unique_ptr<TQarnexPrintOut> printOut_;
};

// Runs the preview through the installed runner (hooks.h), or starts the
// run and closes it when none is installed.
void ShowPrintPreview(PrintRun& run);

} // namespace korvax
