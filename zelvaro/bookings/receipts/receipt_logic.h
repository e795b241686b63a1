#pragma once
// The receipt picture of a booking: one JPEG in the company's receipt
// folder ("belege"), named after the booking record's internal identifier.
// The booking form's three buttons "Beleg einscannen", "Beleg anschauen"
// and "Beleg entfernen" run through this class; the scanner and the user
// are handed in.
//
// A receipt name is made only of an identifier of letters, digits, "-",
// "_", "{" and "}"; an identifier with anything else (a separator, a dot)
// names no receipt, so no identifier can reach a file outside the folder.

#include <cstdint>
#include <functional>
#include <string>

#include "zelvaro/bookings/receipts/receipt_scanner.h"

namespace zelvaro::receipts {

// What the receipt buttons ask the user and the desktop.
class ReceiptPrompts {
public:
    virtual ~ReceiptPrompts() = default;
    virtual void Message(const std::string& text);
    // Yes/No; true for Yes.
    virtual bool AskYesNo(const std::string& text);
    // A question before data is deleted: Yes/No with No the default.
    virtual bool AskDelete(const std::string& text) { return AskYesNo(text); }
    // Opens the picture (file-system name) with the desktop's program.
    virtual void OpenFile(const std::string& path);
};

// A receipt identifier: 1 to 36 of the characters above.
bool IsSafeReceiptIdentifier(const std::string& identifier);

// The receipt file of a booking (program path); false when the booking has
// no usable identifier. exists tells whether the file is there.
bool ReceiptFileName(int32_t bookingId, std::string& name, bool* exists = nullptr);
// The booking's receipt file exists (GetBelegDateiName).
bool GetBelegDateiName(int32_t bookingId, std::string& name);
bool HasReceipt(int32_t bookingId);

class ReceiptActions {
public:
    ReceiptActions(ReceiptPrompts& prompts, ReceiptScanner& scanner);
    ~ReceiptActions();
    ReceiptActions(const ReceiptActions&) = delete;
    ReceiptActions& operator=(const ReceiptActions&) = delete;

    // The booking selected in the form's list (the scan target), -1 none.
    int32_t selectedId = -1;
    // The booking whose scan is running, -1 none.
    int32_t scanTargetId = -1;
    bool scannerReady = false;
    // "Beleg anschauen" and "Beleg entfernen".
    bool viewEnabled = false;

    // The selection changed: the two buttons follow the file.
    void Select(int32_t bookingId);
    // A booking written just now: its new identifier names no picture yet
    // (no look into the folder, which posting does for every booking).
    void SelectNew(int32_t bookingId);
    void OnBelegEinscannen();
    void OnBelegAnschauen();
    void OnBelegEntfernen();
    // A page from the scanner (the form's image operation).
    void OnScannedPage(const ScannedPage& page);

    // A page was stored or a picture removed (a page may arrive after the
    // scan button returned).
    std::function<void()> onChanged;

private:
    // The scanner's page and error handlers are this object's (every form
    // has its own actions over the one scanner of the process).
    void Bind();

    ReceiptPrompts& prompts_;
    ReceiptScanner& scanner_;
};

} // namespace zelvaro::receipts
