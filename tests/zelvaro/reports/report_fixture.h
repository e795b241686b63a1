#pragma once
// A new SKR03 (or SKR04) company from the shipped templates in a temporary data folder,
// and bookings written the way the booking form stores them: both sides with
// their net amounts and VAT, the saved account copies refreshed from the
// accounts table of the receipt year.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "platform/ui_services.h"
#include "zelvaro/data/company_prompts.h"

namespace zlvtest {

// One booking as a test writes it. Amounts in cents; rate in percent. The
// VAT goes to the side named by vatOnSoll (input tax) or else to the Haben
// side (output tax) when rate is above 0.
struct TestBooking {
    const char* date;
    int soll;            // 0: none (a split part's missing side, a main's open side)
    int haben;
    long long gross;
    int rate = 0;
    bool vatOnSoll = false;
    const char* text = "";
    const char* receipt = "";
    bool stapel = false;
    bool storno = false;
    int splitMain = -1;  // index into the written bookings: this is a part of it
    bool splitHead = false;
};

struct WrittenBooking {
    TestBooking spec;
    int32_t id = -1;
    long long net = 0, tax = 0;
};

class ReportCompanyTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    int32_t Write(const TestBooking& booking);
    static std::string Value(KORVAX_DB table, int field, int32_t id);
    // The account's record id in the accounts table of the year.
    static int32_t AccountId(int nummer, int year);
    // Local midnight.
    static std::time_t Day(int day, int month, int year);

    std::string data;
    std::vector<WrittenBooking> written;

    class Quiet : public zlv::HeadlessUiServices {
    public:
        zlv::MessageAnswer messageBox(std::string_view, std::string_view, zlv::MessageIcon, zlv::MessageButtons,
                                      void*) override
        {
            return zlv::MessageAnswer::Ok;
        }
    } ui;
    class Prompts : public CompanyPrompts {
    public:
        bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override;
        void Message(const std::string&) override {}
        // "0" SKR03, "1" SKR04; set before SetUp.
        std::string kontenrahmen = "0";
    } prompts;
};

} // namespace zlvtest
