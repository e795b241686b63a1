#pragma once
// The questions and dialogs of sending to and receiving from the tax
// adviser in the shell.

#include <QDialog>

#include "zelvaro/reports/exchange/adviser_exchange.h"

namespace zelvaro {

class CMainFrame;

class QtAdviserPrompts : public exchange::AdviserPrompts {
public:
    explicit QtAdviserPrompts(CMainFrame& frame) : frame_(frame) {}
    bool EditExchangeSettings() override;
    bool EditCompanySettings() override;
    bool Memo(const std::string& caption, std::string& text, bool readOnly) override;
    bool ChooseFile(const std::string& defaultName, std::string& path) override;
    void JournalMerged() override;

private:
    CMainFrame& frame_;
};

} // namespace zelvaro
