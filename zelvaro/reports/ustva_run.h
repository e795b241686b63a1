#pragma once
// The run of the advance VAT return over the open company: the period
// dialog, the figures, "UStVA.txt", the data set and the send dialog. The
// dialogs are installed by the shell; the headless default cancels.

#include <string>

#include "zelvaro/reports/ustva_send.h"

namespace zelvaro::reports {

class UStVADialogs {
public:
    virtual ~UStVADialogs() = default;
    // "Zeitraum festlegen" preset with the choice; false when cancelled.
    virtual bool ChoosePeriod(UStVAChoice& choice);
    // The send dialog "UStVA-Druck-Sendemodul" over its rules, modal.
    virtual void RunSendDialog(SendDialogLogic& logic);
    // Closes a top-level window of the module's preview title, if one is open.
    virtual void ClosePreviewWindow();
    // "Keine Verbindung zum Internet": true when the user ticked that there is one.
    virtual bool ConfirmConnection();
};
void InstallUStVADialogs(UStVADialogs* dialogs);

// What lives for the whole program run: the data set and the sender the
// send dialog uses.
class UStVAProgram {
public:
    explicit UStVAProgram(std::string programFolder, std::string dataSetFolder = {});
    COrgData data;
    CSendData sender;
    std::string programFolder;
};

// CMainFrame::UStVA for a variant (0 journal, 1 Stapel, 2 both). False when
// the run ended before the send dialog.
bool RunUStVA(int variant, UStVAProgram& program);

// The outbox of the open company that the offline module stores into.
std::string UStVAOutboxFolder();

// Forgets the remembered period choice (tests).
void ResetUStVAChoice();

} // namespace zelvaro::reports
