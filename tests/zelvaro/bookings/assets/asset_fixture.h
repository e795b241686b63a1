#pragma once
// A new company on the shipped SKR03 or SKR04 chart in a temporary data
// folder, for the asset register and its bookings; messages and questions
// are recorded and answered from a script.

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "platform/ui_services.h"
#include "zelvaro/data/company_prompts.h"
#include "zelvaro/data/einstellungen.h"

namespace zlvtest {

class RecordingAnswers : public zlv::HeadlessUiServices {
public:
    zlv::MessageAnswer messageBox(std::string_view text, std::string_view, zlv::MessageIcon,
                                  zlv::MessageButtons buttons, void*) override
    {
        if (buttons == zlv::MessageButtons::Ok) {
            messages.emplace_back(text);
            return zlv::MessageAnswer::Ok;
        }
        questions.emplace_back(text);
        if (answers.empty()) return zlv::MessageAnswer::No;
        const zlv::MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> messages, questions;
    std::deque<zlv::MessageAnswer> answers;
};

// The chart of the company: 0 SKR03, 1 SKR04.
class AssetCompanyTest : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    bool Skr03() const { return chart_ == 0; }
    // Opens a company on the chart, or with a chart of its own.
    void OpenCompany(int chart, bool ownChart = false);

    static std::time_t Day(int day, int month, int year);
    static std::string Value(KORVAX_DB table, int field, int32_t id);
    static std::string Display(KORVAX_DB table, int field, int32_t id);
    // A new asset record with the fields given as (index, value).
    static int32_t AddAsset(const std::vector<std::pair<int, std::string>>& fields);

    std::string data;
    RecordingAnswers ui;
    int chart_ = 0;
    bool ownChart_ = false;

    class Prompts : public CompanyPrompts {
    public:
        bool RunNewCompanyWizard(CEinstellungen& record, const std::string&) override;
        void Message(const std::string&) override {}
        int chart = 0;
        bool ownChart = false;
    } prompts;
};

} // namespace zlvtest
