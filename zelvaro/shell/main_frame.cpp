/*
 * Builds the main window and routes its commands. Menu items, tool bar buttons, shortcuts and the
 * tool pane's report and mode buttons end in RunCommand, which asks StateOf whether the command is
 * enabled, calls a handler or a company service and then refreshes the actions through
 * UpdateCommands. The handlers leave the accounting work to CompanyServices and afterwards bring
 * the panes, the period button and the booking form into line; CompanyChanged is the widest of
 * these refreshes. Before a company is closed or replaced, ReleaseAccountPanes has to run, because
 * the account list holds on to its table.
 */
#include "zelvaro/shell/main_frame.h"

#include "platform/cp1252_literal.h"
#include "zelvaro/reports/report_print.h"

#include "platform/profile_store.h"
#include "platform/text.h"
#include "zelvaro/base/calendar.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/shell/company_dialogs.h"
#include "zelvaro/shell/company_services.h"
#include "zelvaro/shell/help_key.h"
#include "zelvaro/widgets/buttons.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/tool_pane.h"
#include "zelvaro/widgets/tree_list.h"
#include "zelvaro/widgets/hooks.h"
#include "zelvaro/widgets/messages.h"
#include "zelvaro/widgets/period_dialogs.h"
#include "zelvaro/shell/settings_dialogs.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/widgets/small_dialogs.h"
#include "zelvaro/shell/update_check.h"
#include "zelvaro/widgets/version.h"
#include "zelvaro/widgets/view_style.h"
#include "zelvaro/shell/zelvaro_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <vector>

namespace zelvaro {

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no frame exists; the
// callbacks below test it at every call.
CMainFrame* currentFrame = nullptr;

// The lambdas capture no frame but read currentFrame when they are called. They can therefore stay
// registered after the frame is gone and then report no window or do nothing.
FrameCalls CallsOfTheFrame()
{
    FrameCalls calls;
    calls.window = []() -> QWidget* { return currentFrame; };
    // The result says whether there is a tree to ask, not whether an account is selected. With no
    // selection, or with the root selected, it returns true and leaves id as it was, so the caller
    // has to preset id.
    calls.accountTreeSelection = [](int32_t& id) {
        if (!currentFrame || !currentFrame->TreePane()) return false;
        int32_t selected = -1;
        if (currentFrame->TreePane()->Tree()->GetSelectedRecord(selected) && selected != kTreeRootId) id = selected;
        return true;
    };
    calls.openAssets = [] {
        // The register's end sets the form up anew; that must not happen
        // inside the menu action that asked for it.
        QPointer<CMainFrame> frame(currentFrame);
        if (!frame) return;
        // A zero timer fires once control is back in the event loop. The frame may be destroyed
        // before that: as the timer's context it cancels the call, and the QPointer turns null.
        QTimer::singleShot(0, frame, [frame] {
            if (frame) frame->OnAnlagen();
        });
    };
    return calls;
}

// The empty stand-in a pane shows until its control exists.
void InitPane(QDockWidget* pane, const char* objectName, QWidget* control)
{
    pane->setObjectName(QString::fromLatin1(objectName));
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    // DockWidgetClosable is left out, so the user can move and float a pane but finds no close
    // button on it.
    pane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    pane->setWidget(control);
    // This minimum also limits the width that resizeEvent asks for: a quarter of a 600 pixel
    // window would be 150, but the pane stays at 180.
    pane->setMinimumWidth(180);
}

DBListOptions AccountListOptions()
{
    DBListOptions options;
    // A double click only picks the account for the booking form.
    options.inPlaceEditing = false;
    return options;
}

} // namespace

CHauptKontenBaumBar::CHauptKontenBaumBar(QWidget* parent)
    : QDockWidget(QStringLiteral("Konten: Hierarchie"), parent), tree_(new CTreeListCtrl(this))
{
    // The account tree pane allows no dragging, renaming or deleting.
    tree_->m_bReadOnly = true;
    InitPane(this, "HauptKontenBaumBar", tree_);
}

CHauptKontoListeBar::CHauptKontoListeBar(QWidget* parent)
    : QDockWidget(QStringLiteral("Konten: Listenansicht"), parent)
{
    const DBListOptions options = AccountListOptions();
    list_ = new CDBBaseList(nullptr, &options, this);
    InitPane(this, "HauptKontoListeBar", list_);
}

CMainFrame::CMainFrame(CompanyServices& companies, zlv::ProfileStore& profile, std::string programFolder,
                       CZelvaroDoc& document)
    : companies_(companies), profile_(profile), programFolder_(std::move(programFolder)), document_(document)
{
    // Set before the child widgets are built, so a callback during construction already finds the
    // frame; until the tree pane exists, the tree selection call returns false.
    currentFrame = this;
    SetFrameCalls(CallsOfTheFrame());
    setObjectName(QStringLiteral("MainFrame"));
    // The destructor writes this value back, so the choice lasts from one run to the next.
    printExpert_ = profile_.readInt("PRINTING", "EXPERTMODE", 0) != 0;
    document_.SetMainWindow(this);
    setWindowTitle(ToQ(MainWindowTitle({})));

    view_ = new CZelvaroView(profile_, this);
    setCentralWidget(view_);
    // The menu comes first because BuildToolBar takes its actions from the map that BuildMenu
    // fills.
    BuildMenu();
    BuildToolBar();
    BuildAccelerators();
    InstallHelpKey(this, [this] { OnHilfe(); });
    statusBar()->showMessage(QStringLiteral("Bereit"));

    // The tool pane: report buttons, report period and booking mode.
    toolPaneBar_ = new QToolBar(QStringLiteral("Werkzeuge"), this);
    toolPaneBar_->setObjectName(QStringLiteral("ToolPane"));
    toolPaneBar_->setMovable(false);
    toolPane_ = new CToolDialog(toolPaneBar_);
    toolPane_->Initialize();
    // Report and mode buttons pass through RunCommand too, so a disabled command is stopped there
    // whatever state the button shows.
    toolPane_->onReport = [this](int id) { RunCommand(id); };
    toolPane_->onBookingMode = [this](int id) { RunCommand(id); };
    // The flag carries the news of a changed table over to onPeriodChanged, which hands it to the
    // form and resets it. The table callback therefore has to come before the period callback of
    // the same change; otherwise the form hears of it one change late.
    toolPane_->onAccountsTableChanged = [this] {
        FillAccountPanes();
        accountsTableChanged_ = true;
    };
    toolPane_->onPeriodChanged = [this] {
        if (view_ && view_->Form()) view_->Form()->PeriodChanged(accountsTableChanged_);
        accountsTableChanged_ = false;
    };
    toolPane_->askDateRange = [this](std::time_t& start, std::time_t& end) { return AskDateRange(start, end); };
    toolPaneBar_->addWidget(toolPane_);
    // A hidden toggle action keeps the tool pane out of the window's context menu, where the user
    // could otherwise switch it off.
    toolPaneBar_->toggleViewAction()->setVisible(false);
    // The break puts the tool pane into a row of its own below the tool bar.
    addToolBarBreak();
    addToolBar(toolPaneBar_);

    treePane_ = new CHauptKontenBaumBar(this);
    listPane_ = new CHauptKontoListeBar(this);
    treePane_->Tree()->m_bShowDataField = true;
    treePane_->Tree()->m_nDataField = 1;
    treePane_->Tree()->onSelectionChanged = [this](int32_t id, CTreeListCtrl*) { OnAccountTreeSelection(id); };
    listPane_->List()->onDoubleClick = [this](int32_t id, CDBBaseList*) { OnAccountListPick(id); };
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    addDockWidget(Qt::RightDockWidgetArea, treePane_);
    addDockWidget(Qt::RightDockWidgetArea, listPane_);
    splitDockWidget(treePane_, listPane_, Qt::Vertical);
    FillAccountPanes();
    companies_.ImportStartupBookings();
    // Comes last because StateOf looks at the view, its form and the bars, and the tool pane's
    // buttons are set here as well.
    UpdateCommands();
}

// A negative paneWidth_ means that the width is still to be set. Otherwise the tree pane's present
// width is compared with the one noted after the last setting; if they differ, the user has
// dragged the pane and it is left alone. A window 1000 pixels wide gives 250, one of 1600 would
// give 400 and is held at 300.
void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The panes take a quarter of the window, at most 300 pixels, and leave
    // the booking form what it needs on a small screen; once the user has
    // moved them they keep their width.
    if (paneWidth_ < 0 || treePane_->width() == paneWidth_) {
        resizeDocks({treePane_}, {std::min(300, width() / 4)}, Qt::Horizontal);
        // The layout may settle on another width than the one asked for, so the real width is read
        // back from the event loop. Until then the value stays at -1, and further resize events go
        // on setting the width instead of taking a half-finished layout for the user's choice.
        paneWidth_ = -1;
        QTimer::singleShot(0, this, [this] { paneWidth_ = treePane_->width(); });
    }
}

CMainFrame::~CMainFrame()
{
    profile_.writeInt("PRINTING", "EXPERTMODE", printExpert_ ? 1 : 0);
    // Cleared only if it still points here, so that a frame created later keeps its registration.
    if (currentFrame == this) currentFrame = nullptr;
}

CMainFrame* CMainFrame::Current() { return currentFrame; }

// MainMenu is a flat list in which Popup opens a menu and EndPopup closes it; the stack holds the
// menus open at the moment. Popup, Popup, Item, EndPopup, EndPopup puts the item into a submenu of
// the first menu. Items, separators and EndPopup need an open popup, since back() and pop_back()
// on an empty stack are undefined.
void CMainFrame::BuildMenu()
{
    std::vector<QMenu*> stack;
    for (const MenuEntry& e : MainMenu()) {
        switch (e.kind) {
        case MenuKind::Popup: {
            QMenu* menu = stack.empty() ? menuBar()->addMenu(ToQ(e.caption)) : stack.back()->addMenu(ToQ(e.caption));
            // States can change without a command having run, for example through the booking
            // form, so they are worked out again just before a menu is shown.
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
            stack.push_back(menu);
            break;
        }
        case MenuKind::EndPopup: stack.pop_back(); break;
        case MenuKind::Separator: stack.back()->addSeparator(); break;
        case MenuKind::Item: {
            QAction* action = stack.back()->addAction(ToQ(e.caption));
            action->setData(e.id);
            const int id = e.id;
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
            // One action is kept for each id. If an id stood in the menu twice, the later action
            // would replace the earlier one here, and UpdateCommands would no longer reach the
            // earlier.
            actions_[id] = action;
            break;
        }
        }
    }
}

void CMainFrame::BuildToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Symbolleiste"));
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setIconSize(QSize(16, 16));
    const std::map<int, QStyle::StandardPixmap> icons = {{cmd::NeueFirma, QStyle::SP_FileIcon},
                                                          {cmd::FirmaOeffnen, QStyle::SP_DirOpenIcon},
                                                          {cmd::Speichern, QStyle::SP_DialogSaveButton},
                                                          {cmd::Hilfe, QStyle::SP_MessageBoxQuestion}};
    // Zero stands for a separator. Every other id must have both a menu item and an entry in the
    // icon map, because at() throws for a missing key. The buttons share the menu's QAction, so
    // enabling or disabling it acts on both places.
    for (int id : MainToolBar()) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = actions_.at(id);
        action->setIcon(style()->standardIcon(icons.at(id)));
        action->setToolTip(ToQ(PlainCaption(CaptionOf(id))));
        toolBar_->addAction(action);
    }
    toolBar_->toggleViewAction()->setVisible(false);
}

// These shortcuts are objects of their own, not tied to the menu's actions, so a disabled action
// does not hold them back; the check at the start of RunCommand does. The window context lets them
// fire only while this window is the active one.
void CMainFrame::BuildAccelerators()
{
    for (const Accelerator& a : MainAccelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(a.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = a.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { RunCommand(id); });
    }
}

// Returns null for an id that has no menu item.
QAction* CMainFrame::Action(int id) const
{
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Gathers a snapshot of the program's state and leaves the decision to StateOfCommand. Nothing is
// cached, so the answer fits the moment of the call; UpdateCommands calls this for every action,
// which is why the queries here should stay cheap.
CommandState CMainFrame::StateOf(int id) const
{
    CommandContext c;
    c.companyOpen = companies_.IsOpen();
    c.bookingFormBuilt = HasBookingFormFactory();
    c.reportsBuilt = companies_.HasReports();
    c.exchangeBuilt = companies_.HasExchange();
    c.ustvaBuilt = companies_.HasUStVA();
    c.assetRegisterBuilt = HasAssetRegisterRunner();
    // Without a company the services are not asked; income surplus counts as true, and so does
    // batch mode below.
    c.incomeSurplus = !c.companyOpen || companies_.IsIncomeSurplus();
    c.viewStyle = view_ ? view_->StyleFlags() : kDefaultViewStyle;
    c.printExpert = printExpert_;
    c.bookingModeBuilt = c.companyOpen && view_ && view_->Form() && view_->Form()->CanBook();
    c.stapelMode = !c.companyOpen || companies_.StapelMode();
    // isHidden tells only whether the bar itself was hidden. isVisible would also be false while
    // the main window is not yet on screen, and the menu would then show a wrong check mark.
    c.toolBarShown = toolBar_ && !toolBar_->isHidden();
    c.statusBarShown = !statusBar()->isHidden();
    c.masterDataBuilt = HasMasterDataDialogs();
    // The callback may be unregistered, and calling an empty std::function throws, so it is tested
    // first.
    c.searchDialogOpen = GetMasterDataDialogs().searchOpen && GetMasterDataDialogs().searchOpen();
    if (view_ && view_->Form()) c.bookingListRows = view_->Form()->BookingListRows();
    c.statementsBuilt = static_cast<bool>(GetStatementDialogRunner());
    c.engineDialogsBuilt = companies_.HasPasswordDialog();
    return StateOfCommand(id, c);
}

// Applies StateOf to every menu action and to the tool pane. It has to follow whatever changes the
// company, the form or the mode, because the actions do not notice such changes themselves.
void CMainFrame::UpdateCommands()
{
    for (auto& [id, action] : actions_) {
        const CommandState s = StateOf(id);
        action->setEnabled(s.enabled);
        // Checkable has to be set before checked, since Qt ignores setChecked on an action that is
        // not checkable. setChecked does not emit triggered, so no command runs from here.
        action->setCheckable(s.checkable);
        if (s.checkable) action->setChecked(s.checked);
    }
    if (toolPane_) {
        // Report buttons of reports this build cannot print yet are disabled.
        for (int i = 0; i < 8; ++i)
            toolPane_->ReportButton(i)->setEnabled(StateOf(kReportButtonFirst + i).enabled);
        toolPane_->BookingModeButton()->setEnabled(companies_.IsOpen());
        toolPane_->PeriodButton()->setEnabled(companies_.IsOpen());
    }
}

// Asks the services for the table anew each time instead of keeping it, since another company or
// period may bring another one. The list has to get its table before Fill.
void CMainFrame::FillAccountPanes()
{
    KORVAX_DB table = companies_.AccountsTable();
    if (treePane_) treePane_->Tree()->Fill(table, "KontenView2", 1);
    if (listPane_) {
        CDBBaseList* list = listPane_->List();
        list->m_Table = table;
        list->Fill(CGlobal::kKontenView, CGlobal::kKontenView, -2, true, false, nullptr);
    }
}

void CMainFrame::OnAccountTreeSelection(int32_t id)
{
    if (!listPane_ || !treePane_) return;
    // The id can name a folder or an account, and this test tells the list which of the two it
    // gets.
    const bool single = !treePane_->Tree()->IsCategory(id);
    listPane_->List()->Fill(CGlobal::kKontenView, CGlobal::kKontenView, id, false, single, "\\eval{ANZEIGEN|=|1}");
    if (view_ && view_->Form()) view_->Form()->AccountTreeSelected(id);
}

void CMainFrame::OnAccountListPick(int32_t id)
{
    // While the form cannot book, the double click is dropped without a message.
    if (view_ && view_->Form() && view_->Form()->CanBook()) view_->Form()->AccountListPicked(id);
}

// The services get the new mode first, because they are what StateOf and RunCommand later ask for
// it; the button and the form follow.
void CMainFrame::OnBuchungsmodus(bool stapel)
{
    companies_.SetStapelMode(stapel);
    if (toolPane_) toolPane_->UpdateBookingModeButton();
    if (view_ && view_->Form()) view_->Form()->UpdateStapelModus(stapel);
}

void CMainFrame::OnStapelAusbuchen()
{
    companies_.BucheStapel();
    // The mode is read back from the services instead of being assumed, so the form matches
    // whatever they report after the batch was booked.
    if (view_ && view_->Form()) view_->Form()->UpdateStapelModus(companies_.StapelMode());
}

void CMainFrame::OnStapelLoeschen()
{
    if (!AskDelete("Wollen Sie den Buchungsstapel wirklich löschen?"_cp1252, this)) return;
    companies_.DeleteStapel();
    if (view_ && view_->Form()) view_->Form()->UpdateStapelModus(companies_.StapelMode());
}

void CMainFrame::OnImportBuchungen() { companies_.ImportBookings(); }

void CMainFrame::OnExportBuchungen(int selection) { companies_.ExportBookings(selection); }

void CMainFrame::OnDatenAnSteuerberater() { companies_.AdviserExchange(true); }

void CMainFrame::OnDatenVomSteuerberater()
{
    companies_.AdviserExchange(false);
    // A received company's tables may have changed under the panes.
    CompanyChanged();
}

// The refresh runs even when nothing was transferred; only the switch to batch mode needs at least
// one booking. UpdateCommands is called here because this method can be reached without
// RunCommand.
void CMainFrame::OnBookingsImported(int transferred)
{
    FillAccountPanes();
    if (toolPane_) toolPane_->RebuildPeriodButton();
    if (view_ && view_->Form()) view_->Form()->CompanyChanged();
    if (transferred > 0) OnBuchungsmodus(true);
    UpdateCommands();
}

std::vector<std::string> CMainFrame::SaveAll()
{
    if (listPane_) listPane_->List()->StoreColumnWidths();
    return companies_.SaveAll();
}

// The column widths are stored while the list still has its table; after m_Table is cleared there
// would be no place for them. Both panes then stay empty until FillAccountPanes runs, so a caller
// has to reach CompanyChanged on every path after this, even when opening fails.
void CMainFrame::ReleaseAccountPanes()
{
    if (listPane_) {
        listPane_->List()->StoreColumnWidths();
        listPane_->List()->m_Table = nullptr;
        listPane_->List()->Fill(nullptr, nullptr, -2, true, false, nullptr);
    }
    if (treePane_) treePane_->Tree()->Fill(nullptr, nullptr, 1);
}

// Checks the state at the moment of the call, since shortcuts and direct callers do not pass
// through a menu action. The refresh at the end covers handlers that do not call UpdateCommands
// themselves.
void CMainFrame::RunCommand(int id)
{
    if (!StateOf(id).enabled) return;
    switch (id) {
    case cmd::NeueFirma: OnNeueFirma(); break;
    case cmd::FirmaOeffnen: OnFirmaOeffnen(); break;
    case cmd::Speichern: OnSpeichern(); break;
    case cmd::FirmaLoeschen: OnFirmaLoeschen(); break;
    case cmd::Einstellungen: OnEinstellungen(); break;
    case cmd::Backup: OnBackup(); break;
    // Closing goes through closeEvent, so the tables are saved and the user can still stay in the
    // program.
    case cmd::Beenden: close(); break;
    case cmd::Expertenmodus: OnExpertenmodus(); break;
    case cmd::Symbolleiste: toolBar_->setVisible(toolBar_->isHidden()); break;
    case cmd::Statusleiste: statusBar()->setVisible(statusBar()->isHidden()); break;
    case cmd::NeueVersion: OnCheckForUpdate(); break;
    case cmd::Hilfe: OnHilfe(); break;
    case cmd::Info: OnAbout(); break;
    case cmd::DruckExperte: printExpert_ = !printExpert_; break;
    case cmd::Buchen: OnBuchungsmodus(false); break;
    case cmd::Stapelbuchen: OnBuchungsmodus(true); break;
    case cmd::StapelAusbuchen: OnStapelAusbuchen(); break;
    case cmd::StapelLoeschen: OnStapelLoeschen(); break;
    case cmd::Belegnummern:
    case cmd::Buchungstexte:
    case cmd::Konten:
    case cmd::Steuersaetze:
    case cmd::BuchungSuchen: OnMasterData(id); break;
    case cmd::Datenaustausch: OnDatenaustausch(); break;
    case cmd::DatevExportJournal: companies_.ExportDatev(0); break;
    case cmd::DatevExportStapel: companies_.ExportDatev(1); break;
    case cmd::DatevExportBeide: companies_.ExportDatev(2); break;
    case cmd::ImportDatev: OnImportDATEV(); break;
    case cmd::DatenBetriebspruefung: companies_.ExportTaxAudit(); break;
    case cmd::Kontoauszuege: OnKontoauszuege(); break;
    case cmd::ImportBuchungen: OnImportBuchungen(); break;
    case cmd::ExportBuchungenJournal: OnExportBuchungen(0); break;
    case cmd::ExportBuchungenStapel: OnExportBuchungen(1); break;
    case cmd::ExportBuchungenStapelUndJournal: OnExportBuchungen(2); break;
    case cmd::DatenAnSteuerberater: OnDatenAnSteuerberater(); break;
    case cmd::DatenVomSteuerberater: OnDatenVomSteuerberater(); break;
    case cmd::Anlagen: OnAnlagen(); break;
    case cmd::PasswortKompression: companies_.ConfigurePassword(this); break;
    case cmd::ListenansichtKonfigurieren:
        if (view_ && view_->Form()) view_->Form()->ConfigureListView(this);
        break;
    // Plain printing becomes the first report button's command, or the second one's in batch mode.
    // The nested call checks that command's own state, so a report that is not available stays
    // unprinted.
    case cmd::Drucken: RunCommand(kReportButtonFirst + (companies_.StapelMode() ? 1 : 0)); break;
    default:
        // The remaining ids are tried as a report, a balance sheet and a UStVA variant in turn.
        // Each lookup gives a negative number for an id it does not know; the first hit wins, and
        // an id unknown to all three does nothing.
        if (const int type = ReportTypeOfCommand(id, companies_.StapelMode()); type >= 0) companies_.PrintReport(type);
        else if (const int variant = reports::BalanceSheetVariantOfCommand(id); variant >= 0)
            companies_.PrintBalanceSheet(variant);
        else if (const int ustva = UStVAVariantOfCommand(id, companies_.StapelMode()); ustva >= 0)
            companies_.RunUStVA(ustva);
        break;
    }
    UpdateCommands();
}

// Returns true when the caller may go on: nothing failed, or the user was asked and chose Yes.
// Without the question every failure gives false after the message.
bool CMainFrame::ReportSave(const std::vector<std::string>& failed, bool askToContinue)
{
    if (failed.empty()) return true;
    const std::string text = SaveFailureText(failed);
    if (!askToContinue) {
        ShowMessage(text, zlv::MessageIcon::Error, zlv::MessageButtons::Ok, this);
        return false;
    }
    return ShowMessage(text + "\n\nWollen Sie das Programm trotzdem beenden? Ungespeicherte Änderungen gehen "
                              "dann verloren."_cp1252,
                       zlv::MessageIcon::Warning, zlv::MessageButtons::YesNo, this) == zlv::MessageAnswer::Yes;
}

// Without an open company nothing is saved and the window closes at once. Ignoring the event is
// what keeps a Qt window open.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The tables are saved here, while the user can still be asked; a table
    // that cannot be saved keeps the program open unless the user insists.
    if (companies_.IsOpen() && !ReportSave(SaveAll(), true)) {
        event->ignore();
        return;
    }
    event->accept();
}

// Also serves when no company is open: the title is then set without a name. The form is refreshed
// before UpdateCommands because StateOf reads from it whether it can book and how many rows its
// list has.
void CMainFrame::CompanyChanged()
{
    document_.SetCompanyTitle(companies_.IsOpen() ? companies_.CompanyName() : std::string{});
    FillAccountPanes();
    if (toolPane_) {
        toolPane_->RebuildPeriodButton();
        toolPane_->UpdateBookingModeButton();
    }
    if (view_ && view_->Form()) view_->Form()->CompanyChanged();
    UpdateCommands();
    update();
}

void CMainFrame::OnSpeichern() { ReportSave(SaveAll(), false); }

void CMainFrame::OnImportDATEV()
{
    companies_.ImportDatev();
    // New bookings may bring new booking years and accounts.
    FillAccountPanes();
    if (toolPane_) toolPane_->RebuildPeriodButton();
    if (view_ && view_->Form()) view_->Form()->CompanyChanged();
}

void CMainFrame::OnAnlagen()
{
    // Whatever button closed the register, the automatic asset bookings
    // follow the asset records, and the booking years may have changed.
    RunAssetRegister(this);
    // The asset bookings are rebuilt before the period button and the form are refreshed, so that
    // both show the result.
    companies_.RebuildAssetBookings();
    if (toolPane_) toolPane_->RebuildPeriodButton();
    if (view_ && view_->Form()) view_->Form()->CompanyChanged();
}

void CMainFrame::OnNeueFirma()
{
    ReleaseAccountPanes();
    // The null name distinguishes a new company from the opening of an existing one, where
    // OnFirmaOeffnen passes the chosen name. If it fails, CompanyChanged fills the panes that were
    // released above.
    if (!companies_.OpenCompany(nullptr, false)) {
        CompanyChanged();
        return;
    }
    // The form is built anew with the style flags it already had, so the chosen view stays the
    // same.
    if (view_) view_->CreateBookingDialog(view_->StyleFlags());
    CompanyChanged();
}

void CMainFrame::OnFirmaOeffnen()
{
    // The open company is left out of the choice along with the two fixed names.
    const std::vector<std::string> exclusions = {"Standard", companies_.CompanyName(), "Vorlagen"};
    if (companies_.ListCompanies(exclusions).empty()) {
        ShowMessage("Es existieren keine weiteren Firmen.", zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        return;
    }
    std::string name;
    // A locked company brings the chooser back; the loop ends with a free company or with the
    // user's cancelling. The panes are released only after that, so cancelling leaves the present
    // company untouched.
    for (;;) {
        CFirmenauswahl chooser(companies_, this);
        chooser.title = "Bitte wählen Sie eine Firma aus:"_cp1252;
        chooser.exclusions = exclusions;
        chooser.programFolder = programFolder_;
        if (chooser.exec() != QDialog::Accepted || !chooser.GetSelectedCompany(name)) return;
        if (!companies_.IsCompanyLocked(name, true)) break;
    }
    ReleaseAccountPanes();
    companies_.OpenCompany(&name, false);
    CompanyChanged();
}

void CMainFrame::OnFirmaLoeschen()
{
    // Unlike in OnFirmaOeffnen, the open company is offered here, which is why the code below has
    // to close it first.
    const std::vector<std::string> exclusions = {"Standard", "Vorlagen"};
    if (companies_.ListCompanies(exclusions).empty()) {
        ShowMessage("Es existieren keine weiteren Firmen.", zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        return;
    }
    CFirmenauswahl chooser(companies_, this);
    chooser.title = "Wählen Sie die zu löschende Firma aus."_cp1252;
    chooser.exclusions = exclusions;
    chooser.programFolder = programFolder_;
    std::string name;
    if (chooser.exec() != QDialog::Accepted || !chooser.GetSelectedCompany(name)) return;
    if (!AskDelete("Wollen Sie die ausgewählte Firma wirklich löschen?"_cp1252, this)) return;
    // The names are compared without regard to case, so a different spelling of the open company's
    // name is still recognised and the company is closed before its folder is deleted.
    const bool isOpen = companies_.IsOpen() && zlv::equalsNoCase(name, companies_.CompanyName());
    // A company another program holds is never deleted under its feet.
    if (!isOpen && companies_.IsCompanyLocked(name, true)) return;
    if (isOpen) {
        ReleaseAccountPanes();
        companies_.CloseCompany();
    }
    if (!companies_.DeleteCompanyFolder(name))
        ShowMessage("Die Firma '" + name + "' konnte nicht vollständig gelöscht werden."_cp1252,
                    zlv::MessageIcon::Error, zlv::MessageButtons::Ok, this);
    // After its own company is deleted the program ends, even if parts of the folder were left;
    // deleting another company leaves the program running.
    if (isOpen) {
        CompanyChanged();
        QApplication::quit();
    }
}

void CMainFrame::OnEinstellungen()
{
    SettingsSheet sheet(companies_, this);
    if (sheet.exec() != QDialog::Accepted) return;
    if (!companies_.WriteSettings(sheet.CompanyPage()->values))
        ShowMessage("Die Einstellungen konnten nicht gespeichert werden.", zlv::MessageIcon::Error,
                    zlv::MessageButtons::Ok, this);
    // Runs after a failed write too, so the window shows what the services hold and not what was
    // typed.
    CompanyChanged();
}

// Without registered dialogs, or when run returns false, nothing is refreshed. The form gets the
// command id so that it can tell which data changed; the panes are filled again only for the
// accounts command.
void CMainFrame::OnMasterData(int command)
{
    const MasterDataDialogs& dialogs = GetMasterDataDialogs();
    if (!dialogs.run || !dialogs.run(command, this)) return;
    if (command == cmd::Konten) FillAccountPanes();
    if (view_ && view_->Form()) view_->Form()->MasterDataChanged(command);
}

void CMainFrame::OnDatenaustausch()
{
    CDatenaustausch dialog(this);
    dialog.exec();
}

// The parameters carry the proposed range in and the chosen one out. Both dates must parse before
// either is written back, so a cancelled dialog or a single unreadable date returns false and
// leaves the caller's range as it was.
bool CMainFrame::AskDateRange(std::time_t& start, std::time_t& end)
{
    CDatumVonBisDlg dialog(this);
    dialog.from = zlv::FormatDateDMY(start);
    dialog.to = zlv::FormatDateDMY(end);
    if (dialog.exec() != QDialog::Accepted) return false;
    std::time_t from = start, to = end;
    if (!zlv::ParseDateDMY(dialog.from, from) || !zlv::ParseDateDMY(dialog.to, to)) return false;
    start = from;
    end = to;
    return true;
}

void CMainFrame::OnBackup()
{
    // The backup is a separate process and cannot see changes held only in memory, so saving comes
    // first. Being detached, it goes on running if this program ends.
    ReportSave(SaveAll(), false);
    QProcess::startDetached(ToQ(programFolder_ + "Zelvaro-Backup"), {});
}

void CMainFrame::OnKontoauszuege()
{
    const StatementDialogRunner& runner = GetStatementDialogRunner();
    if (!runner) return;
    // The runner returns the number of bookings posted; with zero or less the mode and the form
    // stay as they are.
    const int posted = runner(this, view_ ? view_->Form() : nullptr);
    if (posted <= 0) return;
    if (toolPane_) toolPane_->RebuildPeriodButton();
    // The statement bookings are completed in the simple form of the batch.
    if (view_ && (view_->StyleFlags() & 4) == 0) OnExpertenmodus();
    OnBuchungsmodus(true);
    // The form is fetched from the view again here, because the toggle above may have built
    // another one.
    if (view_ && view_->Form()) view_->Form()->FillBelegnummern();
}

// Builds the booking form again with the toggled flags, so a form pointer taken earlier should not
// be used after this call.
void CMainFrame::OnExpertenmodus()
{
    if (!view_) return;
    view_->CreateBookingDialog(ToggleExpertMode(view_->StyleFlags()));
    update();
}

void CMainFrame::OnCheckForUpdate()
{
    const std::string address = UpdateInfoAddress(profile_.readString(kUpdateSection, kUpdateServerValue));
    if (address.empty()) {
        ShowMessage(std::string("Für die Prüfung auf neue Versionen ist kein Server eingestellt.\n"
                                "(Einstellung "_cp1252) + kUpdateSection + " / " + kUpdateServerValue + ")",
                    zlv::MessageIcon::Information, zlv::MessageButtons::Ok, this);
        return;
    }
    std::string body;
    // An empty downloader counts as a failed download, and DecideUpdate then supplies the message
    // for it.
    const bool loaded = downloader_ && downloader_(address, body);
    const UpdateDecision decision = DecideUpdate(loaded, body, kOwnVersion);
    if (decision.outcome != UpdateOutcome::NewVersion) {
        ShowMessage(decision.message, zlv::MessageIcon::None, zlv::MessageButtons::Ok, this);
        return;
    }
    if (!AskYesNo(decision.message, this)) return;
    // The address results from downloaded text, so it is tested before the desktop gets it. One
    // that fails the test is not opened, and no message follows.
    if (IsOpenableWebAddress(decision.url)) zlv::ui().openWithDesktop(decision.url);
}

void CMainFrame::OnHilfe() { ShowProgramHelp(this, 1000); }

void CMainFrame::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

} // namespace zelvaro
