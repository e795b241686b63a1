#pragma once
// The exchange with the tax adviser: sending packs the 16 tables of the open
// company (each with the adviser's customer number as password, compressed)
// with the addresses and a message into "datenaustausch.dat" and mails it or
// leaves it for the user; receiving finds the company of a received file by
// its GUID (or makes a folder for it), takes over the tables it lacks,
// replaces its fixed assets and merges the adviser's journal bookings.
// Receiving is all-or-nothing: the whole file and every table in it are
// checked before anything of a company changes, and a company named like a
// folder the program keeps for itself ("Standard", "Vorlagen",
// "datenaustausch") is refused before anything is written.

#include <string>

namespace zelvaro::exchange {

// Every question and dialog of the exchange; the shell installs its
// dialogs, the default answers as a program without windows would.
class AdviserPrompts {
public:
    virtual ~AdviserPrompts() = default;
    // A message box with OK (and Abbrechen when cancellable); false on
    // Abbrechen.
    virtual bool Message(const std::string& text, bool cancellable);
    // A question with Ja and Nein.
    virtual bool Ask(const std::string& text);
    // "CDatenaustausch": the adviser's e-mail address and customer number;
    // false on Abbrechen.
    virtual bool EditExchangeSettings() { return false; }
    // The program settings (the company's own e-mail address); false when
    // nothing was changed.
    virtual bool EditCompanySettings() { return false; }
    // "Nachricht": text in and out; false on Abbrechen. Read-only shows it.
    virtual bool Memo(const std::string& caption, std::string& text, bool readOnly)
    {
        (void)caption, (void)text, (void)readOnly;
        return false;
    }
    // The file to receive (file-system path); false when cancelled.
    virtual bool ChooseFile(const std::string& defaultName, std::string& path)
    {
        (void)defaultName, (void)path;
        return false;
    }
    // Shows a folder in the desktop's file manager.
    virtual void OpenFolder(const std::string& folder);
    // The open company's journal was merged: the booking form shows it.
    virtual void JournalMerged() {}
};

// The folder of "datenaustausch.dat": "datenaustausch/" in the data folder.
std::string AdviserExchangeFolder();

// Sends the open company; true when the file was written.
bool SendToAdviser(AdviserPrompts& prompts);

// Receives a file; true when a company took it over.
bool ReceiveFromAdviser(AdviserPrompts& prompts);

// The company folder of a GUID below the data folder (never one of the
// program's own folders): the folder whose mandant.ini names the GUID, or the expected folder when it holds no
// bookings table (made when missing). Folder with a trailing "/".
bool FindCompanyByGuid(const std::string& expected, const std::string& guid, std::string& found);

} // namespace zelvaro::exchange
