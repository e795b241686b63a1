#pragma once
// The product's transfer module. It never transmits anything: it knows the
// 16 Länder (no tax office directory), turns a tax number into its 13-digit
// form by the public structure of each Land, checks the data set file and
// its header record for structural errors, shows the figures in a preview
// window, and "sends" by storing the data set and header in the company's
// outbox folder with a time stamp, saying plainly that nothing was
// transmitted and where the files are.

#include <ctime>
#include <functional>
#include <string>

#include "zelvaro/elster/data_set.h"
#include "zelvaro/elster/transfer_module.h"

namespace zelvaro::elster {

// Title of the module's preview window, which the send dialog looks for.
inline constexpr const char* kPreviewTitle = "Druckvorschau komprimierte Anmeldung";

class OfflineModule : public TransferModule {
public:
    // Shows the preview window of a checked data set; false when it cannot.
    // Headless (not installed) the preview fails.
    using PreviewPresenter = std::function<bool(const DataSetContents&)>;
    static void InstallPreview(PreviewPresenter presenter);

    // The folder (file-system name, absolute) that "send" stores into.
    void SetOutboxFolder(const std::string& folder) { outbox_ = folder; }
    const std::string& OutboxFolder() const { return outbox_; }
    // The clock of the time stamp (tests pin it).
    std::function<std::time_t()> now = [] { return std::time(nullptr); };

    int Init(int first, int second) override;
    std::string ErrorText(uint16_t code) override;
    int List(const std::string& selector, std::string& pairs) override;
    int Info(std::string& text) override;
    void SetBuffers(const std::string&, const std::string&) override {}
    void SetOption(int, const std::string&) override {}
    int CheckElsterNumber(const std::string& elsterNumber) override;
    int ConvertTaxNumber(const std::string& entered, const std::string& office, std::string& elsterNumber,
                         std::string& errorText) override;
    int AskTaxNumber(std::string& elsterNumber) override;
    int TaxOffice(const std::string& office, TaxOfficeRecord& record) override;
    void Shutdown() override;
    int Check(const std::string& header, const std::string& dataSetPath, std::string& answer) override;
    int Com(int mode, std::string& answer, int count) override;
    bool Transmits() const override { return false; }

    // Error codes.
    enum : int { kNoFile = 1, kMalformed = 2, kNotChecked = 3, kNoPreview = 4, kNotStored = 5, kUnknownMode = 6,
                 kNoList = 7, kBadNumber = 8, kNoDirectory = 9 };

private:
    std::string outbox_;
    bool checked_ = false;
    std::string file_, header_;
    DataSetContents contents_;
};

} // namespace zelvaro::elster
