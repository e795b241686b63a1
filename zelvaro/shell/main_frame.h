#pragma once
// The program's one top-level window: menu, tool bar, status bar, the two
// account panes at the right edge and the view with the booking form. It is
// the target of every menu command.

#include "zelvaro/shell/commands.h"

#include <QDockWidget>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;

namespace zlv { class ProfileStore; }

namespace zelvaro {

class CompanyServices;
class CZelvaroDoc;
class CZelvaroView;

// "Konten: Hierarchie": holds the account tree once that control exists.
class CHauptKontenBaumBar : public QDockWidget {
public:
    explicit CHauptKontenBaumBar(QWidget* parent);
    // The pane's one child, always filling it.
    void SetControl(QWidget* control);
};

// "Konten: Listenansicht": holds the account list once that control exists.
class CHauptKontoListeBar : public QDockWidget {
public:
    explicit CHauptKontoListeBar(QWidget* parent);
    void SetControl(QWidget* control);
};

// Downloads one address; false on failure or time-out.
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
    bool PrintExpert() const { return printExpert_; }

    // The company changed: the title, the panes and the booking form follow.
    void CompanyChanged();

    void SetUpdateDownloader(UpdateDownloader downloader) { downloader_ = std::move(downloader); }

    // The command handlers.
    void OnNeueFirma();
    void OnFirmaOeffnen();
    void OnFirmaLoeschen();
    void OnSpeichern();
    void OnEinstellungen();
    void OnBackup();
    void OnExpertenmodus();
    void OnCheckForUpdate();
    void OnHilfe();
    void OnAbout();

    static CMainFrame* Current();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void BuildAccelerators();
    bool ReportSave(const std::vector<std::string>& failed, bool askToContinue);

    CompanyServices& companies_;
    zlv::ProfileStore& profile_;
    std::string programFolder_;
    CZelvaroDoc& document_;
    CZelvaroView* view_ = nullptr;
    CHauptKontenBaumBar* treePane_ = nullptr;
    CHauptKontoListeBar* listPane_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    std::map<int, QAction*> actions_;
    bool printExpert_ = false;
    UpdateDownloader downloader_;
};

} // namespace zelvaro
