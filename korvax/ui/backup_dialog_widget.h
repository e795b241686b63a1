#pragma once
// The backup and copy dialog's window ("Backup-/Kopierfunktion"). A run goes
// on a worker thread of its own, which sees only a snapshot of the options
// and reaches the window through queued calls (progress) and blocking queued
// calls (questions, the target folder): every widget and message box stays
// on the window's thread. The window cannot be closed while a run is going;
// a close request then asks whether to cancel it.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QDialog>

#include "korvax/ui/backup_dialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korvax {

// Calls a worker thread hands to the window's thread: queued under a mutex,
// run there in order once the window is woken.
class WindowCalls {
public:
    explicit WindowCalls(QObject* receiver) : receiver_(receiver) {}
    // From any thread; returns at once.
    void Post(std::function<void()> call);
    // From the worker only: waits until the window's thread has run it.
    void Call(const std::function<void()>& call);

private:
    void Run();
    static void WakeWindowThread(QObject* receiver, WindowCalls* calls);

    QObject* receiver_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::function<void()>> pending_;
};

class BackupDialogWindow : public QDialog {
public:
    BackupDialogWindow(const TBackupDialogRequest& request, QWidget* parent);
    ~BackupDialogWindow() override;

    TBackupDialog& Rules() { return rules_; }
    WindowCalls& Calls() { return calls_; }
    bool Running() const { return running_; }

    void CmBrowse();
    void CmDelete();
    void CmStart();
    void CmTargetPath();
    void CmOk();
    void CmCancel();
    void CmHelp();
    void EnableCopyOptions();

protected:
    void reject() override;

private:
    TBackupDialog::Controls ReadControls() const;
    void ShowSelection();
    void LockControls(bool locked);
    void RunEnded(const BackupRunResult& result);

    TBackupDialog rules_;
    QListWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* target_ = nullptr;
    QRadioButton* files_ = nullptr;
    QRadioButton* folders_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* copyMode_ = nullptr;
    QRadioButton* zipMode_ = nullptr;
    QCheckBox* overwritePrompt_ = nullptr;
    QCheckBox* onlyNewer_ = nullptr;
    QCheckBox* compare_ = nullptr;
    QCheckBox* silent_ = nullptr;
    QLineEdit* ignoreFilter_ = nullptr;
    QLineEdit* zipName_ = nullptr;
    QLineEdit* maxZipSize_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Every control a run locks ("Abbrechen" goes the other way).
    std::vector<QWidget*> lockable_;

    WindowCalls calls_;
    std::atomic<int> cancelFlag_{0};
    bool running_ = false;
    std::atomic<bool> workerDone_{true};
    std::thread worker_;
};

} // namespace korvax
