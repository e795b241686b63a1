#pragma once
// The program's side of a submission: CSendData sets the transfer module up
// for a data set, has it preview and "send" it and keeps the send counter;
// SendDialogLogic holds every rule of the send dialog "UStVA-Druck-Sendemodul"
// (enabling, the watch timer over the module's preview window, the check
// boxes), so the widget only mirrors it.

#include <functional>
#include <string>

#include "zelvaro/reports/ustva_dataset.h"

namespace zelvaro::reports {

// Titles of the module's preview window before and after the dialog took it over.
inline constexpr const char* kModulePreviewTitle = "Druckvorschau komprimierte Anmeldung";
inline constexpr const char* kSendPreviewTitle = "Sendevorschau";

class CSendData {
public:
    explicit CSendData(COrgData& data) : data_(data) {}
    ~CSendData();
    CSendData(const CSendData&) = delete;
    CSendData& operator=(const CSendData&) = delete;

    bool InitTelemodul(bool testMode);
    bool Vorschau();
    bool Senden();
    // The module's answer to the last send.
    const std::string& SendAnswer() const { return sendAnswer_; }

    // Where the module's log would be (the program folder); the log only
    // keeps the set-up failure quiet.
    std::string programFolder;
    // The system reports a connection / a connection could be made / the user
    // confirms one ("Keine Verbindung zum Internet"). Asked only when the
    // module transmits.
    std::function<bool()> connected;
    std::function<bool()> connect = [] { return false; };
    std::function<bool()> confirmConnection = [] { return false; };

private:
    COrgData& data_;
    std::string sendAnswer_;
};

// True when the system has a default route (a way to the internet).
bool SystemHasDefaultRoute();

// What the widget does after a tick of the watch timer.
struct TickAction {
    bool retitle = false;      // give the preview window the dialog's icon and "Sendevorschau"
    bool hideDialog = false;
    bool showDialog = false;
    bool stopTimer = false;
};

class SendDialogLogic {
public:
    SendDialogLogic(CSendData& sender, COrgData& data, bool transmits);

    // "2. USt-VA SENDETEST" under "Data"/"Testmode" and whenever the module
    // does not transmit; else "2. USt-VA versenden".
    std::string SendCaption() const;
    bool SendEnabled() const { return sendEnabled_; }
    bool TimerRunning() const { return timerRunning_; }
    int Ticks() const { return ticks_; }

    // "1. Vorschau"; previewOpen: a window of the module's preview title is
    // open (then only a beep, given back as true).
    bool OnVorschau(bool previewOpen);
    // A tick with the title of the preview window found ("" for none).
    TickAction OnTick(const std::string& foundTitle, bool dialogVisible);
    // "2. versenden": the message shown; the dialog closes afterwards.
    void OnSenden();
    // A check box (102, 103, 104) changed; false closes the dialog. The
    // widget closes an open preview window first.
    bool OnCheckBox(int id, bool ticked);

private:
    CSendData& sender_;
    COrgData& data_;
    bool transmits_;
    bool sendEnabled_ = false;
    bool timerRunning_ = false;
    int ticks_ = 0;
};

} // namespace zelvaro::reports
