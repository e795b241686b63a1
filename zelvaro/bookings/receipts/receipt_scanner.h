#pragma once
// The scanner behind "Beleg einscannen": one interface over the platform's
// scanner access (SANE here), so the form's rules and tests can use a fake
// that delivers exact pages.
//
// A page arrives as a packed DIB of 1, 4, 8 or 24 bits per pixel through
// the page callback, possibly before Acquire returns.

#include <functional>
#include <string>
#include <vector>

#include "zelvaro/base/picture/bitmap.h"

namespace zelvaro::receipts {

struct ScannedPage {
    PackedDib dib;
    int bitsPerPixel = 0;
};

class ReceiptScanner {
public:
    virtual ~ReceiptScanner() = default;
    // Sets up the connection to the scanner system once; false when there
    // is nothing to scan with.
    virtual bool SetUp() = 0;
    // The scanner system is there (its devices can be listed).
    virtual bool SourceManagerAvailable() const = 0;
    // A device is chosen.
    virtual bool SourceChosen() const = 0;
    // Lets the user choose a device.
    virtual void SelectSource() = 0;
    // Scans count pages; false while a scan is running.
    virtual bool Acquire(int count) = 0;

    std::function<void(const ScannedPage&)> onPage;
    // A scan that failed after it started (the device's reason).
    std::function<void(const std::string&)> onError;
    // Whose handlers onPage and onError are (one scanner serves every form).
    const void* boundTo = nullptr;
};

// The process's scanner: SANE unless a test installed another.
ReceiptScanner& TheReceiptScanner();
void InstallReceiptScanner(ReceiptScanner* scanner);

} // namespace zelvaro::receipts
