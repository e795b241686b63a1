// zelvaro [Firma]: starts the bookkeeping program, opening the named
// company, else the last one or the one the user chooses.

#include "platform/profile_store.h"
#include "zelvaro/forms/assets/asset_register_widget.h"
#include "zelvaro/forms/bookings/booking_form_widget.h"
#include "zelvaro/forms/bookings/master_data_register.h"
#include "zelvaro/forms/statements/statement_dialogs.h"
#include "platform/regional.h"
#include "platform/text.h"
#include "platform/win_time.h"
#include "zelvaro/shell/data_company.h"
#include "zelvaro/widgets/qt_shell.h"
#include "zelvaro/shell/script_runner.h"
#include "zelvaro/shell/startup.h"
#include "zelvaro/shell/zelvaro_app.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    zlv::settleLocalTimeZone();
    QApplication application(argc, argv);
    zlv::keepCNumberForm();
    QApplication::setApplicationName(QStringLiteral("Zelvaro"));
    zelvaro::ShellUiServices services;
    zlv::installUiServices(&services);

    // Qt has taken its own options out of the arguments by now.
    std::vector<std::string> arguments;
    const QStringList list = QApplication::arguments();
    for (qsizetype i = 1; i < list.size(); ++i) arguments.push_back(zelvaro::FromQ(list[i]));

    // ZELVARO_SCRIPT names a file of answers to the program's dialogs
    // (the start-up test drives the program with it).
    zelvaro::ScriptRunner script;
    if (const char* path = std::getenv("ZELVARO_SCRIPT"); path && *path) {
        if (!script.Load(QString::fromLocal8Bit(path))) return 2;
        script.Start();
    }

    zelvaro::bookings::RegisterBookingForm();
    zelvaro::bookings::RegisterAssetRegister();
    zelvaro::bookings::RegisterMasterDataDialogs();
    zelvaro::statements::RegisterStatementDialogs();
    zlv::ProfileStore profile;
    const std::string programFolder = zelvaro::ProgramFolder();
    zelvaro::DataCompanyServices companies(profile, programFolder);
    int code = 1;
    {
        zelvaro::CZelvaroApp app(companies, profile, programFolder);
        if (app.InitInstance(arguments)) {
            QApplication::exec();
            code = app.ExitInstance();
        } else {
            app.ExitInstance();
        }
    }
    zlv::installUiServices(nullptr);
    return code;
}
