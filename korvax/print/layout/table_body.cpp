// The table of a page: column widths and column parts, the heading row, the
// rows with wrapped cell texts, frames, rules and underlines, sum and
// subtotal rows, and the per-record row formats of the host.

#include <algorithm>
#include <string>
#include <vector>

#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/core/number_text.h"
#include "korvax/print/layout/print_out.h"

namespace korvax {

namespace {

// Cells of this content kind get no text here. Unless the item has AutoHeight, its Height sets the
// height of the row.
constexpr int32_t kContentPicture = 128;

std::string_view TrimSpaces(std::string_view text)
{
    // Only the blank character is trimmed, not tabs or line ends. The result is a view into the
    // caller's text and must not outlive it.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Pieces at the separator, each trimmed of blanks; an empty last piece is
// dropped.
std::vector<std::string_view> SplitTrimmed(std::string_view text, char separator)
{
    // For "4,1; 6,2;" split at the semicolon the pieces are "4,1" and "6,2". An empty piece in the
    // middle is kept, and an empty text gives no pieces.
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        pieces.push_back(TrimSpaces(text.substr(start, at == std::string_view::npos ? text.npos : at - start)));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

// The smallest count of leading characters wider than the limit (0 when the
// whole text fits).
size_t FirstTooWide(PrintSurface& s, std::string_view text, int32_t limit)
{
    if (s.TextWidth(text) <= limit)
        return 0;
    // Binary search that relies on the width growing with the number of characters; the first high
    // characters are known to be too wide throughout. With characters 10 wide and a limit of 25,
    // "abcd" goes from 1..4 to 3..4 to 3, since three characters measure 30.
    size_t low = 1, high = text.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (s.TextWidth(text.substr(0, mid)) > limit)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// Blanks at the end of a line would count in its width and shift right-aligned or centred text.
std::string WithoutTrailingSpaces(std::string_view text)
{
    const size_t last = text.find_last_not_of(' ');
    return std::string(last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1));
}

void WrapLine(PrintSurface& s, std::string_view text, int32_t limit, std::vector<std::string>& out)
{
    for (;;) {
        if (text.empty()) {
            out.emplace_back();
            return;
        }
        const size_t k = FirstTooWide(s, text, limit);
        if (k == 0) {
            out.push_back(WithoutTrailingSpaces(text));
            return;
        }
        // The line is broken at the last blank up to this index. With room for five equal
        // characters, "abc def" gives k = 6 and a blank at 3, so "abc" goes out and "def" is
        // wrapped next. Without a blank in that range the remaining text goes out as one line, and
        // the clip of the cell cuts it when it is drawn.
        const size_t searchEnd = std::min(k, text.size() - 1);
        size_t b = text.npos;
        for (size_t i = searchEnd + 1; i-- > 0;)
            if (text[i] == ' ') {
                b = i;
                break;
            }
        if (b == text.npos) {
            out.emplace_back(text);   // one word wider than the limit
            return;
        }
        if (b == k && b != 0)
            b = k - 1;
        out.push_back(WithoutTrailingSpaces(text.substr(0, b + 1)));
        // At least one character is taken in each round, so the loop ends. If the break used up
        // the text, as with a trailing blank that alone was too wide, no empty line is added after
        // it.
        text = text.substr(b + 1);
        if (text.empty())
            return;
    }
}

} // namespace

std::vector<std::string> WrapText(PrintSurface& s, const std::string& text, int32_t limit)
{
    // Line feeds in the text force a break, and each resulting line is then wrapped by width.
    // "a\n\nb" gives three lines with an empty one in the middle, while "a\n" gives one, because
    // an empty rest after the last line feed is dropped.
    std::vector<std::string> lines;
    if (text.empty())
        return lines;
    std::string line;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find('\n', start);
        line.assign(text, start, at == std::string::npos ? std::string::npos : at - start);
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (at == std::string::npos) {
            if (!line.empty())
                WrapLine(s, line, limit, lines);
            break;
        }
        WrapLine(s, line, limit, lines);
        start = at + 1;
    }
    return lines;
}

std::string TQarnexPrintOut::RowFormatValue(int32_t entry) const
{
    // Rows with a negative id, such as sums and subtotals, are no records and so have no format of
    // their own. An empty result stands for no format in both callers.
    if (!rowFormat_ || entry < 0 || entry >= static_cast<int32_t>(entries_.size()))
        return {};
    const int32_t id = entries_[static_cast<size_t>(entry)];
    if (id < 0)
        return {};
    const std::optional<std::string_view> value = db_.GetValue(id, *rowFormat_);
    return value ? std::string(*value) : std::string();
}

bool TQarnexPrintOut::GetRowText(int32_t entry, std::string& text) const
{
    const std::string value = RowFormatValue(entry);
    if (value.empty())
        return false;
    // The value must be exactly two pieces: the page-end code, a comma and the text. A text that
    // itself holds a comma makes three pieces and is not taken as row text. The output string is
    // left alone when the result is false.
    const std::vector<std::string_view> pieces = SplitTrimmed(value, ',');
    if (pieces.size() != 2 || ReadInteger(pieces[0]) != kCellPageEnd)
        return false;
    text.assign(pieces[1]);
    return true;
}

int32_t TQarnexPrintOut::GetCellFormat(int32_t entry, int32_t column) const
{
    if (column < 0 || column >= static_cast<int32_t>(columnFieldIndex_.size()))
        return 0;
    const int32_t fieldIndex = columnFieldIndex_[static_cast<size_t>(column)];
    if (fieldIndex < 0)
        return 0;
    const std::string value = RowFormatValue(entry);
    if (value.empty())
        return 0;
    // The value is a list of pairs, the number of a field and its format, such as "4,1;6,2": a
    // column with field index 6 gets 2. The first matching pair wins, pieces with fewer than two
    // values are skipped, and 0 means no special format.
    for (const std::string_view piece : SplitTrimmed(value, ';')) {
        const std::vector<std::string_view> pair = SplitTrimmed(piece, ',');
        if (pair.size() >= 2 && ReadInteger(pair[0]) == fieldIndex)
            return static_cast<int32_t>(ReadInteger(pair[1]));
    }
    return 0;
}

void TQarnexPrintOut::InsertEntry(int32_t at, int32_t id)
{
    entries_.insert(entries_.begin() + at, id);
    // A running total that already covers the insert position must cover one index more to stand
    // for the same records: with last = 7, an insert at 5 makes it 8. The sum stays right only
    // because the inserted id is negative and counts for nothing; a real record put in here would
    // be missing from it.
    for (TotalCursor& t : totals_)
        if (at <= t.last)
            ++t.last;
}

long double TQarnexPrintOut::TotalUpTo(int32_t column, int32_t last)
{
    // Totals are carried on from call to call, so a list with many subtotals is summed once rather
    // than from the start each time. After a call for entry 40, a call for 80 adds only 41 to 80.
    // A call for an earlier entry throws the cursor away and sums again.
    TotalCursor& t = totals_[static_cast<size_t>(column)];
    if (t.last > last)
        t = {};
    const TDBFieldInfo* field = columnFields_[static_cast<size_t>(column)];
    std::string in, stored;
    for (int32_t e = t.last + 1; e <= last; ++e) {
        const int32_t id = entries_[static_cast<size_t>(e)];
        // Subtotal rows stand in the same list and are skipped, so their amounts are not added a
        // second time.
        if (id < 0)
            continue;
        const std::optional<std::string_view> value = db_.GetValue(id, *field);
        if (!value)
            continue;
        in.assign(*value);
        field->typeInfo.Normalize(in, stored, false, nullptr);
        t.sum += ReadDecimal(stored);
    }
    t.last = last;
    return t.sum;
}

std::string TQarnexPrintOut::GetCellText(int32_t entry, int32_t column)
{
    if (entry < 0 || entry >= static_cast<int32_t>(entries_.size()) || column < 0 ||
        column >= static_cast<int32_t>(setup_.Items.size()))
        return {};
    const int32_t id = entries_[static_cast<size_t>(entry)];
    const TPrintItem& item = setup_.Items[static_cast<size_t>(column)];
    const TDBFieldInfo* field = columnFields_[static_cast<size_t>(column)];
    const ProcessSettings& settings = Settings();
    // Reads field without a check, so it may be called only where the column has a field.
    const auto withThousands = [&](std::string& text) {
        if (field->Type() == kTypeNumber && !text.empty() && settings.thousandsSeparators &&
            (!settings.thousandsOnlyWithDecimals || field->typeInfo.decimals > 0))
            GroupThousands(text);
    };

    if (id == kSumRowId || id == kSubtotalRowId) {
        if (item.Sum && field) {
            // Both kinds of total start at the first entry. A subtotal ends at its own row and so
            // includes the pages before it, while the sum row covers the whole list.
            const int32_t last = id == kSumRowId ? static_cast<int32_t>(entries_.size()) - 1 : entry;
            const long double total = TotalUpTo(column, last);
            std::string text;
            if (field->Type() == kTypeNumber) {
                TDataTypeInfo::CreateDisplayString(field, FormatFixed(total, field->typeInfo.decimals), text,
                                                   true, false, &db_);
                withThousands(text);
            } else if (field->Type() == kTypeYesNo) {
                text = FormatFixed(total, 0);
            }
            return text;
        }
        // The label goes into the first column, unless that column is itself summed and shows its
        // total instead.
        if (column == 0)
            return id == kSumRowId ? "Summe" : "Zwischensumme";
        return {};
    }

    std::string text;
    if (field) {
        if (const std::optional<std::string_view> value = db_.GetValue(id, *field)) {
            TDataTypeInfo::CreateDisplayString(field, std::string(*value), text, true, false, &db_);
            withThousands(text);
        }
    }
    // The comparison uses the display text with its thousands separators, before leading blanks
    // are removed and tabs replaced. The ignored text has to match that form exactly.
    if ((setup_.Options & TPrintData::OptionIgnoreText) && text == setup_.IgnoreText)
        text.clear();
    // A text of blanks alone gives npos, which the minimum turns into the full length, so
    // everything is erased. Tabs are replaced after this step, so a leading tab still indents by
    // three blanks.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    if (text.find('\t') != std::string::npos) {
        std::string expanded;
        for (const char c : text) {
            if (c == '\t')
                expanded += "   ";
            else
                expanded += c;
        }
        text = std::move(expanded);
    }
    return text;
}

int32_t TQarnexPrintOut::CountAutoColumns(int32_t first, int32_t end) const
{
    int32_t n = 0;
    for (int32_t i = first; i < end; ++i)
        if (setup_.Items[static_cast<size_t>(i)].AutoWidth)
            ++n;
    return n;
}

// Fixes the widths in 0.1 mm from titles, headings and the texts of all entries, then divides the
// columns into parts that fit the body width. It must run before the first page is drawn, because
// rows are wrapped to these widths. The result is false only on cancelling; the computed flag is
// set at the start, so a cancelled run does not measure again.
bool TQarnexPrintOut::ComputeColumns(PrintSurface& s)
{
    columnsComputed_ = true;
    columnWidths_.clear();
    const auto& items = setup_.Items;
    const int32_t n = static_cast<int32_t>(items.size());
    hasHeadings_ = std::any_of(items.begin(), items.end(), [](const TPrintItem& i) { return !i.Heading.empty(); });

    // Room for the pen and the spacing on both sides. DrawTableBody takes the same amount off
    // again for its wrap limit; if the two differed, a text that set the column's width could wrap
    // in it.
    const int32_t padX = 2 * cellPenX_ + 2 * cellSpacing_;
    const auto capped = [](const TPrintItem& item, int32_t w) {
        return item.WidthIsMaximum ? std::min(w, static_cast<int32_t>(10 * item.Width)) : w;
    };

    s.SelectFont(columnTitleFont_);
    int32_t rowHeight = 0;
    for (const TPrintItem& item : items) {
        int32_t h = s.TextHeight(item.ColumnTitle) + 2 * cellPenY_;
        if (item.HeightIsMaximum)
            h = std::min(h, static_cast<int32_t>(10 * item.Height));
        rowHeight = std::max(rowHeight, h);
    }
    titleLineHeight_ = rowHeight;
    // With headings the row holds the heading above the title and some space between them: a title
    // height of 40 gives 100.
    headingRowHeight_ = hasHeadings_ ? static_cast<int32_t>(2.5 * rowHeight) : rowHeight;

    bool anyAuto = false;
    for (const TPrintItem& item : items) {
        int32_t w;
        if (!item.AutoWidth) {
            w = static_cast<int32_t>(10 * item.Width);
        } else {
            anyAuto = true;
            w = capped(item, s.TextWidth(item.ColumnTitle) + padX);
            // A heading stretches over its own column and the next, so one column has to provide
            // only half its width.
            if (hasHeadings_)
                w = std::max(w, capped(item, s.TextWidth(item.Heading) + padX) / 2);
        }
        columnWidths_.push_back(w);
    }

    if (anyAuto) {
        s.SelectFont(boldFieldFont_);
        // Subtotal rows are inserted later, while pages are laid out, so the loop over the entries
        // does not meet them. Their label is measured here, in the bold font they print in.
        if (pageSubtotals_ && n > 0)
            columnWidths_[0] = std::max(columnWidths_[0], capped(items[0], s.TextWidth("Zwischensumme") + padX));
        const bool singleLine = setup_.Options & TPrintData::OptionSingleLine;
        for (int32_t e = 0; e < static_cast<int32_t>(entries_.size()); ++e) {
            if (PollCancel()) {
                done_ = true;
                cancelled_ = true;
                return false;
            }
            const bool sumLike = entries_[static_cast<size_t>(e)] < 0;
            for (int32_t c = 0; c < n; ++c) {
                const TPrintItem& item = items[static_cast<size_t>(c)];
                if (!item.AutoWidth)
                    continue;
                // Sum rows print bold, so they are measured bold.
                s.SelectFont(sumLike || (GetCellFormat(e, c) & kCellBold) ? boldFieldFont_ : fieldFont_);
                // A column with a maximum width wraps inside it: 40 mm give 400 less the padding.
                // Other automatic columns wrap at the body width, so a long text does not ask for
                // more than a page.
                const int32_t limit = item.WidthIsMaximum ? static_cast<int32_t>(10 * item.Width) - padX : bodyWidth_;
                const std::vector<std::string> lines = WrapText(s, GetCellText(e, c), limit);
                for (const std::string& line : lines) {
                    columnWidths_[static_cast<size_t>(c)] =
                        std::max(columnWidths_[static_cast<size_t>(c)], capped(item, s.TextWidth(line) + padX));
                    // Only the first line will be printed, so later lines must not widen the
                    // column.
                    if (singleLine)
                        break;
                }
            }
        }
    }

    // The two columns under a heading get the width of the wider one: 300 and 500 become 500 and
    // 500. The last column has no neighbour to match.
    for (int32_t i = 0; i + 1 < n; ++i)
        if (!items[static_cast<size_t>(i)].Heading.empty()) {
            const int32_t w = std::max(columnWidths_[static_cast<size_t>(i)], columnWidths_[static_cast<size_t>(i) + 1]);
            columnWidths_[static_cast<size_t>(i)] = columnWidths_[static_cast<size_t>(i) + 1] = w;
        }

    partCount_ = 1;
    severalParts_ = false;
    partStarts_.assign(1, 0);
    // r is the width including the current column, p that of the columns accepted so far. With a
    // body of 1000 and widths 400, 500, 300 and 200, the third column brings r to 1200, so the
    // first part is closed with p = 900 and a new one starts at index 2. Its two columns add up to
    // 500, and partStarts_ ends as 0 and 2.
    int32_t r = 0, p = 0;
    const bool fit = setup_.Options & TPrintData::OptionFitToPageWidth;
    const auto fitPart = [&](int32_t first, int32_t end) {
        const int32_t autoColumns = CountAutoColumns(first, end);
        if (!fit || autoColumns == 0)
            return;
        // The free space is shared equally among the automatic columns: 100 left for two of them
        // adds 50 to each, and a remainder of the division stays unused. For a single automatic
        // column wider than the body the value is negative and shrinks it to the body width. Only
        // columns already passed by the loop below are changed, so its sums stay valid.
        const int32_t extra = (bodyWidth_ - p) / autoColumns;
        for (int32_t i = first; i < end; ++i)
            if (items[static_cast<size_t>(i)].AutoWidth)
                columnWidths_[static_cast<size_t>(i)] += extra;
    };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t w = columnWidths_[static_cast<size_t>(i)];
        r += w;
        const bool last = i == n - 1;
        if (r <= bodyWidth_ && !last) {
            p += w;
            continue;
        }
        if (r > bodyWidth_) {
            // A column wider than the page on its own stays in its part and
            // is clipped there, so that no part is left without columns.
            if (i == partStarts_.back()) {
                p += w;
                continue;
            }
            fitPart(partStarts_.back(), i);
            ++partCount_;
            severalParts_ = true;
            partStarts_.push_back(i);
            r = w;
        } else {
            p += w;
            fitPart(partStarts_.back(), i + 1);
        }
        p = w;
    }
    return true;
}

int32_t TQarnexPrintOut::ColumnAlignment(int32_t column) const
{
    // The result is 0 for left, 1 for right and 2 for centred, as TextX reads it. A stored 255
    // leaves the choice to the class of the field's values. A column without a field is
    // left-aligned whatever its item says.
    const TDBFieldInfo* field = columnFields_[static_cast<size_t>(column)];
    if (!field)
        return 0;
    const int16_t alignment = setup_.Items[static_cast<size_t>(column)].Alignment;
    if (alignment != 255)
        return alignment;
    switch (TDataTypeInfo::ValueClass(field, &db_)) {
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}

int32_t TQarnexPrintOut::TextX(int32_t column, int32_t a, int32_t w, bool withCentered) const
{
    // Gives the offset of a text of width w inside an area of width a. With a = 300, w = 100 and
    // an inset of 10, left gives 10, centred 100 and right 190. The Centered option applies to
    // titles and headings, while body cells pass false. A text wider than its area can get a
    // negative offset and is then clipped to the cell.
    const TPrintItem& item = setup_.Items[static_cast<size_t>(column)];
    const int32_t alignment = withCentered && item.Centered ? 2 : ColumnAlignment(column);
    const int32_t inset = item.AutoWidth ? cellSpacing_ : 0;
    if (alignment == 0)
        return inset;
    if (alignment == 2)
        return (a - w) / 2;
    if (alignment == 1)
        return a - w - inset;
    return inset;
}

void TQarnexPrintOut::DrawCellFrame(PrintSurface& s, const PrintRect& r, double part, int leftMode, int rightMode,
                                    int32_t pen)
{
    // A part of 1.0 draws the full frame and ignores both modes. Otherwise mode 1 draws a side at
    // full height, mode 2 draws just its lower piece, and another value leaves it out.
    if (part == 1.0) {
        Line(s, r.left, r.top, r.right, r.top, pen);
        Line(s, r.right, r.top, r.right, r.bottom, pen);
        Line(s, r.right, r.bottom, r.left, r.bottom, pen);
        Line(s, r.left, r.bottom, r.left, r.top, pen);
        return;
    }
    const int32_t h = r.Height();
    // The length of the lower piece, measured from the bottom: a height of 200 with a part of 0.5
    // gives 100.
    const int32_t b = static_cast<int32_t>(h - part * h);
    const auto edge = [&](int mode, int32_t x) {
        if (mode == 1)
            Line(s, x, r.top, x, r.bottom, pen);
        else if (mode == 2)
            Line(s, x, r.bottom - b, x, r.bottom, pen);
    };
    Line(s, r.left, r.top, r.right, r.top, pen);
    edge(rightMode, r.right);
    Line(s, r.right, r.bottom, r.left, r.bottom, pen);
    edge(leftMode, r.left);
}

void TQarnexPrintOut::DrawHeadings(PrintSurface& s, int32_t first, int32_t x0, int32_t y0)
{
    const auto& items = setup_.Items;
    const int32_t n = static_cast<int32_t>(items.size());
    int32_t x = x0;
    for (int32_t i = first; i < n; ++i) {
        const TPrintItem& item = items[static_cast<size_t>(i)];
        const int32_t w = columnWidths_[static_cast<size_t>(i)];
        PrintRect cell{x, y0, x + w, y0 + headingRowHeight_ + 2 * cellPenY_};
        x += w;
        // A column as wide as the body is cut to it; a narrower one that would pass the right edge
        // ends the row. DrawTableBody places its cells by the same rule, and the two must stay
        // alike for titles to stand above their columns.
        if (w >= bodyWidth_)
            cell.right = cell.left + bodyWidth_;
        else if (cell.right > bodyWidth_)
            break;
        const PrintRect area{cell.left + cellPenX_, cell.top + cellPenY_, cell.right - cellPenX_,
                             cell.bottom - cellPenY_};
        s.SelectFont(columnTitleFont_);
        s.SetTextColor(setup_.ColumnTitleFont.Color);
        const int32_t tw = s.TextWidth(item.ColumnTitle);
        // With headings the title moves to the bottom line of the row and leaves the top to the
        // heading.
        const int32_t ty = hasHeadings_ ? area.bottom - titleLineHeight_ : area.top;
        s.DrawText(area.left + TextX(i, area.Width(), tw, true), ty, item.ColumnTitle, &cell);
        if (framePen_ > 0) {
            // The edge between the two columns under a heading is drawn only in its lower half, as
            // the heading runs across the upper one. The left column shortens its right edge and
            // the right column its left edge, so both draw the same line.
            const bool previousHeaded = i > 0 && !items[static_cast<size_t>(i) - 1].Heading.empty();
            const bool headed = !item.Heading.empty() && i < n - 1;
            DrawCellFrame(s, cell, hasHeadings_ ? 0.5 : 1.0, previousHeaded ? 2 : 1, headed ? 2 : 1, framePen_);
        }
        if (hasHeadings_ && !item.Heading.empty()) {
            PrintRect wide = cell;
            PrintRect wideArea = area;
            // The heading is aligned and clipped over both columns together; in the last column it
            // has only its own cell.
            if (i + 1 < n) {
                wide.right += columnWidths_[static_cast<size_t>(i) + 1];
                wideArea.right += columnWidths_[static_cast<size_t>(i) + 1];
            }
            const int32_t hw = s.TextWidth(item.Heading);
            s.DrawText(wideArea.left + TextX(i, wideArea.Width(), hw, true), wideArea.top, item.Heading, &wide);
        }
    }
}

void TQarnexPrintOut::DrawTableBody(PrintSurface& s)
{
    // Draws one page of rows, from resumeEntry_ on and for the current part. An early return means
    // the page is full, and the next call goes on at resumeEntry_. done_ is set when the last part
    // has run out of entries or the run was cancelled.
    if (!columnsComputed_ && !ComputeColumns(s)) {
        done_ = true;
        return;
    }
    if (cancelled_) {
        done_ = true;
        return;
    }
    // Taken before anything is drawn, since the rows below move resumeEntry_ and the end of a part
    // changes currentPart_.
    if (!laidOut_)
        pages_.push_back({pageStartNumber_, resumeEntry_, currentPart_});

    const auto& items = setup_.Items;
    const int32_t n = static_cast<int32_t>(items.size());
    int32_t count = static_cast<int32_t>(entries_.size());
    // Parts are counted from 1, their start columns from 0.
    const int32_t first = partStarts_[static_cast<size_t>(currentPart_ - 1)];
    const bool singleLine = setup_.Options & TPrintData::OptionSingleLine;
    std::string rowText;
    // Each cell of a row is wrapped once, for the row's height, and drawn
    // from those lines (limit: the width they were wrapped to).
    struct CellLines {
        bool wrapped = false;
        bool hasText = false;
        int32_t limit = 0;
        std::vector<std::string> lines;
    };
    std::vector<CellLines> cells(static_cast<size_t>(n));

    // A page that opens with a row text gets no headings here, because that branch draws them
    // below its text.
    if (resumeEntry_ < count && !GetRowText(resumeEntry_, rowText))
        DrawHeadings(s, first, 0, 0);
    int32_t y = headingRowHeight_ + 2 * cellPenY_;

    // Each page takes at least one entry, whatever its size.
    bool anythingOnPage = false;
    // Set once a record or sum row has been drawn, whereas anythingOnPage also counts row texts.
    // The difference matters because a row text does not move resumeEntry_.
    bool movedOnPage = false;

    for (int32_t e = resumeEntry_; e < count; ++e) {
        // Cancelling is polled during layout only. The row at hand is still finished, and the loop
        // ends after it.
        if (!laidOut_ && PollCancel())
            cancelled_ = true;

        if (GetRowText(e, rowText)) {
            s.SelectFont(boldFieldFont_);
            const int32_t lh = s.LineHeight(true);
            y += 2 * cellPenY_ + lh;
            // Text and headings are moved to the next page unless three more lines fit below y, so
            // that they do not end a page without rows. With a line of 40 and a pen of 2 that
            // takes 132. On an empty page they are drawn in any case.
            if (bodyHeight_ < 3 * (2 * cellPenY_ + lh) + y && anythingOnPage)
                return;
            if (!rowText.empty()) {
                s.SetTextColor(setup_.FieldFont.Color);
                s.DrawText(0, y, rowText, nullptr);
                y += 2 * cellPenY_ + lh;
            }
            DrawHeadings(s, first, 0, y - cellPenY_);
            y += 2 * cellPenY_ + lh;
            anythingOnPage = true;
            if (cancelled_)
                break;
            // The entry is used up by its text and the headings; its own cells are not printed.
            continue;
        }

        bool sumLike = entries_[static_cast<size_t>(e)] < 0;
        s.SelectFont(sumLike ? boldFieldFont_ : fieldFont_);
        const int32_t lh = s.LineHeight(true);
        int32_t rowHeight = lh;
        // All columns are measured, not just those of the current part. A record therefore has the
        // same height in each part, and its rows line up when the pages are laid side by side.
        for (int32_t c = 0; c < n; ++c) {
            const TDBFieldInfo* field = columnFields_[static_cast<size_t>(c)];
            const TPrintItem& item = items[static_cast<size_t>(c)];
            CellLines& cell = cells[static_cast<size_t>(c)];
            cell.wrapped = false;
            if (!field || field->typeInfo.contentKind != kContentPicture) {
                s.SelectFont(sumLike || (GetCellFormat(e, c) & kCellBold) ? boldFieldFont_ : fieldFont_);
                const std::string text = GetCellText(e, c);
                cell.wrapped = true;
                cell.hasText = !text.empty();
                cell.limit = columnWidths_[static_cast<size_t>(c)] - 2 * cellPenX_ - 2 * cellSpacing_;
                cell.lines = WrapText(s, text, cell.limit);
                const std::vector<std::string>& lines = cell.lines;
                int32_t h = 0;
                for (const std::string& line : lines) {
                    h += s.TextHeight(line);
                    if (singleLine)
                        break;
                }
                rowHeight = std::max(rowHeight, h);
            } else if (!item.AutoHeight) {
                rowHeight = RoundToInt(10 * item.Height);
            }
        }
        // Limits a row to what an empty page can take below the headings; the rest of its text is
        // clipped. With a body of 2500, headings of 100 and a pen of 2 the limit is 2391: starting
        // at 104 and adding 4 for the pens, the row ends at 2499.
        rowHeight = std::max(1, std::min(rowHeight, static_cast<int32_t>(bodyHeight_ - (headingRowHeight_ + 4 * cellPenY_) - 1)));

        // True when this row still fits but not one more line after it. The subtotal then takes
        // the row's place and height, and the record moves to the next index and page. With a body
        // of 1000, y = 930, a row of 40, a pen of 2 and a line of 40, the row ends at 974 and
        // another line would reach 1014. The id check stops a second subtotal where a later part
        // meets the one already inserted.
        if (!laidOut_ && pageSubtotals_ && y + rowHeight + 2 * cellPenY_ <= bodyHeight_ &&
            bodyHeight_ < y + rowHeight + 2 * cellPenY_ + lh && entries_[static_cast<size_t>(e)] != kSubtotalRowId) {
            InsertEntry(e, kSubtotalRowId);
            ++count;
            sumLike = true;
            // The row is now the subtotal: its cells are made anew.
            for (CellLines& cell : cells)
                cell.wrapped = false;
        }
        // The row goes to the next page only if a row was drawn on this one. After nothing but row
        // texts resumeEntry_ has not moved, so the next page would start at the same place and
        // come to the same point again; the row is drawn here instead.
        if (bodyHeight_ < y + rowHeight + 2 * cellPenY_ && movedOnPage)
            return;
        // The page end is read from the format of the part's first column. The entry that carries
        // it is skipped and not printed, hence the resume position behind it.
        if (GetCellFormat(e, first) & kCellPageEnd) {
            resumeEntry_ = e + 1;
            // A page end at the top of a page would only leave it empty.
            if (movedOnPage || anythingOnPage)
                return;
            continue;
        }

        int32_t x = 0;
        for (int32_t c = first; c < n; ++c) {
            const TDBFieldInfo* field = columnFields_[static_cast<size_t>(c)];
            const int32_t w = columnWidths_[static_cast<size_t>(c)];
            PrintRect cell{x, y, x + w, y + rowHeight + 2 * cellPenY_};
            x += w;
            if (w >= bodyWidth_)
                cell.right = cell.left + bodyWidth_;
            else if (cell.right > bodyWidth_)
                break;
            const int32_t format = sumLike ? 0 : GetCellFormat(e, c);
            int32_t widest = 0;
            // Kept for the rules drawn after the text: they start at the left of the last line
            // drawn and are as long as the widest one.
            int32_t lastX = cell.left + cellPenX_;
            int32_t lastBottom = cell.top + cellPenY_;
            bool hasText = false;
            if (!field || field->typeInfo.contentKind != kContentPicture) {
                const PrintRect area{cell.left + cellPenX_, cell.top + cellPenY_, cell.right - cellPenX_,
                                     cell.bottom - cellPenY_};
                s.SelectFont(sumLike || (format & kCellBold) ? boldFieldFont_ : fieldFont_);
                s.SetTextColor(setup_.FieldFont.Color);
                CellLines& made = cells[static_cast<size_t>(c)];
                // For an unclipped column this width equals the limit used for the row height, so
                // the lines made there are used again. Subtotal cells come through here as well,
                // since their lines were marked as not wrapped.
                if (!made.wrapped || made.limit != area.Width() - 2 * cellSpacing_) {
                    // Not wrapped for this width (a column clipped to the body).
                    const std::string text = GetCellText(e, c);
                    made.hasText = !text.empty();
                    made.limit = area.Width() - 2 * cellSpacing_;
                    made.lines = WrapText(s, text, made.limit);
                    made.wrapped = true;
                }
                hasText = made.hasText;
                const std::vector<std::string>& lines = made.lines;
                int32_t linePos = area.top;
                for (const std::string& line : lines) {
                    const int32_t lw = s.TextWidth(line);
                    const int32_t tx = area.left + TextX(c, area.Width(), lw, false);
                    s.DrawText(tx, linePos, line, &cell);
                    widest = std::max(widest, lw);
                    lastX = tx;
                    linePos += s.TextHeight(line);
                    lastBottom = linePos;
                    if (singleLine)
                        break;
                }
            }
            // The rule above a cell belongs to tables without frames. Sum and subtotal rows are
            // framed even there, with the thick pen, which bold cells of a framed table also get.
            if (framePen_ < 1 && !sumLike) {
                if (format & kCellRuleAbove)
                    Line(s, lastX, cell.top, lastX + widest, cell.top, thinPen_);
            } else {
                DrawCellFrame(s, cell, 1.0, 1, 1, sumLike || (format & kCellBold) ? thickPen_ : framePen_);
            }
            if ((format & kCellUnderline) && hasText)
                Line(s, lastX, lastBottom, lastX + widest, lastBottom, thinPen_);
            if ((format & kCellDoubleUnderline) && hasText) {
                Line(s, lastX, lastBottom, lastX + widest, lastBottom, thinPen_);
                // The second line lies one and a half pen widths lower: a pen of 2 gives 3, a pen
                // of 3 gives 5 after rounding.
                const int32_t second = lastBottom + RoundToInt(1.5 * thinPen_);
                Line(s, lastX, second, lastX + widest, second, thinPen_);
            }
        }
        y += 2 * cellPenY_ + rowHeight;
        // Moved on only after the row is drawn, so a page that ends before a row begins the next
        // one with it.
        resumeEntry_ = e + 1;
        movedOnPage = anythingOnPage = true;
        if (cancelled_)
            break;
    }

    // Reached when the entries are used up or the run was cancelled. The next part goes through
    // all entries again from the first, on a new page with the numbering back at 1; cancelling
    // drops the parts still to come.
    if (currentPart_ < partCount_ && !cancelled_) {
        resumeEntry_ = 0;
        ++currentPart_;
        pageNumber_ = 1;
    } else {
        done_ = true;
    }
}

} // namespace korvax
