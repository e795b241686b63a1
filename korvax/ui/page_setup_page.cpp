/*
 * Copies a print set-up into the page's controls when the page becomes active and copies them back
 * when it is left. In between, input changes only the controls, except for the fonts, which are
 * edited directly in the set-up. Each of these steps asks setup_ for the set-up anew and does
 * nothing if it gets null, so no pointer to it is kept between calls.
 */
#include "korvax/ui/page_setup_page.h"

#include "korvax/base/system_helpers.h"
#include "korvax/print/print_data.h"
#include "korvax/ui/common_dialogs.h"
#include "korvax/ui/dialog_strings.h"
#include "korvax/ui/property_sheet_rules.h"

namespace korvax {

namespace {

// A stored value outside 0 to 2 checks no button. Together with StoreRadio it survives a visit: 5
// becomes -1 here, and -1 is not written back, so 5 remains.
int RadioOf(int16_t align)
{
    return align >= 0 && align <= 2 ? align : -1;
}

// A group with none checked leaves the value as it was.
void StoreRadio(int radio, int16_t& align)
{
    if (radio >= 0)
        align = static_cast<int16_t>(radio);
}

std::string MarginText(double mm)
{
    return FormatNumber(mm, 2, true);
}

// KillActive sets the margins from their texts even if nobody edited them, so digits that
// MarginText does not show are lost.
double MarginValue(const std::string& text)
{
    return static_cast<double>(NumberFromText(text, 2));
}

} // namespace

// The lookup holds a reference, so the set-up must outlive the page and stay in place.
TDruckDialog::TDruckDialog(PropertySheetRules* sheet, TPrintData& setup)
    : sheet_(sheet), setup_([&setup] { return &setup; })
{
}

TDruckDialog::TDruckDialog(PropertySheetRules* sheet, SetupLookup setup) : sheet_(sheet), setup_(std::move(setup)) {}

void TDruckDialog::SetActive()
{
    Controls& c = controls_;
    const TPrintData* found = setup_();
    if (!found)
        return;
    const TPrintData& s = *found;
    c.marginLeft = MarginText(s.MarginLeft);
    c.marginRight = MarginText(s.MarginRight);
    c.marginTop = MarginText(s.MarginTop);
    c.marginBottom = MarginText(s.MarginBottom);
    c.title1 = s.Title1Template;
    c.title2 = s.Title2Template;
    c.showTitle1 = s.ShowTitle1 != 0;
    c.showTitle2 = s.ShowTitle2 != 0;
    c.showPageNumber = s.ShowPageNumber != 0;
    c.showDate = s.ShowDate != 0;
    c.separatorLine = s.SeparatorLine != 0;
    c.landscape = s.Landscape != 0;
    c.title1Align = RadioOf(s.Title1Align);
    c.title2Align = RadioOf(s.Title2Align);
    c.pageNumberAlign = RadioOf(s.PageNumberAlign);
    c.dateAlign = RadioOf(s.DateAlign);
    // Called last, so that the widget shows the complete new state.
    if (changed_)
        changed_();
}

bool TDruckDialog::KillActive()
{
    const Controls& c = controls_;
    TPrintData* found = setup_();
    // A set-up that is gone must not keep the user on the page.
    if (!found)
        return true;
    TPrintData& s = *found;
    s.MarginLeft = MarginValue(c.marginLeft);
    s.MarginRight = MarginValue(c.marginRight);
    s.MarginTop = MarginValue(c.marginTop);
    s.MarginBottom = MarginValue(c.marginBottom);
    s.Title1Template = c.title1;
    s.Title2Template = c.title2;
    s.ShowTitle1 = c.showTitle1 ? 1 : 0;
    s.ShowTitle2 = c.showTitle2 ? 1 : 0;
    s.ShowPageNumber = c.showPageNumber ? 1 : 0;
    s.ShowDate = c.showDate ? 1 : 0;
    s.SeparatorLine = c.separatorLine ? 1 : 0;
    s.Landscape = c.landscape ? 1 : 0;
    StoreRadio(c.title1Align, s.Title1Align);
    StoreRadio(c.title2Align, s.Title2Align);
    StoreRadio(c.pageNumberAlign, s.PageNumberAlign);
    StoreRadio(c.dateAlign, s.DateAlign);
    return true;
}

bool TDruckDialog::Apply()
{
    // Stores nothing itself; the values are written by KillActive.
    if (sheet_)
        sheet_->CancelToClose();
    return true;
}

void TDruckDialog::Help()
{
    ShowHelp(nullptr, TSystemInfo().programFolder + "dbhelp.chm", kHelpContext);
}

void TDruckDialog::CmFont(int which, QWidget* owner)
{
    TPrintData* s = setup_();
    if (!s)
        return;
    // A which other than 1 or 2 selects the page info font.
    TFontRecord& font = which == 1 ? s->Title1Font : which == 2 ? s->Title2Font : s->PageInfoFont;
    ChooseFontDlg(owner, font);
}

} // namespace korvax
