#pragma once
// The tool pane of the main window: eight shaded report buttons, the
// report period button "Datumsbereich" with its menu of years, quarters,
// months, a date range and "Alle Buchungen", and the booking-mode button.
// The period is the company object's CDateSelection (slot 1000), stored in
// the profile after every change.

#include <QWidget>

#include <array>
#include <ctime>
#include <functional>
#include <string>

class QHBoxLayout;

namespace zelvaro {

class CCoolBtn;
class CxShadeButton;

inline constexpr int kReportButtonFirst = 10000;   // .. 10007
inline constexpr int kPeriodButtonId = 10008;
inline constexpr int kBookingModeButtonId = 10009;
inline constexpr int kPeriodSlot = 1000;

class CToolDialog : public QWidget {
public:
    explicit CToolDialog(QWidget* parent = nullptr);
    ~CToolDialog() override;

    // Builds the buttons; true.
    bool Initialize();
    void RebuildPeriodButton();
    void UpdatePeriodButton();
    void UpdateBookingModeButton();
    // A command of the period menu (21000..26000).
    void OnPeriodCommand(int id);

    CxShadeButton* ReportButton(int index) const { return reports_[static_cast<size_t>(index)]; }
    CCoolBtn* PeriodButton() const { return period_; }
    CCoolBtn* BookingModeButton() const { return mode_; }

    // To the owner: a report button (10000..10007); a booking-mode choice
    // (32775 Buchen, 32776 Stapelbuchen); the accounts table of the period
    // changed (both account panes refill); the period changed (the booking
    // list refills); the date range asked for "Datumsauswahl..." (false:
    // cancelled).
    std::function<void(int id)> onReport;
    std::function<void(int id)> onBookingMode;
    std::function<void()> onAccountsTableChanged;
    std::function<void()> onPeriodChanged;
    std::function<bool(std::time_t& start, std::time_t& end)> askDateRange;

private:
    bool AskDateRange(std::time_t& start, std::time_t& end);

    QHBoxLayout* layout_;
    std::array<CxShadeButton*, 8> reports_{};
    CCoolBtn* period_ = nullptr;
    CCoolBtn* mode_ = nullptr;
    int periodPosition_ = 0;
};

} // namespace zelvaro
