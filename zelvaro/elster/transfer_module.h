#pragma once
// The transfer module for the advance VAT return: the entries the program
// calls, one method each, with typed texts in place of the fixed buffers of
// the tax administration's module. ModuleCalls (module_calls.h) keeps the
// buffer sizes on the program's side; OfflineModule is the product's module;
// tests give the program a scripted fake.

#include <cstdint>
#include <string>

namespace zelvaro::elster {

// The tax office record of a module: the office's name in two parts, its
// street, postcode and town.
struct TaxOfficeRecord {
    std::string name1, name2, street, postcode, town;
};

class TransferModule {
public:
    virtual ~TransferModule() = default;

    // Set-up: (1, 2) in test mode, (0, 0) otherwise, (1, 5) on request; 0 when it worked.
    virtual int Init(int first, int second) = 0;
    // The text of an error code of the module.
    virtual std::string ErrorText(uint16_t code) = 0;
    // "L": the Länder; a Land id as decimal text: its tax offices. 0 with
    // id and name pairs separated by "|".
    virtual int List(const std::string& selector, std::string& pairs) = 0;
    // 0 with a text to show about the module.
    virtual int Info(std::string& text) = 0;
    virtual void SetBuffers(const std::string& first, const std::string& second) = 0;
    virtual void SetOption(int option, const std::string& value) = 0;
    // 0 when the 13-digit ELSTER tax number is valid.
    virtual int CheckElsterNumber(const std::string& elsterNumber) = 0;
    // The tax number as entered and the 4-digit office number into the
    // 13-digit ELSTER form; non-zero with an error text.
    virtual int ConvertTaxNumber(const std::string& entered, const std::string& office, std::string& elsterNumber,
                                 std::string& errorText) = 0;
    // Asks the user for the ELSTER tax number (the current one given); 0 with it.
    virtual int AskTaxNumber(std::string& elsterNumber) = 0;
    // 0 with the record of a 4-digit office number.
    virtual int TaxOffice(const std::string& office, TaxOfficeRecord& record) = 0;
    virtual void Shutdown() = 0;
    // Checks the header record and the data set file; 0 when accepted, else
    // an error code with the answer text.
    virtual int Check(const std::string& header, const std::string& dataSetPath, std::string& answer) = 0;
    // 8 preview, 9 send the checked data set; 0 when done, else an error code.
    virtual int Com(int mode, std::string& answer, int count) = 0;

    // Whether "send" reaches the tax administration. A module that does not
    // transmit needs no connection, and the program says it was a test send.
    virtual bool Transmits() const = 0;
};

} // namespace zelvaro::elster
