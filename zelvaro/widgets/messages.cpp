/*
 * Builds message texts and asks questions through the services of zlv::ui(), with kProductName as
 * the caption. AskYesNo runs through ShowMessage, while AskDelete calls question() itself because
 * it has to name a default answer. Both reduce the reply to a bool that is true for Yes alone.
 */
#include "zelvaro/widgets/messages.h"

#include "zelvaro/widgets/version.h"

namespace zelvaro {

zlv::MessageAnswer ShowMessage(const std::string& text, zlv::MessageIcon icon, zlv::MessageButtons buttons,
                               void* owner)
{
    return zlv::ui().messageBox(text, kProductName, icon, buttons, owner);
}

bool AskYesNo(const std::string& text, void* owner)
{
    return ShowMessage(text, zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, owner) ==
           zlv::MessageAnswer::Yes;
}

bool AskDelete(const std::string& text, void* owner)
{
    return zlv::ui().question(text, kProductName, zlv::MessageIcon::Question, zlv::MessageButtons::YesNo,
                              zlv::MessageAnswer::No, owner) == zlv::MessageAnswer::Yes;
}

std::string SaveFailureText(const std::vector<std::string>& tables)
{
    // An empty list gives an empty text, not a headline with no names below it.
    if (tables.empty()) return {};
    if (tables.size() == 1)
        return "Die Tabelle '" + tables.front() + "' konnte nicht gespeichert werden.";
    std::string text = "Die folgenden Tabellen konnten nicht gespeichert werden:";
    for (const auto& t : tables) text += "\n" + t;
    return text;
}

std::string FormatText(const std::string& pattern, const std::string& value)
{
    std::string text = pattern;
    const auto at = text.find("%s");
    // A pattern without "%s" comes back unchanged, and a "%s" inside value is not replaced in
    // turn.
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

} // namespace zelvaro
