/*
 * Turns a message into recipient and file records that can be read back afterwards, and into a
 * mail for the platform transport. The transport is kept only if it is usable at load time, and a
 * send needs both it and a logon. A send that passes these checks first clears the records of the
 * one before. The outcome is left in the last error.
 */
#include "zelvaro/base/mapi.h"

#include "platform/mail_transport.h"

#include <cassert>

namespace zelvaro {

CMapi::CMapi() { LoadMapi(); }

CMapi::~CMapi()
{
    Logoff();
    UnloadMapi();
}

void CMapi::LoadMapi()
{
    // A repeated call keeps the transport in use and with it the logon.
    if (transport_) return;
    auto transport = std::make_unique<zlv::MailTransport>();
    if (transport->isUsable()) transport_ = std::move(transport);
}

void CMapi::UnloadMapi() { transport_.reset(); }

bool CMapi::Logon(const mystring&, const mystring&, void* parent)
{
    assert(IsLoaded());
    if (!IsLoaded()) return false;
    // The old logon is dropped before the prompt, so a cancelled prompt leaves the object logged
    // off.
    Logoff();
    if (!transport_->logon(parent)) return false;   // the user cancelled
    logon_ = 1;
    lastError_ = MAPI_SUCCESS;
    return true;
}

bool CMapi::Logoff()
{
    if (!logon_) return false;
    logon_ = 0;
    lastError_ = MAPI_SUCCESS;
    return true;
}

bool CMapi::ResolveName(const mystring&, MapiRecipient&)
{
    lastError_ = MAPI_E_UNKNOWN_RECIPIENT;
    return false;
}

bool CMapi::SendMail(CMapiMessage& message)
{
    assert(IsLoaded() && HasLogon());
    if (!IsLoaded() || !HasLogon()) {
        lastError_ = MAPI_E_LOGIN_FAILURE;
        return false;
    }
    recipients_.clear();
    files_.clear();
    zlv::MailMessage mail;
    const struct { TUSStrings* list; int cls; std::vector<std::string>* target; } groups[] = {
        {&message.to, 1, &mail.to}, {&message.cc, 2, &mail.cc}, {&message.bcc, 3, &mail.bcc}};
    for (const auto& g : groups) {
        for (int i = 0; i < g.list->Count(); ++i) {
            // Copied before Set can change the list: the address and the transport get the entry
            // as it was given, while the record's name is read from the list.
            const std::string entry = (*g.list)[i];
            MapiRecipient resolved;
            if (ResolveName(entry.c_str(), resolved)) g.list->Set(i, resolved.name);
            recipients_.push_back({g.cls, (*g.list)[i], "SMTP:" + entry});
            g.target->push_back(entry);
        }
    }
    if (recipients_.empty()) {
        lastError_ = MAPI_E_UNKNOWN_RECIPIENT;
        return false;
    }
    const bool named = message.attachmentNames.Count() > 0;
    assert(!named || message.attachmentNames.Count() == message.attachmentPaths.Count());
    for (int i = 0; i < message.attachmentPaths.Count(); ++i) {
        const std::string& path = message.attachmentPaths[i];
        // Without names the record shows the path as the name, while the transport gets an empty
        // one.
        const std::string name = named ? message.attachmentNames[i] : path;
        files_.push_back({-1, path, name});
        mail.attachments.push_back({path, named ? name : std::string()});
    }
    mail.subject = message.subject.str();
    mail.text = message.text.str();
    std::string error;
    if (!transport_->send(mail, &error)) {
        lastError_ = MAPI_E_FAILURE;
        lastErrorText_ = error;
        return false;
    }
    lastError_ = MAPI_SUCCESS;
    lastErrorText_.clear();
    return true;
}

} // namespace zelvaro
