#pragma once
// The scanner through SANE: the devices SANE lists, the one the user chose
// (the first when nobody asked), one page scanned with the device's
// settings and turned into a packed DIB: line art as 1 bit with a white and
// a black entry, grey as 8 bits with a grey table, colour as 24 bits (16-bit
// samples keep their high byte). SANE's configuration follows its own
// environment (SANE_CONFIG_DIR), which the tests point at the test backend.

#include <cstdint>
#include <string>
#include <vector>

#include "zelvaro/bookings/receipts/receipt_scanner.h"

namespace zelvaro::receipts {

class SaneScanner : public ReceiptScanner {
public:
    SaneScanner() = default;
    ~SaneScanner() override;
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    bool SetUp() override;
    bool SourceManagerAvailable() const override { return initialised_; }
    bool SourceChosen() const override { return !device_.empty(); }
    void SelectSource() override;
    bool Acquire(int count) override;

    // The names of the devices SANE finds.
    std::vector<std::string> Devices() const;
    // Chooses the device; when unset, SelectSource takes the first one.
    std::function<bool(const std::vector<std::string>& devices, std::string& chosen)> chooseDevice;
    const std::string& Device() const { return device_; }
    void SetDevice(const std::string& name) { device_ = name; }

    // A page larger than this is refused (bytes of its samples).
    static constexpr uint64_t kMaxPageBytes = uint64_t{512} << 20;

private:
    bool ScanPage(ScannedPage& page, std::string& error);

    bool initialised_ = false;
    bool busy_ = false;
    std::string device_;
};

} // namespace zelvaro::receipts
