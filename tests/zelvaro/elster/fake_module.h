/*
 * Answers transfer module calls from values a test sets beforehand, so that code such as
 * ModuleCalls can be tested without a real module. An override first adds its line to the shared
 * call list, then looks up its texts and result by key and returns them. The lookups do not depend
 * on each other: a failing result still hands back its texts. Transmits is the exception, as it
 * leaves no record.
 */
#pragma once
// A scripted transfer module for tests: every call is recorded as a short
// text ("Init 0 0", "Com 8"), each entry answers with the result and texts
// the test set for it (0 and nothing by default).

#include <map>
#include <string>
#include <vector>

#include "zelvaro/elster/transfer_module.h"

namespace zlvtest {

class FakeTransferModule : public zelvaro::elster::TransferModule {
public:
    // Keeps the order across entries, so a test can compare the whole vector to prove both what
    // was called and what was not.
    std::vector<std::string> calls;
    // List and Com add their argument to the key, as in "List L" or "Com 8".
    std::map<std::string, int> results;         // by entry name ("Init", "Check", ...)
    std::map<std::string, std::string> texts;   // what an entry hands back
    zelvaro::elster::TaxOfficeRecord office;
    bool transmits = true;
    // What the last Check saw.
    std::string checkedHeader, checkedPath;

    // Uses find because operator[] would insert a missing key and is not available in a const
    // method.
    int Result(const std::string& entry) const
    {
        const auto it = results.find(entry);
        return it == results.end() ? 0 : it->second;
    }
    std::string Text(const std::string& entry) const
    {
        const auto it = texts.find(entry);
        return it == texts.end() ? std::string() : it->second;
    }

    int Init(int first, int second) override
    {
        calls.push_back("Init " + std::to_string(first) + " " + std::to_string(second));
        return Result("Init");
    }
    std::string ErrorText(uint16_t code) override
    {
        calls.push_back("ErrorText " + std::to_string(code));
        return Text("ErrorText");
    }
    int List(const std::string& selector, std::string& pairs) override
    {
        calls.push_back("List " + selector);
        pairs = Text("List " + selector);
        return Result("List " + selector);
    }
    int Info(std::string& text) override
    {
        calls.push_back("Info");
        text = Text("Info");
        return Result("Info");
    }
    void SetBuffers(const std::string& first, const std::string& second) override
    {
        // Records the lengths, not the contents.
        calls.push_back("SetBuffers " + std::to_string(first.size()) + " " + std::to_string(second.size()));
    }
    void SetOption(int option, const std::string& value) override
    {
        calls.push_back("SetOption " + std::to_string(option) + " " + value);
    }
    int CheckElsterNumber(const std::string& number) override
    {
        calls.push_back("CheckElsterNumber " + number);
        return Result("CheckElsterNumber");
    }
    int ConvertTaxNumber(const std::string& entered, const std::string& office_, std::string& number,
                         std::string& error) override
    {
        // The parameter has a trailing underscore because office is already the member that
        // TaxOffice hands back.
        calls.push_back("ConvertTaxNumber " + entered + " " + office_);
        number = Text("ConvertTaxNumber");
        error = Text("ConvertTaxNumber error");
        return Result("ConvertTaxNumber");
    }
    int AskTaxNumber(std::string& number) override
    {
        calls.push_back("AskTaxNumber");
        number = Text("AskTaxNumber");
        return Result("AskTaxNumber");
    }
    int TaxOffice(const std::string& office_, zelvaro::elster::TaxOfficeRecord& record) override
    {
        calls.push_back("TaxOffice " + office_);
        record = office;
        return Result("TaxOffice");
    }
    void Shutdown() override { calls.push_back("Shutdown"); }
    int Check(const std::string& header, const std::string& path, std::string& answer) override
    {
        // The record holds the bare name; header and path go into their own fields, which the next
        // Check overwrites.
        calls.push_back("Check");
        checkedHeader = header;
        checkedPath = path;
        answer = Text("Check");
        return Result("Check");
    }
    int Com(int mode, std::string& answer, int count) override
    {
        // The count is recorded but is not part of the key: Com(8, answer, 1) is logged as "Com 8
        // 1" and answered from "Com 8".
        calls.push_back("Com " + std::to_string(mode) + " " + std::to_string(count));
        answer = Text("Com " + std::to_string(mode));
        return Result("Com " + std::to_string(mode));
    }
    bool Transmits() const override { return transmits; }
};

} // namespace zlvtest
