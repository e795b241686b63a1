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
