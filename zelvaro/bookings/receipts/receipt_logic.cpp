/*
 * Finds, stores, opens and deletes the one picture a booking may have, and keeps the button state
 * in step with it. Each path comes from ReceiptFileName, which turns a booking id into a file name
 * or refuses. A scan may finish later: OnBelegEinscannen checks the booking, binds this object to
 * the scanner and notes the target, and OnScannedPage stores the page for that target even if the
 * selection has moved on. Several ReceiptActions share one scanner, and its boundTo tells whose
 * handlers are installed.
 */
#include "zelvaro/bookings/receipts/receipt_logic.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/cp1252_literal.h"
#include "platform/file_lookup.h"
#include "platform/ui_services.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/bookings/receipts/receipt_picture.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/data/einstellungen.h"
#include "zelvaro/data/korvax_api.h"

namespace zelvaro::receipts {
namespace {

// The identifier buffer of the engine holds 36 characters and a zero.
constexpr size_t kMaxIdentifier = 36;

// A number above zero in ANLAGEN_NAME marks such a booking; a missing value or zero counts as an
// ordinary one.
bool IsAutomaticAssetBooking(int32_t id)
{
    const char* value = theKorvaxApi.GetData(theGlobal.m_dbBuchungen, CBuchung::ANLAGEN_NAME, id, 1, 0);
    return value && zlv::ReadInteger(value) > 0;
}

} // namespace

void ReceiptPrompts::Message(const std::string& text)
{
    zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Information, zlv::MessageButtons::Ok, nullptr);
}

bool ReceiptPrompts::AskYesNo(const std::string& text)
{
    return zlv::ui().messageBox(text, "Zelvaro", zlv::MessageIcon::Question, zlv::MessageButtons::YesNo,
                                nullptr) == zlv::MessageAnswer::Yes;
}

void ReceiptPrompts::OpenFile(const std::string& path) { zlv::ui().openWithDesktop(path); }

bool IsSafeReceiptIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier.size() > kMaxIdentifier) return false;
    // The ranges are compared directly because isalnum depends on the locale; an umlaut is refused
    // everywhere.
    for (char c : identifier) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '{' || c == '}';
        if (!ok) return false;
    }
    return true;
}

// True means only that the booking has a valid name; whether the file is there is told by exists
// alone. The identifier is appended directly, so m_BelegePath must end with a separator: "belege/"
// and "A1-7" give "belege/A1-7.jpg".
bool ReceiptFileName(int32_t bookingId, std::string& name, bool* exists)
{
    name.clear();
    if (exists) *exists = false;
    if (bookingId < 0 || theGlobal.m_BelegePath.empty()) return false;
    char identifier[260] = {};
    if (theKorvaxApi.GetInternalData(theGlobal.m_dbBuchungen, bookingId, nullptr, nullptr, nullptr, identifier) !=
        1)
        return false;
    identifier[sizeof identifier - 1] = 0;
    if (!IsSafeReceiptIdentifier(identifier)) return false;
    name = theGlobal.m_BelegePath + identifier + ".jpg";
    if (exists) *exists = FileExists(name);
    return true;
}

bool GetBelegDateiName(int32_t bookingId, std::string& name)
{
    // When the file is missing the result is false but name is still filled, so callers must go by
    // the result and not by the text.
    bool exists = false;
    return ReceiptFileName(bookingId, name, &exists) && exists;
}

bool HasReceipt(int32_t bookingId)
{
    std::string name;
    return GetBelegDateiName(bookingId, name);
}

ReceiptActions::ReceiptActions(ReceiptPrompts& prompts, ReceiptScanner& scanner)
    : prompts_(prompts), scanner_(scanner)
{
    Bind();
}

ReceiptActions::~ReceiptActions()
{
    // Another form may have bound the scanner since, and its handlers must stay. Handlers of this
    // object hold its address and have to go with it.
    if (scanner_.boundTo != this) return;
    scanner_.onPage = nullptr;
    scanner_.onError = nullptr;
    scanner_.boundTo = nullptr;
}

void ReceiptActions::Bind()
{
    scanner_.onPage = [this](const ScannedPage& page) { OnScannedPage(page); };
    scanner_.onError = [this](const std::string& text) {
        // An error ends the pending scan, so a page that still arrives finds no target and is
        // dropped.
        scanTargetId = -1;
        prompts_.Message(text);
    };
    scanner_.boundTo = this;
}

void ReceiptActions::Select(int32_t bookingId)
{
    selectedId = bookingId;
    viewEnabled = HasReceipt(bookingId);
}

void ReceiptActions::SelectNew(int32_t bookingId)
{
    selectedId = bookingId;
    viewEnabled = false;
}

void ReceiptActions::OnBelegEinscannen()
{
    if (selectedId < 0) {
        prompts_.Message("Bitte wählen Sie zuerst einen Eintrag aus"_cp1252);
        return;
    }
    // Automatic asset bookings are made anew at every rebuild, with new
    // identifiers: a picture of theirs would be lost.
    if (IsAutomaticAssetBooking(selectedId)) {
        prompts_.Message("Automatisch erstellte Anlagenbuchungen können keinen Beleg erhalten."_cp1252);
        return;
    }
    std::string name;
    bool exists = false;
    if (!ReceiptFileName(selectedId, name, &exists)) {
        prompts_.Message("Für diese Buchung kann kein Beleg gespeichert werden."_cp1252);
        return;
    }
    if (exists && !prompts_.AskYesNo("Wollen Sie den vorhandenen Beleg überschreiben?"_cp1252)) return;
    if (!scannerReady) {
        // On failure scannerReady stays false, so the next click tries the setup again.
        if (!scanner_.SetUp()) return;
        if (!scanner_.SourceManagerAvailable())
            prompts_.Message("Der zum Scannen notwendige Treiber kann nicht ermittelt werden.");
        if (!scanner_.SourceChosen()) scanner_.SelectSource();
        scannerReady = true;
    }
    // The target is set first: a scanner may deliver the page at once. A
    // scan of another form still running keeps that form's handlers.
    const int32_t running = scanTargetId;
    const void* owner = scanner_.boundTo;
    const auto page = scanner_.onPage;
    const auto error = scanner_.onError;
    Bind();
    scanTargetId = selectedId;
    // A refused scan restores the earlier target and, if another form was bound, its handlers, so
    // its running scan still delivers there. If this object was already bound, Bind has only
    // renewed its own handlers.
    if (!scanner_.Acquire(1)) {
        scanTargetId = running;
        if (owner != this) {
            scanner_.onPage = page;
            scanner_.onError = error;
            scanner_.boundTo = owner;
        }
        prompts_.Message("Bitte beenden Sie zuerst den vorherigen Scanvorgang.");
    }
}

void ReceiptActions::OnScannedPage(const ScannedPage& page)
{
    // Taken and cleared before anything can fail, so one scan stores at most one page and no early
    // return leaves a scan pending.
    const int32_t target = scanTargetId;
    scanTargetId = -1;
    std::string name;
    // The name is worked out again, because the booking may have changed between the click and the
    // page.
    if (target < 0 || !ReceiptFileName(target, name)) return;
    if (!ForceDirectories(theGlobal.m_BelegePath)) {
        prompts_.Message("Der Belegordner '" + theGlobal.m_BelegePath + "' konnte nicht angelegt werden.");
        return;
    }
    std::string error;
    if (!StoreReceiptPicture(page.dib, SystemPath(name), error)) {
        prompts_.Message(error);
        return;
    }
    // The user may have selected another booking meanwhile; its buttons must not follow this
    // picture.
    if (target == selectedId) viewEnabled = true;
    if (onChanged) onChanged();
}

void ReceiptActions::OnBelegAnschauen()
{
    std::string name;
    // The file is looked up again at the click, since it may have gone after Select set the
    // button.
    if (GetBelegDateiName(selectedId, name)) prompts_.OpenFile(SystemPath(name));
}

void ReceiptActions::OnBelegEntfernen()
{
    std::string name;
    if (!GetBelegDateiName(selectedId, name)) return;
    if (!prompts_.AskDelete("Wollen Sie den Beleg wirklich löschen?"_cp1252)) return;
    // On failure the picture is still there, so viewEnabled stays set and onChanged is not called.
    if (std::remove(SystemPath(name).c_str()) != 0) {
        prompts_.Message("Der Beleg konnte nicht gelöscht werden: "_cp1252 + std::string(std::strerror(errno)));
        return;
    }
    viewEnabled = false;
    if (onChanged) onChanged();
}

} // namespace zelvaro::receipts
