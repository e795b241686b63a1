#pragma once
// A user at the keyboard in front of the engine's password prompt: while the
// engine runs a prompt modally on the host's QApplication, each prompt that
// shows gets the next scripted password typed into its edit and OK pressed.
// A prompt beyond the script is cancelled and counted, so a test that expects
// no (further) prompt fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <deque>

namespace korvax::test {

class ScriptedPasswordPrompt {
public:
    explicit ScriptedPasswordPrompt(std::deque<QString> answers = {}) : answers_(std::move(answers))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    QStringList captions;   // of every prompt shown, in turn
    QStringList texts;
    int unexpected = 0;     // prompts shown after the script ran out

private:
    // The timer fires only inside the event loop of a modal dialog the engine
    // runs, so an active modal widget is the prompt waiting for its answer.
    void Poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("password"));
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("prompt"));
        captions << dialog->windowTitle();
        texts << (label ? label->text() : QString());
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        if (!edit || !ok || answers_.empty()) {
            ++unexpected;
            dialog->reject();
            return;
        }
        QTest::keyClicks(edit, answers_.front());
        answers_.pop_front();
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    std::deque<QString> answers_;
    QTimer timer_;
};

} // namespace korvax::test
