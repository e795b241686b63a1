/*
 * Drives the transfer module for one advance VAT return, from set-up over preview to sending.
 * CSendData fetches the module through elster::Tm98() in each step, prepares its buffers and
 * options, and runs command 8 (preview) or 9 (send) on the answer buffer of one shared data set; a
 * nonzero code goes to ZeigeFehler. SendDialogLogic sits on top and keeps only flags and a tick
 * count: a successful preview enables sending, and a changed check box disables it again.
 */
#include "zelvaro/reports/ustva_send.h"

#include <fstream>
#include <sstream>

#include "platform/cp1252_literal.h"
#include "platform/profile_store.h"
#include "zelvaro/base/path_helpers.h"
#include "zelvaro/base/system_helpers.h"
#include "zelvaro/elster/module_calls.h"

namespace zelvaro::reports {

namespace {

void Message(const char* text, unsigned style) { ShowMessageBox(nullptr, text, "Zelvaro", style); }

} // namespace

// Reads the kernel's routing table, where the destination is hexadecimal and all zeros means the
// default route: "eth0 00000000 ..." gives true, "eth0 0001A8C0 ..." does not. If the file can't
// be opened, no line is read and the result is false.
bool SystemHasDefaultRoute()
{
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);   // the column titles
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string device, destination;
        if (fields >> device >> destination && destination == "00000000" && device != "lo") return true;
    }
    return false;
}

CSendData::~CSendData() { elster::Tm98().Shutdown(); }

bool CSendData::InitTelemodul(bool testMode)
{
    elster::ModuleCalls module = elster::Tm98();
    // A failed Init does not end the set-up by itself; the result comes from data_.Check() below.
    if (module.Init(testMode ? 1 : 0, testMode ? 2 : 0) != 0) {
        // With the module's log at hand the failure is left to it.
        if (!FileExists(programFolder + "tmcalls.log"))
            Message("Das Überprüfen der Datenbank ist fehlgeschlagen."_cp1252, MessageStyle::IconError);
    }
    module.Shutdown();
    module.SetBuffers(std::string(30, ' '), std::string(30, ' '));
    module.SetOption(4, "1");
    // The setting is inverted for the module: 1, also assumed when the entry is missing, is passed
    // as "0", and 0 as "1".
    module.SetOption(8, zlv::ProfileStore().readInt("Data", "ElsterMessage", 1) != 0 ? "0" : "1");
    const int code = data_.Check();
    if (code == 0) return true;
    data_.ZeigeFehler(code);
    return false;
}

bool CSendData::Vorschau()
{
    const int code = elster::Tm98().Com(8, data_.GetAntwortPuffer(), data_.GetAnzahl());
    if (code == 0) return true;
    data_.ZeigeFehler(code);
    return false;
}

bool CSendData::Senden()
{
    // Cleared first, so a send that is refused or fails leaves no answer of an earlier one behind.
    sendAnswer_.clear();
    elster::ModuleCalls module = elster::Tm98();
    if (module.Transmits()) {
        const bool online = connected ? connected() : SystemHasDefaultRoute();
        // The questions run in order and stop at the first yes. Both hooks return false by
        // default, so without a connection the send ends here before the module is called.
        if (!online && !connect() && !confirmConnection()) return false;
    }
    std::string& answer = data_.GetAntwortPuffer();
    const int code = module.Com(9, answer, data_.GetAnzahl());
    if (code != 0) {
        data_.ZeigeFehler(code);
        return false;
    }
    sendAnswer_ = answer;
    zlv::ProfileStore profile;
    // A missing counter reads as 1, so the first successful send stores 2.
    profile.writeInt("STADUEV.UST", "Application", profile.readInt("STADUEV.UST", "Application", 1) + 1);
    return true;
}

SendDialogLogic::SendDialogLogic(CSendData& sender, COrgData& data, bool transmits)
    : sender_(sender), data_(data), transmits_(transmits)
{
}

std::string SendDialogLogic::SendCaption() const
{
    const bool test = zlv::ProfileStore().readInt("Data", "Testmode", 0) != 0;
    return test || !transmits_ ? "2. USt-VA SENDETEST" : "2. USt-VA versenden";
}

bool SendDialogLogic::OnVorschau(bool previewOpen)
{
    if (previewOpen) return true;
    if (sender_.Vorschau()) sendEnabled_ = true;
    else Message("Vorschau der Steuerdaten gescheitert.", MessageStyle::IconError);
    // The timer starts after a failed preview too; OnTick then ends it if no window turns up.
    timerRunning_ = true;
    return false;
}

TickAction SendDialogLogic::OnTick(const std::string& foundTitle, bool dialogVisible)
{
    TickAction action;
    if (!timerRunning_) return action;
    if (foundTitle.empty()) {
        if (dialogVisible) {
            // Waits for the preview window to appear: ticks 1 to 100 pass, the 101st gives up and
            // stops the timer.
            if (++ticks_ > 100) {
                ticks_ = 0;
                timerRunning_ = false;
                action.stopTimer = true;
            }
        } else {
            // The dialog was hidden while the preview was open; with that window gone it comes
            // back and the watch ends.
            action.showDialog = true;
            ticks_ = 0;
            timerRunning_ = false;
            action.stopTimer = true;
        }
        return action;
    }
    // Once the window bears the new title this is false, so the retitling is not repeated on each
    // tick.
    action.retitle = foundTitle != kSendPreviewTitle;
    action.hideDialog = true;
    return action;
}

void SendDialogLogic::OnSenden()
{
    if (!sender_.Senden()) {
        Message("Senden der Steuerdaten gescheitert.", MessageStyle::IconError);
        return;
    }
    if (transmits_) {
        Message("Ihre USt-VA Daten wurden versandt.", MessageStyle::IconInformation);
        return;
    }
    // Nothing left the computer: say so, and where the data set is.
    const std::string& answer = sender_.SendAnswer();
    Message(answer.empty() ? "Es wurden keine Daten an das Finanzamt übertragen."_cp1252 : answer.c_str(),
            MessageStyle::IconInformation);
}

bool SendDialogLogic::OnCheckBox(int id, bool ticked)
{
    // Done before the switch, so a new preview is needed after a change, even for an id that is
    // not handled.
    sendEnabled_ = false;
    switch (id) {
    case 102: return data_.SetKennzahl10(ticked);
    case 103: return data_.SetKennzahl29(ticked);
    case 104: return data_.SetKennzahl26(ticked);
    default: return true;
    }
}

} // namespace zelvaro::reports
