#pragma once
// TQarnexPrintOut: the table print-out. It turns the marked records of one
// database into pages as a print set-up describes them: up to two page
// titles, a footer with page number and date, and between them the table of
// the set-up's output columns (table_body.cpp), in logical units of 0.1 mm.
//
// One object serves the preview and the printer: Layout runs the page loop
// once on a surface (whose measurer decides every break) and keeps one page
// description per page; PrintPage draws any page again from its description
// on any surface with the same measurer, exactly as the layout drew it.
//
// The page loop always makes progress: every page takes at least one entry
// (a row taller than the page is cut, a column wider than the page is
// clipped), so no layout runs forever and no page is empty.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "korvax/korvax.h"
#include "korvax/print/layout/print_surface.h"
#include "korvax/print/layout/print_units.h"
#include "korvax/print/print_data.h"

namespace korvax {

class TDBManager;
class TDBFieldInfo;

// Pseudo entries of the print-out's entry list.
constexpr int32_t kSumRowId = -10;
constexpr int32_t kSubtotalRowId = -11;

// Print flags of the print call.
constexpr int32_t kPrintFlagNoSums = KORVAX_PRINT_NO_SUMS;

// Cell format bits of the row-format value.
constexpr int32_t kCellBold = 1;
constexpr int32_t kCellUnderline = 2;
constexpr int32_t kCellRuleAbove = 4;
constexpr int32_t kCellDoubleUnderline = 8;
constexpr int32_t kCellSubtotalBefore = 16;
constexpr int32_t kCellPageEnd = 32;

// One laid-out page: the number shown on it, the first entry it prints and
// its column part.
struct TSeitenInfo {
    int32_t pageNumber;
    int32_t firstEntry;
    int32_t part;
};

struct PrintDate {
    int day = 1;
    int month = 1;
    int year = 2000;
    static PrintDate Today();
};

class TQarnexPrintOut {
public:
    // Collects the entries: the ids (sorted by the set-up's sort setting
    // when it names one) that carry the print mark, or without ids the
    // marked records of the default view (sorted the same way); then the
    // pseudo entries for subtotals and the sum row.
    TQarnexPrintOut(TDBManager& db, const TPrintData& setup, int32_t idCount, const int32_t* ids,
                    int32_t rowFormatField, int32_t printFlags);

    // Lays out every page for the page metrics, from scratch (nothing of an
    // earlier layout stays); the surface measures and is drawn on. A set-up
    // without columns, nothing to print, or a print type other than the
    // table gives no pages.
    void Layout(PrintSurface& surface, const PageMetrics& page);
    int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
    // Draws a laid-out page (from 1) with the origin at the top-left corner
    // of the printable area; false (nothing drawn) outside the pages.
    bool PrintPage(int32_t page, PrintSurface& surface);

    // Margins of the set-up less the printer's, never negative (0.1 mm).
    float LeftMargin() const { return left_; }
    float TopMargin() const { return top_; }
    float PageWidth() const { return pageWidth_; }
    float PageHeight() const { return pageHeight_; }
    const PageMetrics& Metrics() const { return metrics_; }
    bool UnknownPrintType() const { return setup_.PrintType != TPrintData::PrintTypeTable; }

    // What the layout worked out, for those who check it.
    const std::vector<int32_t>& Entries() const { return entries_; }
    const std::vector<int32_t>& ColumnWidths() const { return columnWidths_; }
    const std::vector<int32_t>& PartStarts() const { return partStarts_; }
    const std::vector<TSeitenInfo>& Pages() const { return pages_; }
    int32_t BodyWidth() const { return bodyWidth_; }
    int32_t BodyHeight() const { return bodyHeight_; }
    FloatPoint BodyOrigin() const { return {bodyX_, bodyY_}; }
    float FooterHeight() const { return footerHeight_; }
    float Title1Height() const { return title1Height_; }
    float Title2Height() const { return title2Height_; }
    bool PageSubtotals() const { return pageSubtotals_; }
    const TPrintData& Setup() const { return setup_; }

    // The cell's text, format bits and row text (table_body.cpp).
    std::string GetCellText(int32_t entry, int32_t column);
    int32_t GetCellFormat(int32_t entry, int32_t column) const;
    bool GetRowText(int32_t entry, std::string& text) const;

    // The date of the footer (today unless set).
    PrintDate date = PrintDate::Today();
    // Asked between entries; true ends the layout after the current row.
    std::function<bool()> cancelPoll;

private:
    void DrawPage(PrintSurface& s);
    void MeasureTitles(PrintSurface& s);
    void DrawTitle(PrintSurface& s, const std::string& text, const TFontRecord& font, int16_t align);
    void DrawAlignedText(PrintSurface& s, const std::string& text, int16_t align);
    void DrawFooter(PrintSurface& s);
    std::string TitleText(int which) const;
    bool PollCancel();

    // table_body.cpp
    bool ComputeColumns(PrintSurface& s);
    void DrawHeadings(PrintSurface& s, int32_t first, int32_t x, int32_t y);
    void DrawTableBody(PrintSurface& s);
    int32_t CountAutoColumns(int32_t first, int32_t end) const;
    void DrawCellFrame(PrintSurface& s, const PrintRect& r, double part, int leftMode, int rightMode, int32_t pen);
    int32_t ColumnAlignment(int32_t column) const;
    int32_t TextX(int32_t column, int32_t areaWidth, int32_t textWidth, bool withCentered) const;
    std::string RowFormatValue(int32_t entry) const;
    long double TotalUpTo(int32_t column, int32_t last);
    void InsertEntry(int32_t at, int32_t id);
    void Line(PrintSurface& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t pen) const;

    TDBManager& db_;
    TPrintData setup_;
    std::vector<int32_t> entries_;
    // The entries before any layout: a layout inserts the subtotals of its
    // page ends, and the next one starts again from these.
    std::vector<int32_t> collectedEntries_;
    std::vector<TDBFieldInfo*> columnFields_;   // per output column, null when missing
    std::vector<int32_t> columnFieldIndex_;     // per output column, -1 when missing
    int32_t rowFormatField_;
    const TDBFieldInfo* rowFormat_ = nullptr;
    int32_t printFlags_;

    std::vector<TSeitenInfo> pages_;
    std::vector<int32_t> columnWidths_;
    std::vector<int32_t> partStarts_;
    int32_t resumeEntry_ = 0;
    bool columnsComputed_ = false;
    int32_t pageNumber_ = 1;
    int32_t pageStartNumber_ = 1;
    bool done_ = false;
    bool laidOut_ = false;
    bool cancelled_ = false;
    bool pageSubtotals_ = false;
    bool severalParts_ = false;
    int32_t currentPart_ = 1;
    int32_t partCount_ = 1;
    bool hasHeadings_ = false;

    PrintFont columnTitleFont_;
    PrintFont fieldFont_;
    PrintFont boldFieldFont_;

    PageMetrics metrics_;
    float pageWidth_ = 0, pageHeight_ = 0;
    float printableWidth_ = 0, printableHeight_ = 0;
    float bodyX_ = 0, bodyY_ = 0;
    float footerHeight_ = 0, title1Height_ = 0, title2Height_ = 0, title1TextHeight_ = 0;
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    int32_t bodyHeight_ = 1, bodyWidth_ = 1;
    int32_t headingRowHeight_ = 0, titleLineHeight_ = 0;
    int32_t cellPenX_ = 1, cellPenY_ = 1, framePen_ = 1, thickPen_ = 4, thinPen_ = 1, cellSpacing_ = 1;

    // Running totals of the sum columns: the sum over the entries up to
    // an index, continued from the last one asked for.
    struct TotalCursor {
        int32_t last = -1;
        long double sum = 0;
    };
    std::vector<TotalCursor> totals_;
    std::chrono::steady_clock::time_point lastPoll_{};
};

// Splits a text into lines no wider than the limit where a blank allows
// (line feeds end lines, carriage returns are dropped).
std::vector<std::string> WrapText(PrintSurface& s, const std::string& text, int32_t limit);

} // namespace korvax
