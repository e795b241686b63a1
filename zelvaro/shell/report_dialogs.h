#pragma once
// The questions a report print asks, as Qt dialogs: the account range of
// the account book ("Bitte wählen Sie ein Konto aus..."), the balance sheet's
// options and a report's own period ("Datumsbereich").

#include "zelvaro/reports/report_print.h"

namespace zelvaro {

class QtReportDialogs : public reports::ReportDialogs {
public:
    bool ChooseAccountRange(std::string& from, std::string& to, bool& all) override;
    bool ChooseBilanzOptions(bool& bilanz, bool& guv) override;
    bool ChooseDateRange(int type, int variant) override;
};

} // namespace zelvaro
