#pragma once
// UI services for tests of the rule classes: every message is recorded, and
// questions take the scripted answers in turn (Yes once they run out).

#include "platform/ui_services.h"

#include <deque>
#include <string>
#include <vector>

namespace korvax::test {

class ScriptedUi : public zlv::HeadlessUiServices {
public:
    ScriptedUi() : previous_(&zlv::ui()) { zlv::installUiServices(this); }
    ~ScriptedUi() override { zlv::installUiServices(previous_); }

    zlv::MessageAnswer messageBox(std::string_view text, std::string_view caption, zlv::MessageIcon icon,
                                  zlv::MessageButtons buttons, void*) override
    {
        messages.push_back(std::string(text));
        captions.push_back(std::string(caption));
        icons.push_back(icon);
        if (buttons == zlv::MessageButtons::Ok) return zlv::MessageAnswer::Ok;
        if (answers.empty()) return zlv::MessageAnswer::Yes;
        const zlv::MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<zlv::MessageIcon> icons;
    std::deque<zlv::MessageAnswer> answers;

private:
    zlv::UiServices* previous_;
};

} // namespace korvax::test
