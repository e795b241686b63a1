#pragma once
// The splash window, the yes/no hint with its "do not show again" box, the
// message dialog for the exchange with the tax adviser, and the About dialog.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <string>

class QCheckBox;
class QPlainTextEdit;

namespace zlv { class ProfileStore; }

namespace zelvaro {

// The program's logo picture (320 x 139), drawn by the program itself.
QImage LogoPicture();

// Shown once at start; closes itself after 2000 ms or at the first click.
class CLogoDialog : public QDialog {
public:
    explicit CLogoDialog(QWidget* parent = nullptr);
    const QTimer& Timer() const { return timer_; }
    // The timer's tick: stops it and closes the window.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QImage picture_;
    QTimer timer_;
};

// "Frage:" with Ja / Nein. Ja keeps the box's state in the profile; Nein
// and Escape keep the flag as it was.
class CHintDlg : public QDialog {
public:
    CHintDlg(int number, zlv::ProfileStore& profile, QWidget* parent = nullptr);
    ~CHintDlg() override;
    // The flag read at construction: the caller asks only while it is 0.
    int DoNotShow() const { return doNotShow_; }
    QCheckBox* Box() const { return box_; }

    void accept() override;

private:
    int number_;
    zlv::ProfileStore& profile_;
    int doNotShow_ = 0;
    QCheckBox* box_ = nullptr;
};

// "Nachricht": a free text to show or take.
class CMemoDlg : public QDialog {
public:
    explicit CMemoDlg(QWidget* parent = nullptr);
    std::string text;     // 1252
    std::string caption;  // 1252
    bool readOnly = false;

    int exec() override;
    void accept() override;
    QPlainTextEdit* Edit() const { return edit_; }

private:
    QPlainTextEdit* edit_ = nullptr;
};

// "Info über Zelvaro": the logo, the version and two web links ("link1001",
// "link1002").
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace zelvaro
