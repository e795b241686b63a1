/*
 * Puts a thin layer between callers and whichever transfer module is current. Tm98 wraps the
 * module chosen by InstalledModule; its calls check the sizes of several inputs, forward to the
 * module and pass returned text through WithinBuffer. The choice rests on the installed pointer
 * alone, and a ModuleCalls keeps the module it was made with, so InstallModule has to run before
 * Tm98 to affect the calls made through it.
 */
#include "zelvaro/elster/module_calls.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/elster/offline_module.h"

namespace zelvaro::elster {

namespace {

// Not owned, so the installed object must live as long as calls can reach it.
TransferModule* installed = nullptr;

// The tax office record's texts lie at fixed offsets of 519 bytes: name at
// 5 and 36, street at 67, postcode at 98, town at 104.
constexpr std::size_t kName1 = 36 - 5 - 1, kName2 = 67 - 36 - 1, kStreet = 98 - 67 - 1, kPostcode = 104 - 98 - 1,
                      kTown = 519 - 104 - 1;

int Refuse(std::string& text, const char* why)
{
    text = why;
    return ModuleCalls::kRefused;
}

} // namespace

std::string WithinBuffer(const std::string& text, std::size_t size)
{
    std::string out = text.substr(0, text.find('\0'));
    if (out.size() > size) out.resize(size);
    return out;
}

// The cast fits the result to the uint16_t that ErrorText takes; a module's -1 becomes 65535, the
// value of kRefused.
int ModuleCalls::Init(int first, int second) { return static_cast<uint16_t>(module_.Init(first, second)); }

std::string ModuleCalls::ErrorText(uint16_t code)
{
    // kRefused arises on this side, so the module is not asked about it.
    if (code == kRefused) return "Der Aufruf des Übertragungsmoduls wurde abgewiesen."_cp1252;
    return WithinBuffer(module_.ErrorText(code), kAnswerMax);
}

int ModuleCalls::List(const std::string& selector, std::string& pairs)
{
    pairs.clear();
    if (selector.empty() || selector.size() > kSelectorMax) return kRefused;
    const int result = module_.List(selector, pairs);
    pairs = result == 0 ? WithinBuffer(pairs, kListMax) : std::string();
    return result;
}

int ModuleCalls::Info(std::string& text)
{
    text.clear();
    const int result = module_.Info(text);
    text = WithinBuffer(text, kListMax);
    return result;
}

void ModuleCalls::SetBuffers(const std::string& first, const std::string& second) { module_.SetBuffers(first, second); }

void ModuleCalls::SetOption(int option, const std::string& value) { module_.SetOption(option, value); }

int ModuleCalls::CheckElsterNumber(const std::string& elsterNumber)
{
    if (elsterNumber.size() > kTaxNumberMax) return kRefused;
    return module_.CheckElsterNumber(elsterNumber);
}

int ModuleCalls::ConvertTaxNumber(const std::string& entered, const std::string& office, std::string& elsterNumber,
                                  std::string& errorText)
{
    // The inputs must not be the same strings as the outputs, since these clears would empty them
    // before they are read.
    elsterNumber.clear();
    errorText.clear();
    if (entered.size() > kTaxNumberMax)
        return Refuse(errorText, "Die Steuernummer darf höchstens 13 Zeichen lang sein."_cp1252);
    if (office.size() > kOfficeMax)
        return Refuse(errorText, "Die Finanzamtsnummer darf höchstens 4 Zeichen lang sein."_cp1252);
    const int result = static_cast<uint16_t>(module_.ConvertTaxNumber(entered, office, elsterNumber, errorText));
    elsterNumber = result == 0 ? WithinBuffer(elsterNumber, kElsterNumberMax) : std::string();
    errorText = WithinBuffer(errorText, kErrorTextMax);
    return result;
}

int ModuleCalls::AskTaxNumber(std::string& elsterNumber)
{
    // The caller's number goes in as the starting text; one over 499 characters is dropped, not
    // refused. Apart from that, elsterNumber keeps its old value on a nonzero result.
    if (elsterNumber.size() > kAskMax) elsterNumber.clear();
    std::string answer = elsterNumber;
    const int result = module_.AskTaxNumber(answer);
    if (result == 0) elsterNumber = WithinBuffer(answer, kAskMax);
    return result;
}

int ModuleCalls::TaxOffice(const std::string& office, TaxOfficeRecord& record)
{
    record = {};
    if (office.empty() || office.size() > kOfficeMax) return kRefused;
    TaxOfficeRecord read;
    const int result = static_cast<uint16_t>(module_.TaxOffice(office, read));
    if (result != 0) return result;
    // Each limit is the distance to the next field less one for the terminating zero: 36 - 5 - 1
    // leaves 30 characters for name1.
    record.name1 = WithinBuffer(read.name1, kName1);
    record.name2 = WithinBuffer(read.name2, kName2);
    record.street = WithinBuffer(read.street, kStreet);
    record.postcode = WithinBuffer(read.postcode, kPostcode);
    record.town = WithinBuffer(read.town, kTown);
    return 0;
}

void ModuleCalls::Shutdown() { module_.Shutdown(); }

int ModuleCalls::Check(const std::string& header, const std::string& dataSetPath, std::string& answer)
{
    answer.clear();
    if (header.size() != kHeaderSize) return Refuse(answer, "Der Vorsatz hat nicht die vorgeschriebene Länge."_cp1252);
    if (dataSetPath.empty() || dataSetPath.size() > kPathMax)
        return Refuse(answer, "Der Pfad der Datensatz-Datei ist zu lang.");
    const int result = module_.Check(header, dataSetPath, answer);
    answer = WithinBuffer(answer, kAnswerMax);
    return result;
}

int ModuleCalls::Com(int mode, std::string& answer, int count)
{
    answer.clear();
    // Just the low 16 bits of count get through: 65537 arrives as 1.
    const int result = module_.Com(mode, answer, static_cast<int16_t>(count));
    answer = WithinBuffer(answer, kAnswerMax);
    return result;
}

TransferModule& InstalledModule()
{
    // Built on first use and kept until the program ends, so a data set checked through one Tm98
    // is still there for Com through the next.
    static OfflineModule offline;
    return installed ? *installed : offline;
}

void InstallModule(TransferModule* module) { installed = module; }

ModuleCalls Tm98() { return ModuleCalls(InstalledModule()); }

} // namespace zelvaro::elster
