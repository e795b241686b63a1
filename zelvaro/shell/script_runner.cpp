/*
 * Plays a queue of text commands against the running user interface, driven by a timer. Load()
 * fills lines_ and Start() then sets the timer going; each tick calls Step(), which handles at
 * most one command. A command whose window or widget is not there yet stays at the front of the
 * queue and is tried again on the next tick, so scripts need no delays of their own. Load() has to
 * come first, because Step() stops the timer as soon as it finds the queue empty.
 */
#include "zelvaro/shell/script_runner.h"

#include "zelvaro/shell/main_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

namespace zelvaro {

namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

// Returns the first visible and enabled button with exactly this caption, or null. Access-key
// marks are removed from the button's text only, so "&OK" is found by "OK", and the script has to
// write the caption without them.
QAbstractButton* FindButton(QWidget* dialog, const QString& caption)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && Plain(b->text()) == caption) return b;
    return nullptr;
}

} // namespace

// Appends to lines_, leaving out blank lines and those starting with '#'. The lines kept are
// trimmed and not empty, so Step() finds a verb in each of them.
bool ScriptRunner::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) lines_ << line;
    }
    return true;
}

// Meant to be called once: a second call would connect the timer again, and each tick would then
// run Step() twice.
void ScriptRunner::Start()
{
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start();
}

void ScriptRunner::Step()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (lines_.isEmpty()) {
        timer_.stop();
        return;
    }
    const QString line = lines_.front();
    // A line that waits long is named once, with the window it waits on.
    if (line != waitingLine_) {
        waitingLine_ = line;
        waitingSteps_ = 0;
    } else if (++waitingSteps_ == 250) {
        // The first tick of a line sets the counter to 0, so 250 further ticks of 20 ms make about
        // 5 seconds. Comparing with == prints the notice once instead of on each later tick.
        std::fprintf(stderr, "script: still waiting for '%s' (modal window: %s)\n", line.toUtf8().constData(),
                     modal ? modal->windowTitle().toUtf8().constData() : "none");
    }
    // Fields are split at single spaces and the rest keeps its own: "set Edit1003 12 345" gives
    // the verb "set" and the rest "Edit1003 12 345", which is split again below into the name and
    // the value "12 345".
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);

    // The command stays in the queue here, as the box was only in its way. With "click" the box is
    // left alone, so that the script can press a button of its choice.
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && verb != QLatin1String("click")) {
        std::fprintf(stderr, "script: message answered: %s\n", box->text().toUtf8().constData());
        if (QAbstractButton* escape = box->escapeButton()) escape->click();
        else box->reject();
        return;
    }
    if (verb == QLatin1String("close")) {
        CMainFrame* frame = CMainFrame::Current();
        if (modal || !frame || !frame->isVisible()) return;
        lines_.pop_front();
        frame->close();
        return;
    }
    if (verb == QLatin1String("title")) {
        // The main window's title on standard output, once it is shown.
        CMainFrame* frame = CMainFrame::Current();
        if (modal || !frame || !frame->isVisible()) return;
        lines_.pop_front();
        std::fprintf(stdout, "title: %s\n", frame->windowTitle().toUtf8().constData());
        // Flushed at once, because standard output is buffered when it goes to a pipe and a reader
        // would otherwise wait for the title.
        std::fflush(stdout);
        return;
    }
    if (verb == QLatin1String("grab")) {
        // The main window as the user sees it, once it is shown and idle.
        CMainFrame* frame = CMainFrame::Current();
        if (modal || !frame || !frame->isVisible()) return;
        lines_.pop_front();
        if (!frame->grab().save(rest))
            std::fprintf(stderr, "script: cannot write %s\n", rest.toUtf8().constData());
        return;
    }
    // The commands below act on the modal window. An unknown verb also waits here until one is
    // open and is then reported and dropped.
    if (!modal) return;
    if (verb == QLatin1String("click")) {
        QAbstractButton* button = FindButton(modal, rest);
        if (!button) return; // the page with the button may still come
        // Removed before click(), which runs the connected slots at once and may return late, for
        // example after a further dialog.
        lines_.pop_front();
        button->click();
        return;
    }
    if (verb == QLatin1String("set")) {
        const QString name = rest.section(QLatin1Char(' '), 0, 0);
        const QString value = rest.section(QLatin1Char(' '), 1);
        QWidget* target = modal->findChild<QWidget*>(name);
        if (!target || !target->isVisible()) return;
        lines_.pop_front();
        // A combo text that is not in the list gives index -1, which clears the selection.
        if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->setText(value);
        else if (auto* combo = qobject_cast<QComboBox*>(target)) combo->setCurrentIndex(combo->findText(value));
        else if (auto* button = qobject_cast<QAbstractButton*>(target)) button->setChecked(value == QLatin1String("1"));
        return;
    }
    std::fprintf(stderr, "script: unknown command: %s\n", line.toUtf8().constData());
    lines_.pop_front();
}

} // namespace zelvaro
