#pragma once
// The program's one top-level window: menu, tool bar, status bar, the two
// account panes at the right edge and the view with the booking form. It is
// the target of every menu command.

#include "zelvaro/shell/commands.h"
#include "zelvaro/shell/update_check.h"

#include <QDockWidget>
#include <QMainWindow>

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;

namespace zlv { class ProfileStore; }

namespace zelvaro {

class CDBBaseList;
class CToolDialog;
class CTreeListCtrl;
class CompanyServices;
class CZelvaroDoc;
class CZelvaroView;

// "Konten: Hierarchie": the account tree (folders only, read-only).
class CHauptKontenBaumBar : public QDockWidget {
public:
    explicit CHauptKontenBaumBar(QWidget* parent);
    CTreeListCtrl* Tree() const { return tree_; }

private:
    CTreeListCtrl* tree_;
};

// "Konten: Listenansicht": the account list (no in-place editing).
class CHauptKontoListeBar : public QDockWidget {
public:
    explicit CHauptKontoListeBar(QWidget* parent);
    CDBBaseList* List() const { return list_; }

private:
    CDBBaseList* list_;
};

// Downloads one address; false on failure or time-out. The program's own
// is DownloadUpdateInfo; tests may put another in.
using UpdateDownloader = std::function<bool(const std::string& url, std::string& body)>;

class CMainFrame : public QMainWindow {
public:
    CMainFrame(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder,
               CZelvaroDoc& document);
    ~CMainFrame() override;

    // Runs a command as the menu, tool bar or an accelerator would; nothing
    // happens when the command is disabled.
    void RunCommand(int id);
    CommandState StateOf(int id) const;
    QAction* Action(int id) const;
    // Brings every action's enabled and checked state up to date.
    void UpdateCommands();

    CZelvaroView* View() const { return view_; }
    CHauptKontenBaumBar* TreePane() const { return treePane_; }
    CHauptKontoListeBar* ListPane() const { return listPane_; }
    CToolDialog* ToolPane() const { return toolPane_; }

    // Both account panes show the accounts table of the period anew.
    void FillAccountPanes();
    // The account tree's selection: the list shows that folder's accounts
    // marked to be shown, or the one account.
    void OnAccountTreeSelection(int32_t id);
    // A double click in the account list: the account goes into the form.
    void OnAccountListPick(int32_t id);
    bool PrintExpert() const { return printExpert_; }

    // The company changed: the title, the panes and the booking form follow.
    void CompanyChanged();

    void SetUpdateDownloader(UpdateDownloader downloader) { downloader_ = std::move(downloader); }

    // The command handlers.
    void OnNeueFirma();
    void OnFirmaOeffnen();
    void OnFirmaLoeschen();
    void OnSpeichern();
    void OnAnlagen();
    void OnEinstellungen();
    // The tool pane's "Datumsauswahl...".
    bool AskDateRange(std::time_t& start, std::time_t& end);
    void OnBackup();
    void OnExpertenmodus();
    // "&Buchen" (false) and "&Stapelbuchen" (true).
    void OnBuchungsmodus(bool stapel);
    void OnStapelAusbuchen();
    void OnStapelLoeschen();
    // The DATEV import; the panes and the tool pane's years follow.
    void OnImportDATEV();
    void OnKontoauszuege();
    // "&Buchungen..." of "&Import" and the three of "&Export" > "&Buchungen...".
    void OnImportBuchungen();
    void OnExportBuchungen(int selection);
    // The two directions of the exchange with the tax adviser.
    void OnDatenAnSteuerberater();
    void OnDatenVomSteuerberater();
    // After imported bookings went into the batch: the panes, the period
    // button and the form show them; with any transferred the program books
    // into the batch.
    void OnBookingsImported(int transferred);
    void OnCheckForUpdate();
    // "&Verwaltung": the master-data dialogs, "&Datenaustausch...".
    void OnMasterData(int command);
    void OnDatenaustausch();
    void OnHilfe();
    void OnAbout();

    static CMainFrame* Current();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void BuildAccelerators();
    bool ReportSave(const std::vector<std::string>& failed, bool askToContinue);
    // Saving: the account list's column widths go into its table first.
    std::vector<std::string> SaveAll();
    // Before a company closes: the panes let go of its tables.
    void ReleaseAccountPanes();

    CompanyServices& companies_;
    zlv::ProfileStore& profile_;
    std::string programFolder_;
    CZelvaroDoc& document_;
    CZelvaroView* view_ = nullptr;
    CHauptKontenBaumBar* treePane_ = nullptr;
    CHauptKontoListeBar* listPane_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolBar* toolPaneBar_ = nullptr;
    CToolDialog* toolPane_ = nullptr;
    std::map<int, QAction*> actions_;
    bool printExpert_ = false;
    int paneWidth_ = -1;   // the panes' width as last set here (-1: not yet)
    bool accountsTableChanged_ = false;   // by the tool pane's period change under way
    UpdateDownloader downloader_ = DownloadUpdateInfo;
};

} // namespace zelvaro
