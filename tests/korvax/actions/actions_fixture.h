/*
 * Lets action tests run without a real user interface or desktop, and keeps what the actions did
 * for the test to check. ActionTest fills the database and diverts document hand-overs into the
 * list behind HandedOver(), then puts the former hand-over back in TearDown. RecordingUi is
 * separate: a test creates one itself, and it takes the place of the installed UI services for as
 * long as it lives. Answers, refusals and the Esc poll have to be set before the action runs; the
 * recorded texts, paths and counts are read afterwards.
 */
#pragma once
// A small database with a few records for the action tests, UI services
// that record what the actions show and let a test press Esc, and a desktop
// hand-over that records the documents it gets.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "korvax/actions/hooks.h"
#include "korvax/core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/settings/settings_lists.h"
#include "platform/ui_services.h"

namespace korvax::test {

class RecordingUi : public zlv::HeadlessUiServices {
public:
    // Nested instances must end in reverse order of creation, because each one reinstalls the
    // services it found.
    RecordingUi() : previous_(&zlv::ui()) { zlv::installUiServices(this); }
    ~RecordingUi() override { zlv::installUiServices(previous_); }

    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon,
                                  zlv::MessageButtons buttons, void*) override
    {
        messages.emplace_back(text);
        captions.emplace_back(caption);
        if (buttons == zlv::MessageButtons::Ok)
            return zlv::MessageAnswer::Ok;
        // A question with no queued answer gets No. Boxes with only an Ok button return earlier
        // and use up no answer, so with one answer queued, an Ok box followed by two questions
        // yields Ok, that answer, then No.
        if (answers.empty())
            return zlv::MessageAnswer::No;
        const zlv::MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The message pump: Esc is "pressed" at the given poll (1-based).
    bool cancelRequested() override { return ++polls == escAtPoll; }
    bool setClipboardText(std::string_view text) override
    {
        // A refusal leaves both the text and the write count untouched.
        if (clipboardRefuses)
            return false;
        clipboard = text;
        ++clipboardWrites;
        return true;
    }
    std::string clipboardText() override { return clipboard; }
    bool openWithDesktop(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }

    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::deque<zlv::MessageAnswer> answers;
    std::vector<std::string> opened;
    // The non-empty start value lets a test tell "nothing written" from "empty text written".
    std::string clipboard = "unchanged";
    int clipboardWrites = 0;
    bool clipboardRefuses = false;
    int polls = 0;
    // Polls are counted before the comparison, so 3 cancels at the third poll only, and -1 never
    // matches.
    int escAtPoll = -1;

private:
    zlv::UiServices* previous_;
};

// The documents handed to the desktop: path and whether to print.
inline std::vector<std::pair<std::string, bool>>& HandedOver()
{
    // Shared by the whole process, hence the clear in SetUp; the hand-over lambda captures nothing
    // and reaches the list through this function.
    static std::vector<std::pair<std::string, bool>> documents;
    return documents;
}

class ActionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        HandedOver().clear();
        previousHandOver_ = SetDocumentHandOver([](const std::string& path, bool print) {
            HandedOver().emplace_back(path, print);
            return true;
        });
        name = addField("Name");
        amount = addField("Betrag", KORVAX_FIELD_NUMBER);
        email = addField("Email");
        paid = addField("Bezahlt", KORVAX_FIELD_YESNO);
        const struct {
            const char* name;
            const char* amount;
            const char* email;
            const char* paid;
        } rows[] = {{"Meier", "12,5", "meier@example.de", "1"},
                    {"Schulz", "3", "schulz@example.de", "0"},
                    {"Otto", "7", "", "1"}};
        // ids follows the row order, so ids[2] is Otto, the record with an empty email.
        for (const auto& row : rows) {
            const int32_t id = addRecord();
            set(name, id, row.name);
            set(amount, id, row.amount);
            set(email, id, row.email);
            set(paid, id, row.paid);
            ids.push_back(id);
        }
    }
    void TearDown() override
    {
        SetDocumentHandOver(previousHandOver_);
        EngineTest::TearDown();
    }
    void set(int32_t field, int32_t id, const char* value)
    {
        // A failed assertion leaves only this helper; the caller carries on.
        ASSERT_EQ(KORVAX_SetData(db, field, value, id, 0, nullptr, nullptr), 1) << value;
    }
    TDBManager& manager() { return *FindDatabase(db); }
    TSettingsLists& settings() { return manager().blocks.settings; }
    template <class T>
    T& addSetting(TBaseConfigClassContainer<T>& list, const char* settingName)
    {
        const int32_t n = list.Add(settingName);
        EXPECT_GE(n, 0);
        return *list.Entry(n);
    }
    std::string display(int32_t field, int32_t id)
    {
        const char* value = KORVAX_GetData(db, field, id, 0, 1);
        // A null result stays distinct from an empty value, and std::string is never built from a
        // null pointer.
        return value ? value : "<null>";
    }

    int32_t name = -1, amount = -1, email = -1, paid = -1;
    std::vector<int32_t> ids;
    DocumentHandOver previousHandOver_ = nullptr;
};

} // namespace korvax::test
