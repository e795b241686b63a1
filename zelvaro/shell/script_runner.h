#pragma once
// Answers the program's dialogs from a script file, so that the program
// itself can be driven without a user (the start-up test runs the built
// program this way). One command per line, each waiting for its window:
//   set <objectName> <text>   edit text, combo entry by text, or "1"/"0" for a check or radio button
//   click <button text>       presses the button of the modal dialog (access-key marks ignored)
//   title                     writes "title: <main window title>" to standard output once it is shown
//   grab <file.png>           saves a picture of the main window once it is shown and nothing modal is open
//   close                     closes the main window once it is shown and nothing modal is open
// A message box the script does not expect is answered with its escape
// button and its text written to standard error.

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace zelvaro {

class ScriptRunner : public QObject {
public:
    // Reads the script; false when the file cannot be read.
    bool Load(const QString& path);
    void Start();

private:
    void Step();

    QStringList lines_;
    QTimer timer_;
    QString waitingLine_;
    int waitingSteps_ = 0;
};

} // namespace zelvaro
