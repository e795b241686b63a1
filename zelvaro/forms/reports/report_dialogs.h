#pragma once
// The questions a report print asks, as the program's dialogs: the account
// range of the account book ("Bitte wählen Sie ein Konto aus..."), the
// balance sheet's options ("Bilanzausgabeinstellungen") and a report's own
// period (the sheet "Datumsbereich").

#include "zelvaro/reports/report_print.h"

namespace zlv { class ProfileStore; }

namespace zelvaro {

class QtReportDialogs : public reports::ReportDialogs {
public:
    explicit QtReportDialogs(zlv::ProfileStore& profile) : profile_(profile) {}
    bool ChooseAccountRange(std::string& from, std::string& to, bool& all) override;
    bool ChooseBilanzOptions(bool& bilanz, bool& guv) override;
    bool ChooseDateRange(int type, int variant) override;

private:
    zlv::ProfileStore& profile_;
};

} // namespace zelvaro
