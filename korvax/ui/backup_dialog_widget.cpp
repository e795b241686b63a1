// The window of the backup and copy dialog and KORVAX_Backup's runner.

#include "korvax/ui/backup_dialog_widget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_run.h"
#include "korvax/ui/qt_text.h"
#include "platform/cp1252_literal.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

// The progress lines come with CR LF; a label breaks at LF.
QString LabelText(const std::string& text)
{
    QString shown = ToQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Returns the widget with its own type, so creating, naming and assigning it fit into one
// expression.
template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The run's way back to the window. Each call is queued under a mutex of
// ours and the window is woken to run it on its thread; a question waits
// for its answer. Qt's own queue carries only the wake-up, so everything the
// two threads share goes through synchronisation that ThreadSanitizer sees.
class WindowHost : public BackupRunHost {
public:
    WindowHost(BackupDialogWindow* window, QLabel* progress) : window_(window), progress_(progress) {}

    void ShowProgress(const std::string& text) override
    {
        // Post returns before the lambda runs, so the label pointer and the converted text are
        // captured by value.
        QLabel* label = progress_;
        window_->Calls().Post([label, shown = LabelText(text)] { label->setText(shown); });
    }
    zlv::MessageAnswer Ask(const std::string& text, const std::string& caption, zlv::MessageIcon icon,
                           zlv::MessageButtons buttons) override
    {
        zlv::MessageAnswer answer = zlv::MessageAnswer::Cancel;
        BackupDialogWindow* window = window_;
        // The locals can be captured by reference because Call does not return until the window's
        // thread has run the lambda.
        window->Calls().Call([&, window] { answer = zlv::ui().messageBox(text, caption, icon, buttons, window); });
        return answer;
    }
    bool ChooseTargetFolder(std::string& backupPath) override
    {
        bool chosen = false;
        BackupDialogWindow* window = window_;
        window->Calls().Call([&, window] {
            // CmTargetPath reports no result, so a choice is recognised by comparing the path
            // before and after. Picking the same folder again therefore counts as no choice.
            // backupPath receives the current target in both cases.
            const std::string before = window->Rules().options.backupPath;
            window->CmTargetPath();
            backupPath = window->Rules().options.backupPath;
            chosen = backupPath != before;
        });
        return chosen;
    }
    void OpenErrorLog(const std::string& path) override
    {
        // The run does not wait for the log to open, so the lambda carries its own copy of the
        // path.
        window_->Calls().Post([path] { zlv::ui().openWithDesktop(path); });
    }

private:
    // Both are borrowed from the window; the host itself lives on the worker's stack for the
    // length of one run.
    BackupDialogWindow* window_;
    QLabel* progress_;
};

} // namespace

// Queues the call and returns at once. The lock covers only the queue and is released before the
// wake-up is sent. Each Post sends one wake-up although Run empties the whole queue, so a later
// wake-up may find nothing left to do.
void WindowCalls::Post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(call));
    }
    WakeWindowThread(receiver_, this);
}

// Qt's queue carries nothing but this wake-up; make tsan is told so
// (tests/tsan.supp), since Qt's own locking is invisible to it.
void WindowCalls::WakeWindowThread(QObject* receiver, WindowCalls* calls)
{
    // A queued connection runs the lambda on the receiver's thread once its event loop gets there,
    // and Qt drops it when the receiver is destroyed first. `calls` is a bare pointer, so it has
    // to live as long as the receiver can get events.
    QMetaObject::invokeMethod(receiver, [calls] { calls->Run(); }, Qt::QueuedConnection);
}

// Blocks the caller until the window's thread has run `call`. It must come from another thread: on
// the window's own thread it would wait for an event loop that it is itself holding up.
void WindowCalls::Call(const std::function<void()>& call)
{
    bool done = false;
    Post([&] {
        call();
        // `done` lives on the waiting thread's stack. Setting it under the lock means that no
        // wake-up is lost between the waiter's test and its sleep, and that the waiter cannot
        // return and drop it before the notification is out.
        std::lock_guard<std::mutex> lock(mutex_);
        done = true;
        finished_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before the first sleep, so a call that has already finished returns
    // at once, and a spurious wake-up goes back to waiting.
    finished_.wait(lock, [&] { return done; });
}

void WindowCalls::Run()
{
    // One at a time: a message box's own event loop may run the next ones,
    // and they still come in order.
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (pending_.empty())
                return;
            // Taken out of the queue and run without the lock: a call can enter Run again through
            // a nested event loop, and the wrapper made by Call locks the same mutex when it
            // finishes.
            call = std::move(pending_.front());
            pending_.pop_front();
        }
        call();
    }
}

// Works in three stages: widgets and layouts, signal connections, then the starting values from
// the rules. Qt's parent chain owns what is created here with new, so nothing is deleted by hand;
// a layout made without a parent gets one when it is added to another.
BackupDialogWindow::BackupDialogWindow(const TBackupDialogRequest& request, QWidget* parent)
    : QDialog(parent), rules_(request), calls_(this)
{
    setWindowTitle(QStringLiteral("Backup-/Kopierfunktion"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    layout->addLayout(halves);

    // Left: the entries.
    auto* entries = new QGroupBox(this);
    auto* left = new QGridLayout(entries);
    auto* kinds = new QButtonGroup(this);
    left->addWidget(new QLabel(QStringLiteral("Zu sichernde"), entries), 0, 0);
    files_ = Named(new QRadioButton(QStringLiteral("Dateien"), entries), "openFiles");
    folders_ = Named(new QRadioButton(QStringLiteral("Verzeichnisse"), entries), "openFolders");
    kinds->addButton(files_);
    kinds->addButton(folders_);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), entries), "browse");
    // Sized from the font: the width of four dots for a caption of three, plus 16 pixels.
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(files_);
    kindRow->addWidget(folders_);
    kindRow->addStretch();
    kindRow->addWidget(browse);
    left->addLayout(kindRow, 0, 1);
    list_ = Named(new QListWidget(entries), "entries");
    // Lets several rows be marked, which deleting and a run over selected entries both rely on.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setMinimumSize(330, 200);
    left->addWidget(list_, 1, 0, 1, 2);
    auto* remove = Named(new QPushButton(QString::fromUtf8("&Löschen"), entries), "delete");
    auto* removeRow = new QHBoxLayout;
    removeRow->addStretch();
    removeRow->addWidget(remove);
    left->addLayout(removeRow, 2, 0, 1, 2);
    auto* filterLabel = new QLabel(
        QStringLiteral("Folgende Dateitypen ignorieren (mit Semikolon trennen, z.B: bak;txt):"), entries);
    filterLabel->setWordWrap(true);
    left->addWidget(filterLabel, 3, 0, 1, 2);
    ignoreFilter_ = Named(new QLineEdit(entries), "ignoreFilter");
    filterLabel->setBuddy(ignoreFilter_);
    left->addWidget(ignoreFilter_, 4, 0, 1, 2);
    halves->addWidget(entries, 3);

    // Right: target and mode.
    auto* targetBox = new QGroupBox(this);
    auto* right = new QVBoxLayout(targetBox);
    auto* targetButton = Named(new QPushButton(QStringLiteral("Zielpfad..."), targetBox), "targetPath");
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(targetButton);
    targetRow->addStretch();
    right->addLayout(targetRow);
    target_ = Named(new QLabel(targetBox), "backupPath");
    target_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    target_->setWordWrap(true);
    right->addWidget(target_);
    right->addSpacing(8);
    right->addWidget(new QLabel(QStringLiteral("Sichern:"), targetBox));
    // The scope and mode buttons share targetBox as parent, and Qt makes sibling radio buttons
    // exclude each other. Separate groups keep the two pairs independent, so choosing ZIP mode
    // does not clear the scope.
    auto* scope = new QButtonGroup(this);
    selected_ = Named(new QRadioButton(QString::fromUtf8("Ausgewählte Einträge"), targetBox), "onlySelected");
    all_ = Named(new QRadioButton(QString::fromUtf8("Alle Einträge"), targetBox), "allEntries");
    scope->addButton(selected_);
    scope->addButton(all_);
    right->addWidget(selected_);
    right->addWidget(all_);
    right->addSpacing(6);
    auto* modes = new QButtonGroup(this);
    copyMode_ = Named(new QRadioButton(QStringLiteral("Dateien in das Zielverzeichnis kopieren"), targetBox), "copyMode");
    modes->addButton(copyMode_);
    right->addWidget(copyMode_);
    auto* copyOptions = new QVBoxLayout;
    copyOptions->setContentsMargins(20, 0, 0, 0);
    overwritePrompt_ = Named(new QCheckBox(QString::fromUtf8("Überschreibabfrage"), targetBox), "overwritePrompt");
    onlyNewer_ = Named(new QCheckBox(QStringLiteral("Dateidatum beachten"), targetBox), "onlyNewer");
    compare_ = Named(new QCheckBox(QStringLiteral("Dateien vergleichen"), targetBox), "compare");
    silent_ = Named(new QCheckBox(QStringLiteral("Stiller-Modus"), targetBox), "silent");
    for (QWidget* box : {static_cast<QWidget*>(overwritePrompt_), static_cast<QWidget*>(onlyNewer_),
                         static_cast<QWidget*>(compare_), static_cast<QWidget*>(silent_)})
        copyOptions->addWidget(box);
    right->addLayout(copyOptions);
    zipMode_ = Named(new QRadioButton(QStringLiteral("ZIP-Datei im Zielverzeichnis erstellen"), targetBox), "zipMode");
    modes->addButton(zipMode_);
    right->addWidget(zipMode_);
    auto* zipGrid = new QGridLayout;
    zipGrid->setContentsMargins(20, 0, 0, 0);
    auto* zipLabel = new QLabel(QStringLiteral("Name der Zipdatei:"), targetBox);
    zipName_ = Named(new QLineEdit(targetBox), "zipFileName");
    zipName_->setMaxLength(259);
    zipLabel->setBuddy(zipName_);
    auto* sizeLabel = new QLabel(QString::fromUtf8("Maximale Größe (MB):"), targetBox);
    maxZipSize_ = Named(new QLineEdit(targetBox), "maxZipSize");
    // The edit accepts any character; MaxZipSizeOf keeps only leading digits, so at most 9999
    // comes out.
    maxZipSize_->setMaxLength(4);
    maxZipSize_->setFixedWidth(maxZipSize_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    sizeLabel->setBuddy(maxZipSize_);
    zipGrid->addWidget(zipLabel, 0, 0);
    zipGrid->addWidget(zipName_, 0, 1);
    zipGrid->addWidget(sizeLabel, 1, 0);
    zipGrid->addWidget(maxZipSize_, 1, 1, Qt::AlignLeft);
    right->addLayout(zipGrid);
    right->addStretch();
    halves->addWidget(targetBox, 2);

    summary_ = Named(new QLabel(QStringLiteral("Text"), this), "summary");
    layout->addWidget(summary_);
    progress_ = Named(new QLabel(this), "progress");
    // Reserves room for five lines from the start, so the layout does not jump when progress text
    // of up to that height comes and goes.
    progress_->setMinimumHeight(progress_->fontMetrics().lineSpacing() * 5 + 4);
    progress_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps a path containing "<" or "&" from being taken for markup.
    progress_->setTextFormat(Qt::PlainText);
    layout->addWidget(progress_);

    auto* start = Named(new QPushButton(QStringLiteral("&Starten"), this), "start");
    start->setDefault(true);
    cancel_ = Named(new QPushButton(QStringLiteral("Abbrechen"), this), "cancel");
    auto* ok = Named(new QPushButton(QStringLiteral("OK"), this), "ok");
    auto* help = Named(new QPushButton(QStringLiteral("&Hilfe"), this), "help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {start, cancel_, ok, help}) {
        // Push buttons in a dialog are auto-default, so the one with the focus would take Enter.
        // Switching that off for the others leaves Enter to the start button.
        button->setAutoDefault(button == start);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // What LockControls disables during a run. cancel_ is left out because it works the other way
    // round, and the labels because they only show text.
    lockable_ = {files_,    folders_,   browse,  list_,    remove,  ignoreFilter_, targetButton, selected_,
                 all_,      copyMode_,  overwritePrompt_, onlyNewer_, compare_, silent_, zipMode_, zipName_,
                 maxZipSize_, start,    ok,      help};

    connect(browse, &QPushButton::clicked, this, [this] { CmBrowse(); });
    connect(remove, &QPushButton::clicked, this, [this] { CmDelete(); });
    connect(start, &QPushButton::clicked, this, [this] { CmStart(); });
    connect(targetButton, &QPushButton::clicked, this, [this] { CmTargetPath(); });
    connect(ok, &QPushButton::clicked, this, [this] { CmOk(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CmCancel(); });
    connect(help, &QPushButton::clicked, this, [this] { CmHelp(); });
    // The signal comes when copy mode is chosen and also when zipMode_ takes over, so this one
    // connection covers both changes.
    connect(copyMode_, &QRadioButton::toggled, this, [this] { EnableCopyOptions(); });

    // What SetupWindow does once the window exists.
    cancel_->setEnabled(false);
    // The rules' constructor leaves the lines empty, so they are collected here before the first
    // ShowSelection.
    rules_.UpdateSummary();
    ShowSelection();
    progress_->clear();
    // Checking one button of a pair is enough, as its group clears the other.
    const TBackupDialog::Controls controls = rules_.InitialControls();
    (controls.onlySelected ? selected_ : all_)->setChecked(true);
    (controls.copyMode ? copyMode_ : zipMode_)->setChecked(true);
    (controls.openFiles ? files_ : folders_)->setChecked(true);
    overwritePrompt_->setChecked(controls.overwritePrompt);
    onlyNewer_->setChecked(controls.onlyNewer);
    compare_->setChecked(controls.compare);
    silent_->setChecked(controls.silent);
    zipName_->setText(ToQString(controls.zipFileName));
    target_->setText(ToQString(rules_.options.backupPath));
    ignoreFilter_->setText(ToQString(controls.ignoreFilter));
    maxZipSize_->setText(ToQString(controls.maxZipSize));
    // setChecked sends no signal when the state stays the same. With ZIP mode stored, copyMode_
    // starts unchecked and remains so, and without this call the copy boxes would stay enabled.
    EnableCopyOptions();
    list_->setFocus();
}

BackupDialogWindow::~BackupDialogWindow()
{
    // The window cannot close during a run; this only guards a host that
    // destroys it regardless.
    // The run's questions wait for this thread, so it keeps serving them
    // until the run has ended.
    if (worker_.joinable()) {
        cancelFlag_ = 1;
        while (!workerDone_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker_.join();
    }
}

// One button of each pair is read, since the other is its opposite. The target folder is not
// included; CmTargetPath hands it to the rules as soon as it is chosen.
TBackupDialog::Controls BackupDialogWindow::ReadControls() const
{
    TBackupDialog::Controls controls;
    controls.onlySelected = selected_->isChecked();
    controls.copyMode = copyMode_->isChecked();
    controls.openFiles = files_->isChecked();
    controls.overwritePrompt = overwritePrompt_->isChecked();
    controls.onlyNewer = onlyNewer_->isChecked();
    controls.compare = compare_->isChecked();
    controls.silent = silent_->isChecked();
    controls.zipFileName = FromQString(zipName_->text());
    controls.ignoreFilter = FromQString(ignoreFilter_->text());
    controls.maxZipSize = FromQString(maxZipSize_->text());
    return controls;
}

// Row n of the widget must be line n of the rules' selection, because row numbers go back to the
// rules as indexes. Call it after each change to those lines. Refilling also drops the marks on
// the rows.
void BackupDialogWindow::ShowSelection()
{
    list_->clear();
    for (const std::string& line : rules_.selection.lines)
        list_->addItem(ToQString(line));
    summary_->setText(ToQString(rules_.summaryLine));
}

void BackupDialogWindow::EnableCopyOptions()
{
    const bool copy = copyMode_->isChecked();
    // silent_ is not among these, so it stays usable in ZIP mode.
    for (QCheckBox* box : {overwritePrompt_, onlyNewer_, compare_})
        box->setEnabled(copy && !running_);
}

void BackupDialogWindow::LockControls(bool locked)
{
    for (QWidget* control : lockable_)
        control->setEnabled(!locked);
    cancel_->setEnabled(locked);
    // Unlocking has just enabled all the controls, so the copy boxes must be switched off again
    // here when ZIP mode is chosen.
    if (!locked)
        EnableCopyOptions();
}

void BackupDialogWindow::CmBrowse()
{
    // Read from the edit at once, so a filter typed but not yet stored already counts for the
    // rebuilt list.
    const std::string filter = FromQString(ignoreFilter_->text());
    if (files_->isChecked()) {
        std::vector<std::string> chosen;
        // Leaving the file dialog without a choice changes nothing. Leaving the folder dialog
        // below still passes the filter on, through AddFiles with no files, and refreshes the
        // list.
        if (!SelectFilesDlg(chosen, this, rules_.fileFilter,
                            rules_.settingsFolder.empty() ? nullptr : rules_.settingsFolder.c_str()))
            return;
        rules_.AddFiles(chosen, filter);
    } else {
        std::string folder = rules_.settingsFolder;
        if (BrowseForFolder(this, folder, nullptr))
            rules_.AddFolder(folder, filter);
        else
            rules_.AddFiles({}, filter);
    }
    ShowSelection();
}

void BackupDialogWindow::CmDelete()
{
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    if (rows.empty())
        return;
    rules_.DeleteLines(rows);
    ShowSelection();
}

// Also called in the middle of a run, through WindowHost::ChooseTargetFolder, so it must not
// refuse to work while running_ is set.
void BackupDialogWindow::CmTargetPath()
{
    std::string folder = rules_.options.backupPath;
    if (!BrowseForFolder(this, folder, nullptr))
        return;
    rules_.SetBackupPath(folder);
    target_->setText(ToQString(rules_.options.backupPath));
}

void BackupDialogWindow::CmStart()
{
    if (running_)
        return;
    // Has to come first, as RunRequest takes its switches from the stored options. A failed write
    // of the options does not stop the run, which uses the values in memory.
    rules_.StoreOptions(ReadControls());
    if (!rules_.PrepareTarget()) {
        zlv::ui().messageBox("Ungültiger Zielpfad!"_cp1252, "", zlv::MessageIcon::Information, zlv::MessageButtons::Ok,
                             nullptr);
        return;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    BackupRunRequest request = rules_.RunRequest(rows);
    // An empty list, or "selected entries" with none marked, ends quietly before the run state
    // changes.
    if (request.lines.empty())
        return;
    // These are set before the thread exists, because the run reads cancelFlag_ and the worker
    // sets workerDone_; resetting them later could wipe out what it wrote.
    running_ = true;
    workerDone_ = false;
    cancelFlag_ = 0;
    LockControls(true);
    // The lambda owns the request and is mutable so that it can move it on into RunBackup.
    worker_ = std::thread([this, request = std::move(request)]() mutable {
        WindowHost host(this, progress_);
        BackupRunResult result = RunBackup(std::move(request), host, cancelFlag_);
        // The result is copied into the queued call, as the worker's own may be gone by then. It
        // must be Post and not Call: RunEnded joins this thread, so waiting for it here would hang
        // both.
        calls_.Post([this, result] { RunEnded(result); });
        workerDone_ = true;
    });
}

// Runs on the window's thread, behind the progress lines queued before it.
void BackupDialogWindow::RunEnded(const BackupRunResult& result)
{
    (void)result;
    // The worker queued this call just before its end, so the join waits only for it to set
    // workerDone_ and return.
    if (worker_.joinable())
        worker_.join();
    // Cleared before unlocking, since EnableCopyOptions tests it and would otherwise leave the
    // copy boxes disabled.
    running_ = false;
    cancelFlag_ = 0;
    LockControls(false);
}

void BackupDialogWindow::CmCancel()
{
    if (!running_)
        return;
    // The run goes on while the question is open and may even end. A Yes given after that leaves
    // the flag at 1, which the next CmStart clears. The flag only asks the run to stop; the thread
    // is not ended by force.
    if (zlv::ui().messageBox("Soll der Vorgang wirklich abgebrochen werden?", "", zlv::MessageIcon::Question,
                             zlv::MessageButtons::YesNo, this)
        == zlv::MessageAnswer::Yes)
        cancelFlag_ = 1;
}

void BackupDialogWindow::CmOk()
{
    if (running_)
        return;
    // Keeps the settings without starting a run.
    rules_.StoreOptions(ReadControls());
    done(1);
}

void BackupDialogWindow::CmHelp()
{
    std::string file;
    int32_t context = -1;
    rules_.HelpTopic(file, context);
    zlv::ui().showHelp(file, context, this);
}

void BackupDialogWindow::reject()
{
    // Esc or the close box: a run is never left behind; it may be cancelled.
    if (running_) {
        CmCancel();
        return;
    }
    // Closes without StoreOptions, so changes made since the last store are not saved.
    done(2);
}

void RunBackupDialog(const TBackupDialogRequest& request)
{
    if (!WidgetsAvailable())
        return;
    // Declared ahead of the dialog, so it is in place when DialogOwner is asked and ends only
    // after the dialog is destroyed.
    ParentWindowScope owner(request.parent);
    BackupDialogWindow dialog(request, DialogOwner(nullptr));
    // Moves the top left corner so that the two centres meet: a 640 by 480 dialog on a free area
    // of 1920 by 1080 starting at 0, 0 goes to 640, 300.
    if (QScreen* screen = dialog.screen())
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    dialog.exec();
}

} // namespace korvax
