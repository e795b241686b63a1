#pragma once
// One offscreen QApplication for a backup test program, made by the first
// widget test and taken down before the program ends (not while statics are
// destroyed), so the leak check sees Qt's caches released.

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace backup_test {

inline std::unique_ptr<QApplication>& ApplicationHolder()
{
    static std::unique_ptr<QApplication> application;
    return application;
}

class ApplicationEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ApplicationHolder().reset(); }
};

inline QApplication& App()
{
    auto& application = ApplicationHolder();
    if (!application) {
        static int argc = 1;
        static char name[] = "backup_test";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
    }
    return *application;
}

} // namespace backup_test

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

namespace backup_test {

// Answers every message box that comes up while it lives (with the given
// button, default: the box's own default) and keeps their texts.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::NoButton) : answer_(answer)
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts.push_back(box->text().toStdString());
            if (answer_ != QMessageBox::NoButton && box->button(answer_)) box->button(answer_)->click();
            else if (box->defaultButton()) box->defaultButton()->click();
            else box->accept();
        });
        timer_.start();
    }
    std::vector<std::string> texts;

private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

} // namespace backup_test
