#pragma once
// What the offscreen widget tests share: one QApplication per test program,
// made before the first test and taken down after the last (not while
// statics are destroyed, so the leak check sees Qt's caches released), and
// a way to close the modal windows an action brings up.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zlvtest {

// Registers the program's QApplication under the test program's name. Call
// it once per test program, from a namespace-scope initialiser; environments
// registered after it are set up after it and taken down before it.
inline testing::Environment* OffscreenApplication(const char* programName)
{
    class Application : public testing::Environment {
    public:
        explicit Application(const char* name) : name_(name), argv_{name_.data(), nullptr} {}
        void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
        void TearDown() override { application_.reset(); }

    private:
        std::string name_;
        int argc_ = 1;
        char* argv_[2];
        std::unique_ptr<QApplication> application_;
    };
    return testing::AddGlobalTestEnvironment(new Application(programName));
}

// Runs the action while every modal window that comes up is closed (making
// a company shows the engine's view set-up of a new table); gives the
// action's result.
template <typename F> auto ClosingModals(F&& action)
{
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    timer.start();
    return action();
}

} // namespace zlvtest
