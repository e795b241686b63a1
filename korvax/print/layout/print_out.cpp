/*
 * Collects the marked entries once and turns them into page descriptions that can be redrawn
 * singly. The constructor fixes the entry list; Layout restores it, works out margins, titles and
 * columns, and calls DrawPage until done_ is set or a call adds no page. PrintPage loads one
 * description into resumeEntry_, currentPart_ and pageNumber_ and runs the same DrawPage. Both
 * share these members and the column results, so Layout has to run before PrintPage.
 */
#include "korvax/print/layout/print_out.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "korvax/base/text_helpers.h"
#include "korvax/core/db_manager.h"
#include "korvax/settings/list_sort_settings.h"
#include "korvax/views/sorting.h"
#include "platform/ui_services.h"

namespace korvax {

PrintDate PrintDate::Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900, so tm_mon 2 and tm_year 100 become 3
    // and 2000.
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

namespace {

// The sort setting (kind 1) a set-up names, or null.
const TListAndSortDisplayFieldInfoData* NamedSortSetting(TDBManager& db, const std::string& name)
{
    if (name.empty())
        return nullptr;
    return ListAndSortSettingsOf(db).Setting(name.c_str(), kSettingKindSort);
}

} // namespace

TQarnexPrintOut::TQarnexPrintOut(TDBManager& db, const TPrintData& setup, int32_t idCount, const int32_t* ids,
                                 int32_t rowFormatField, int32_t printFlags)
    : db_(db), setup_(setup), rowFormatField_(rowFormatField), printFlags_(printFlags)
{
    rowFormat_ = db.Field(rowFormatField);
    for (const TPrintItem& item : setup_.Items) {
        int32_t index = -1;
        TDBFieldInfo* field = db.FindField(item.FieldName, &index);
        // A missing field is kept as null, so that columnFields_, columnFieldIndex_ and totals_
        // stay parallel to setup_.Items and one column number serves them all.
        columnFields_.push_back(field);
        columnFieldIndex_.push_back(field ? index : -1);
    }
    totals_.resize(setup_.Items.size());

    const TListAndSortDisplayFieldInfoData* sort = NamedSortSetting(db, setup_.SortName);
    std::vector<int32_t> list;
    bool haveList = false;
    if (ids) {
        // A negative count is taken as 0. An id array with no elements still counts as a list and
        // prints no records, while a null array does not.
        list.assign(ids, ids + std::max(idCount, 0));
        haveList = true;
        if (sort && !list.empty())
            SortIds(db, *sort, static_cast<int32_t>(list.size()), list.data());
    } else if (sort) {
        // All records below the root in the setting's order.
        TListAndSortDisplayFieldInfoData fromRoot = *sort;
        fromRoot.startEntryId = -2;
        int32_t count = 0;
        int32_t* sorted = nullptr;
        if (SortFlat(db, fromRoot, &count, &sorted)) {
            list.assign(sorted, sorted + std::max(count, 0));
            haveList = true;
        }
        // Freeing null does nothing, so this also serves a failed sort, after which the marked
        // records are taken in CollectMarkedRecords order.
        std::free(sorted);
    }
    if (haveList) {
        for (const int32_t id : list) {
            // Being listed is not enough: ids below 0, ids without an entry and entries whose
            // printMark is 0 drop out. The marks must therefore be set before construction.
            const TDBCategoryData* entry = id >= 0 ? db.GetEntry(id) : nullptr;
            if (entry && entry->printMark)
                entries_.push_back(id);
        }
    } else {
        std::vector<TDBCategoryData*> marked;
        db.CollectMarkedRecords(marked);
        entries_.reserve(marked.size());
        for (const TDBCategoryData* entry : marked)
            entries_.push_back(entry->id);
    }

    if (setup_.PrintType == TPrintData::PrintTypeTable && !setup_.Items.empty()) {
        if (rowFormat_) {
            std::vector<int32_t> with;
            with.reserve(entries_.size());
            for (size_t e = 0; e < entries_.size(); ++e) {
                // GetCellFormat takes an index into entries_, so the new list grows in a separate
                // vector and replaces entries_ only after the loop. Entries 5, 8 with the subtotal
                // bit on 8 become 5, -11, 8.
                if (GetCellFormat(static_cast<int32_t>(e), 0) & kCellSubtotalBefore)
                    with.push_back(kSubtotalRowId);
                with.push_back(entries_[e]);
            }
            entries_ = std::move(with);
        }
        const bool anySum = std::any_of(setup_.Items.begin(), setup_.Items.end(),
                                        [](const TPrintItem& i) { return i.Sum != 0; });
        if (anySum && !(printFlags_ & kPrintFlagNoSums)) {
            entries_.push_back(kSumRowId);
            pageSubtotals_ = std::any_of(setup_.Items.begin(), setup_.Items.end(),
                                         [](const TPrintItem& i) { return i.Subtotals != 0; });
        }
    }

    collectedEntries_ = entries_;

    const double lw = setup_.LineWidth;
    const double sp = setup_.Spacing;
    // Millimetres become units of 0.1 mm. A line width of 0.3 gives 3 for the cell, frame and thin
    // pens and 6 for the thick one; a width of 0 gives 1, 0, 2 and 4.
    cellPenX_ = cellPenY_ = RoundToInt(10 * std::max(lw, 0.1));
    framePen_ = RoundToInt(10 * lw);
    thickPen_ = RoundToInt(10 * std::max(2 * lw, 0.4));
    thinPen_ = RoundToInt(10 * std::max(lw, 0.2));
    cellSpacing_ = RoundToInt(10 * sp);

    cancelPoll = [] { return zlv::ui().cancelRequested(); };
}

bool TQarnexPrintOut::PollCancel()
{
    // Asking the window system costs an event round; a few times a second
    // is enough to notice a key.
    const auto now = std::chrono::steady_clock::now();
    // The default time point means nothing was asked yet, so the first call goes through at once.
    // Within 100 ms of a poll the answer is false, and a pending request waits for a later call.
    if (lastPoll_ != std::chrono::steady_clock::time_point{} && now - lastPoll_ < std::chrono::milliseconds(100))
        return false;
    lastPoll_ = now;
    return cancelPoll && cancelPoll();
}

std::string TQarnexPrintOut::TitleText(int which) const
{
    if (which == 1)
        return setup_.Title1Text.empty() ? setup_.Title1Template : setup_.Title1Text;
    return setup_.Title2Text.empty() ? setup_.Title2Template : setup_.Title2Text;
}

void TQarnexPrintOut::MeasureTitles(PrintSurface& s)
{
    footerHeight_ = title1Height_ = title2Height_ = title1TextHeight_ = 0;
    if (setup_.PrintType == 4)
        return;
    const std::string t1 = TitleText(1);
    const std::string t2 = TitleText(2);
    if (setup_.ShowTitle1 && !t1.empty()) {
        s.SelectFont(MakeScaledFont(setup_.Title1Font));
        const int32_t h = s.TextHeight(t1);
        // A title takes 1.3 times its text height, so 42 becomes 55. The plain 42 is kept as well,
        // because DrawPage puts the separator line into the space between.
        title1Height_ = static_cast<float>(RoundToInt(1.3 * h));
        title1TextHeight_ = static_cast<float>(h);
    }
    if (setup_.ShowTitle2 && !t2.empty()) {
        s.SelectFont(MakeScaledFont(setup_.Title2Font));
        title2Height_ = static_cast<float>(RoundToInt(1.3 * s.TextHeight(t2)));
    }
    if (setup_.ShowPageNumber || setup_.ShowDate) {
        s.SelectFont(MakeScaledFont(setup_.PageInfoFont));
        // A fixed sample is measured in place of the real footer, so that the height is known
        // before any page number and is the same for all pages.
        footerHeight_ = static_cast<float>(RoundToInt(1.3 * s.TextHeight("1234567890.-:,MG")));
    }
}

void TQarnexPrintOut::Layout(PrintSurface& surface, const PageMetrics& page)
{
    pages_.clear();
    laidOut_ = false;
    entries_ = collectedEntries_;
    if (entries_.empty() || setup_.Items.empty() || setup_.PrintType != TPrintData::PrintTypeTable) {
        done_ = true;
        return;
    }
    metrics_ = page;
    pageWidth_ = page.width;
    pageHeight_ = page.height;
    printableWidth_ = page.width - (page.unprintableLeft + page.unprintableRight);
    printableHeight_ = page.height - (page.unprintableTop + page.unprintableBottom);

    // Set-up margins count from the paper's edge, the origin from the printable area's. A 20 mm
    // margin with 50 units unprintable leaves 150; a 3 mm margin leaves 0 and not -20.
    left_ = std::max(0.0f, static_cast<float>(10 * setup_.MarginLeft) - page.unprintableLeft);
    right_ = std::max(0.0f, static_cast<float>(10 * setup_.MarginRight) - page.unprintableRight);
    top_ = std::max(0.0f, static_cast<float>(10 * setup_.MarginTop) - page.unprintableTop);
    bottom_ = std::max(0.0f, static_cast<float>(10 * setup_.MarginBottom) - page.unprintableBottom);

    surface.SetOrigin(0, 0);
    MeasureTitles(surface);

    // At least 1 remains even when margins and titles use up the page. With 2870 printable, 55
    // each for footer and one title and 150 for either margin, the body gets 2460.
    bodyHeight_ = std::max(1, RoundToInt(printableHeight_ -
                                         (footerHeight_ + title1Height_ + title2Height_ + top_ + bottom_)));
    bodyWidth_ = std::max(1, RoundToInt(printableWidth_ - (left_ + right_)));
    bodyX_ = left_;
    bodyY_ = top_ + title1Height_ + title2Height_;

    columnTitleFont_ = MakeScaledFont(setup_.ColumnTitleFont);
    fieldFont_ = MakeScaledFont(setup_.FieldFont);
    boldFieldFont_ = fieldFont_;
    boldFieldFont_.weight = 700;

    partStarts_.clear();
    pageNumber_ = 1;
    currentPart_ = 1;
    columnsComputed_ = false;
    done_ = false;
    cancelled_ = false;
    resumeEntry_ = 0;
    // The cursors hold sums up to an entry index, and the restored list may number its entries
    // differently, so earlier sums cannot be continued.
    for (TotalCursor& t : totals_)
        t = {};

    ComputeColumns(surface);
    while (!done_) {
        const size_t before = pages_.size();
        DrawPage(surface);
        if (pages_.size() == before)   // the body started no page: nothing left
            break;
    }
    done_ = false;
    laidOut_ = true;
}

bool TQarnexPrintOut::PrintPage(int32_t page, PrintSurface& surface)
{
    if (page < 1 || page > PageCount())
        return false;
    // firstEntry is an index into entries_ as the last Layout left it, so the list must not change
    // between that layout and this call.
    const TSeitenInfo& info = pages_[static_cast<size_t>(page - 1)];
    resumeEntry_ = info.firstEntry;
    currentPart_ = info.part;
    pageNumber_ = info.pageNumber;
    done_ = false;
    cancelled_ = false;
    DrawPage(surface);
    done_ = false;
    return true;
}

void TQarnexPrintOut::Line(PrintSurface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pen) const
{
    s.DrawLine(x1, y1, x2, y2, pen, static_cast<uint32_t>(setup_.LineColor));
}

void TQarnexPrintOut::DrawPage(PrintSurface& s)
{
    // Taken before DrawFooter raises pageNumber_, so that the number this page started with is
    // still known while the body is drawn.
    pageStartNumber_ = pageNumber_;
    if (setup_.PrintType != 4) {
        s.SetOrigin(left_, top_);
        DrawTitle(s, TitleText(1), setup_.Title1Font, setup_.Title1Align);
        if (setup_.SeparatorLine && title1Height_ > 0 && title2Height_ > 0) {
            s.SetOrigin(left_, top_ + title1TextHeight_ + static_cast<float>(cellPenY_));
            Line(s, 0, 0, bodyWidth_, 0, framePen_);
        }
        s.SetOrigin(left_, top_ + title1Height_);
        DrawTitle(s, TitleText(2), setup_.Title2Font, setup_.Title2Align);
        if (setup_.SeparatorLine && setup_.ShowPageNumber) {
            s.SetOrigin(left_, printableHeight_ - (bottom_ + footerHeight_ + static_cast<float>(cellPenY_)));
            Line(s, 0, 0, bodyWidth_, 0, framePen_);
        }
        s.SetOrigin(left_, printableHeight_ - (bottom_ + footerHeight_));
        DrawFooter(s);
    }
    s.SetOrigin(bodyX_, bodyY_);
    DrawTableBody(s);
}

void TQarnexPrintOut::DrawTitle(PrintSurface& s, const std::string& text, const TFontRecord& font, int16_t align)
{
    // The title is told by the address of its font, so callers must pass the member of setup_
    // itself; a copy of Title1Font would be treated as the second title.
    const bool first = &font == &setup_.Title1Font;
    if (!(first ? setup_.ShowTitle1 : setup_.ShowTitle2) || text.empty())
        return;
    s.SelectFont(MakeScaledFont(font));
    s.SetTextColor(font.Color);
    DrawAlignedText(s, text, align);
}

void TQarnexPrintOut::DrawAlignedText(PrintSurface& s, const std::string& text, int16_t align)
{
    const int32_t w = s.TextWidth(text);
    int32_t x;
    // 0 is left, 1 is right and any other value centres. In a body of 1000 a text of 170 starts at
    // 0, 830 or 415.
    if (align == 0)
        x = 0;
    else if (align == 1)
        x = bodyWidth_ - w;
    else
        x = RoundToInt(0.5 * bodyWidth_ - 0.5 * w);
    s.DrawText(x, 0, text, nullptr);
}

void TQarnexPrintOut::DrawFooter(PrintSurface& s)
{
    if (setup_.ShowPageNumber) {
        s.SelectFont(MakeScaledFont(setup_.PageInfoFont));
        s.SetTextColor(setup_.PageInfoFont.Color);
        // The part number appears only when there are several parts, so page 3 reads 3 or, in part
        // 2, 3.2.
        const std::string text = severalParts_ ? FormatString("Seite: %d.%d", pageNumber_, currentPart_)
                                               : FormatString("Seite: %d", pageNumber_);
        DrawAlignedText(s, text, setup_.PageNumberAlign);
        ++pageNumber_;
    }
    if (setup_.ShowDate) {
        s.SelectFont(MakeScaledFont(setup_.PageInfoFont));
        s.SetTextColor(setup_.PageInfoFont.Color);
        DrawAlignedText(s, FormatString("Datum: %02d.%02d.%0d", date.day, date.month, date.year), setup_.DateAlign);
    }
}

} // namespace korvax
