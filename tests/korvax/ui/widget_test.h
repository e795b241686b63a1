#pragma once
// Widget tests: one offscreen QApplication for the test process, made by the
// first widget test (tests of rule classes never make one), and a way to act
// on a modal dialog while the code under test runs it.

#include "platform/regional.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace korvax::test {

void EnsureApplication();

class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override
    {
        zlv::RegionalSettings german;
        zlv::setRegionalSettings(&german);
    }
    void TearDown() override { zlv::setRegionalSettings(nullptr); }
};

// Polls the event loop (the one of the dialog the code under test runs) for
// the active modal widget of type T and hands it to action once; a dialog that
// never shows up fails the test after a few hundred polls.
template <class T>
void OnModal(std::function<void(T*)> action)
{
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, polls, action] {
        if (T* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (++*polls > 400) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog of the expected kind appeared";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    timer->start();
}

} // namespace korvax::test
