#pragma once
// The program's side of the transfer module: every call goes through here.
// It keeps the sizes of the module's buffers: input longer than its buffer
// is refused before the module is called (code kRefused with a text), and
// every text read back is cut to the buffer or record field it would fill.

#include <cstdint>
#include <string>

#include "zelvaro/elster/transfer_module.h"

namespace zelvaro::elster {

class ModuleCalls {
public:
    // Longest texts the buffers take (without their terminating zero).
    static constexpr std::size_t kTaxNumberMax = 13;    // 14-character buffer
    static constexpr std::size_t kOfficeMax = 4;        // 5-character buffer
    static constexpr std::size_t kElsterNumberMax = 14; // 15-byte result buffer
    static constexpr std::size_t kErrorTextMax = 299;   // 300 blanks
    static constexpr std::size_t kListMax = 4095;       // 4096 bytes
    static constexpr std::size_t kAskMax = 499;         // 500 blanks
    static constexpr std::size_t kAnswerMax = 10000;    // the answer buffer
    static constexpr std::size_t kPathMax = 260;        // 261 bytes
    static constexpr std::size_t kSelectorMax = 15;
    static constexpr std::size_t kHeaderSize = 2667;    // the header record "V"
    // The result of a call refused before the module saw it.
    static constexpr int kRefused = 0xFFFF;

    explicit ModuleCalls(TransferModule& module) : module_(module) {}

    TransferModule& Module() const { return module_; }

    int Init(int first, int second);                                        // ordinal 1
    std::string ErrorText(uint16_t code);                                   // 2
    int List(const std::string& selector, std::string& pairs);              // 4
    int Info(std::string& text);                                            // 6
    void SetBuffers(const std::string& first, const std::string& second);   // 7
    void SetOption(int option, const std::string& value);                   // 8
    int CheckElsterNumber(const std::string& elsterNumber);                 // 11
    int ConvertTaxNumber(const std::string& entered, const std::string& office, std::string& elsterNumber,
                         std::string& errorText);                           // 12
    int AskTaxNumber(std::string& elsterNumber);                            // 13
    int TaxOffice(const std::string& office, TaxOfficeRecord& record);      // 15
    void Shutdown();                                                        // 17
    int Check(const std::string& header, const std::string& dataSetPath, std::string& answer); // 31
    int Com(int mode, std::string& answer, int count);                      // 32
    bool Transmits() const { return module_.Transmits(); }

private:
    TransferModule& module_;
};

// The module the program uses: the offline module unless another was
// installed (tests install their fake; null puts the offline module back).
TransferModule& InstalledModule();
void InstallModule(TransferModule* module);
// Calls over the installed module.
ModuleCalls Tm98();

// A text read back within its buffer: cut at the first zero byte and at the size.
std::string WithinBuffer(const std::string& text, std::size_t size);

} // namespace zelvaro::elster
