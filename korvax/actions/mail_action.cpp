// Kind 8: one e-mail per address found in the setting's address fields of
// the entries, through the mail transport (SMTP when configured, else the
// desktop's mail program), with the setting's fixed or merged attachment.
// Addresses are gathered first, so the user sees how many mails go out, and
// with which attachment, and is asked before anything is sent.

#include <set>
#include <vector>

#include "korvax/actions/actions.h"
#include "korvax/actions/document_merge.h"
#include "korvax/base/file_helpers.h"
#include "korvax/base/native_path.h"
#include "korvax/base/path_helpers.h"
#include "korvax/base/system_helpers.h"
#include "korvax/base/text_helpers.h"
#include "korvax/base/us_strings.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/field_info.h"
#include "korvax/core/frame.h"
#include "korvax/core/module.h"
#include "korvax/settings/settings_lists.h"
#include "platform/atomic_file.h"
#include "platform/file_lookup.h"
#include "platform/mail_transport.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

// The longest address the transport takes.
constexpr std::size_t kMaxAddressLength = 2090;
// One less than the mapper's buffer, which leaves room for the closing zero.
constexpr std::size_t kMaxMappedPath = 259;

// Sets the text and the code together, because kErrorFreeText tells the caller nothing unless the
// text is there.
Outcome FreeTextError(const std::string& text)
{
    SetFreeErrorText(text);
    return Outcome::Refused(kErrorFreeText);
}

// The entry's id stays with its address because a merged attachment is built from that entry's
// fields.
struct Recipient {
    int32_t id;
    std::string address;
};

// The sending loop goes on adding to failed and failures, so the summary and the list cover
// malformed addresses as well as mails the transport did not take. Each address in failures ends
// with CR LF.
struct Gathered {
    std::vector<Recipient> recipients;
    int32_t failed = 0;
    int32_t duplicates = 0;
    std::string failures;
};

// Goes through the entries in the given order and through the setting's fields within each. An
// address belongs to the first entry that holds it; later ones only count as duplicates, so a
// shared address gets one mail, merged from that first entry. A field with a good address, a line
// break, the word "none" and the same address in capitals gives one recipient, one failure and one
// duplicate.
Gathered GatherAddresses(TDBManager& db, const TEmailData& setting, const std::vector<int32_t>& ids)
{
    Gathered gathered;
    std::set<std::string> seen;
    bool cancel = false;
    for (int32_t id : ids) {
        PeekCancelMessage(&cancel);
        for (const std::string& name : setting.AddressFields.Items()) {
            const TDBFieldInfo* field = db.FindField(name);
            // A field name in the setting that the database does not know is passed over and not
            // counted as a failure.
            if (!field)
                continue;
            std::string text;
            db.GetDisplayValue(id, field, false, text, true, false);
            // A text without any "@" is taken as holding no address and is not counted. Once there
            // is one, every non-empty part without an "@" counts as failed.
            if (text.find('@') == std::string::npos)
                continue;
            std::string joined;
            // Line breaks become separators, so a field with one address per line splits like a
            // list with semicolons.
            for (char c : text)
                if (c != '\r')
                    joined += c == '\n' ? ';' : c;
            joined += ';';
            const TUSStrings parts(joined, ';');
            for (std::string part : parts.Items()) {
                part = TrimBlanks(part);
                if (part.empty())
                    continue;
                // The length is measured with a leading "mailto:" still in place, so the prefix
                // counts towards the limit.
                if (part.find('@') == std::string::npos || part.size() > kMaxAddressLength) {
                    ++gathered.failed;
                    gathered.failures += part + "\r\n";
                    continue;
                }
                // The prefix goes before the duplicate check, so that an address with it and the
                // same one without it are seen as equal.
                if (part.compare(0, 7, "mailto:") == 0)
                    part.erase(0, 7);
                // Only the key in the set is lower-cased; the recipient keeps the spelling found
                // in the entry.
                if (!seen.insert(zlv::lower1252(TrimBlanks(part))).second) {
                    ++gathered.duplicates;
                    continue;
                }
                gathered.recipients.push_back({id, part});
            }
        }
        // A cancel takes effect after the current entry's fields are done. The addresses found so
        // far are kept, and the user is still asked about them.
        if (cancel)
            break;
    }
    return gathered;
}

// The failed addresses in a text file of the engine's working folder,
// opened for the user.
void ShowFailures(const std::string& failures)
{
    const std::string folder = EngineWorkingFolder();
    if (folder.empty())
        return;
    const std::string made = zlv::makeTempFile("tmp", NativePath(folder));
    if (made.empty())
        return;
    // The temporary file only provides an unused name. The list itself gets the ending ".txt", so
    // that the desktop opens it as text, and the first file is removed.
    const std::string list = made + ".txt";
    const bool written = zlv::writeFileAtomically(list, failures);
    ::unlink(made.c_str());
    if (written)
        zlv::ui().openWithDesktop(zlv::engineName(list));
}

} // namespace

// Setting, attachment and transport are checked before an entry is read, so these refusals come
// before any question. A mail the transport does not take is no refusal: it is counted, and the
// action still ends as done. A letter that cannot be written does end it, after the mails already
// sent.
Outcome RunMailAction(TDBManager& db, const ActionRequest& request)
{
    TEmailContainer& list = db.blocks.settings.Email;
    const int32_t found = list.FindByName(request.name.value_or(std::string()).c_str());
    const TEmailData* setting = found < 0 ? nullptr : list.Entry(found);
    if (!setting)
        return Outcome::Refused(kErrorInputData);
    const bool attach = (setting->MailFlags & TEmailData::FlagAttachment) != 0;
    // The template flag has no effect without the attachment flag.
    const bool merge = attach && (setting->MailFlags & TEmailData::FlagTemplate) != 0;
    std::string attachment = setting->Attachment;
    std::string templateText;
    if (attach) {
        const std::string notFound = "Der Dateianhang '%s' konnte nicht gefunden werden!";
        // Captured by reference, so the message names the path as it is at the time of the call:
        // the stored one if it is too long for the mapper, the mapped one afterwards.
        const auto missing = [&] {
            std::string text = notFound;
            text.replace(text.find("%s"), 2, attachment);
            return FreeTextError(text);
        };
        if (KORVAX_PathMapper mapper = Settings().pathMapper) {
            // The host rewrites the path in a buffer of 260 bytes.
            if (attachment.size() > kMaxMappedPath)
                return missing();
            char buffer[kMaxMappedPath + 1] = {};
            attachment.copy(buffer, attachment.size());
            mapper(buffer);
            // Closes the string again in case the host filled the whole buffer.
            buffer[kMaxMappedPath] = '\0';
            attachment = buffer;
        }
        // An empty path is let through and the mails go out without an attachment. When merging,
        // the next check refuses it, because an empty path has no known extension.
        if (!attachment.empty() && (!FileExists(attachment) || IsDirectory(attachment)))
            return missing();
        // The template is read once for all recipients. The conditions MergeTemplate sets are
        // tested here already, so an unusable template is refused before the user is asked.
        if (merge && (MergeFormatOf(attachment) == MergeFormat::Refused || !ReadEngineFile(attachment, templateText)
                      || templateText.find('\0') != std::string::npos))
            return Outcome::Refused(kErrorInputData);
    }
    zlv::MailTransport transport;
    if (!transport.isUsable())
        return FreeTextError("Die MAPI-Schnittstelle kann nicht initialisiert werden!");
    if (!transport.logon(nullptr))
        return FreeTextError("Fehler beim Logon!");

    Gathered gathered = GatherAddresses(db, *setting, request.ids);
    std::string attachmentName;
    if (attach && !attachment.empty())
        ExtractFileName(attachment, attachmentName);
    const std::string caption = Settings().applicationTitle;
    // Without recipients there is no question and nothing is sent, but the summary still appears
    // with its counts.
    if (!gathered.recipients.empty()) {
        std::string question = "Es werden " + std::to_string(gathered.recipients.size()) + " E-Mails versandt";
        question += attachmentName.empty() ? std::string(" (ohne Dateianhang).")
                                           : " mit dem Dateianhang '" + attachmentName + "'.";
        question += "\nSollen die E-Mails jetzt versandt werden?";
        if (zlv::ui().messageBox(question, caption, zlv::MessageIcon::Question, zlv::MessageButtons::YesNo, nullptr)
            != zlv::MessageAnswer::Yes)
            return Outcome::Refused(kErrorCancelled);
    }

    int32_t sent = 0;
    // One path serves all recipients: each merge replaces the letter before it.
    const std::string merged = EngineWorkingFolder() + attachmentName;
    for (const Recipient& recipient : gathered.recipients) {
        // A new message for each recipient, so nobody sees the other addresses.
        zlv::MailMessage message;
        message.to.push_back(recipient.address);
        message.subject = setting->Subject;
        message.text = setting->Message;
        if (attach && !attachment.empty()) {
            std::string path = attachment;
            if (merge) {
                // A letter that could not be written is not sent.
                if (EngineWorkingFolder().empty()
                    || !MergeTemplate(db, recipient.id, attachment, templateText, merged))
                    return Outcome::Refused(kErrorFileWrite);
                path = merged;
            }
            message.attachments.push_back({path, attachmentName});
        }
        if (transport.send(message)) {
            ++sent;
        } else {
            ++gathered.failed;
            gathered.failures += recipient.address + "\r\n";
        }
    }
    // The fixed text has 100 characters and each of the three numbers at most 11, so 200 bytes are
    // enough.
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "Es wurden %d Emails versandt.\n%d Emails konnten nicht versandt werden.\n%d Emails waren "
                  "mehrfach vorhanden.",
                  sent, gathered.failed, gathered.duplicates);
    zlv::ui().messageBox(summary, caption, zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
    if (gathered.failed != 0)
        ShowFailures(gathered.failures);
    return Outcome::Done();
}

} // namespace korvax
