#pragma once
// A small table to print, and a print-out of it laid out on the fixed-advance
// measurer: 10-point text is 17 units a character (bold 18) and 42 high, a
// row 45 + 2 high; an A4 page without unprintable margins and the default
// margins of 10 mm leaves a body of 1900 x 2727 with the footer (43) alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../core/core_test_support.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/frame.h"
#include "korvax/print/layout/print_out.h"
#include "korvax/print/layout/print_surface.h"

namespace korvax::test {

constexpr int32_t kRowPitch = 47;         // line height 45 + 2 x cell pen
constexpr int32_t kFirstRowY = 46;        // heading row 44 + 2 x cell pen
constexpr int32_t kBodyHeight = 2727;     // 2970 - 200 margins - 43 footer
constexpr int32_t kBodyWidth = 1900;
constexpr int32_t kRowsPerPage = 57;

class PrintTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        name = addField("Name");
        amount = addField("Betrag", KORVAX_FIELD_NUMBER);
        paid = addField("Bezahlt", KORVAX_FIELD_YESNO);
        format = addField("Format");
        setup.Name = "Liste";
    }

    TDBManager& manager() { return *FindDatabase(db); }

    int32_t addRow(const std::string& n, const std::string& a = "", const std::string& p = "",
                   const std::string& f = "")
    {
        const int32_t id = addRecord();
        KORVAX_SetData(db, name, n.c_str(), id, 0, nullptr, nullptr);
        if (!a.empty()) KORVAX_SetData(db, amount, a.c_str(), id, 0, nullptr, nullptr);
        if (!p.empty()) KORVAX_SetData(db, paid, p.c_str(), id, 0, nullptr, nullptr);
        if (!f.empty()) KORVAX_SetData(db, format, f.c_str(), id, 0, nullptr, nullptr);
        return id;
    }
    std::vector<int32_t> addRows(int count)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(addRow("Zeile " + std::to_string(i + 1), std::to_string(i + 1)));
        return ids;
    }

    TPrintItem& column(const std::string& field, const std::string& title = {})
    {
        TPrintItem item;
        item.FieldName = field;
        item.ColumnTitle = title.empty() ? field : title;
        setup.Items.push_back(item);
        return setup.Items.back();
    }
    TPrintItem& fixedColumn(const std::string& field, double widthMm, const std::string& title = {})
    {
        TPrintItem& item = column(field, title);
        item.AutoWidth = 0;
        item.Width = widthMm;
        return item;
    }

    // Marks every record of the default view (as a print call without ids).
    std::unique_ptr<TQarnexPrintOut> printOut(const char* filter = nullptr, const std::vector<int32_t>* ids = nullptr,
                                              int32_t rowFormat = -1, int32_t flags = 0)
    {
        manager().PreparePrintData(filter);
        static const int32_t none = 0;   // an empty list is still a list
        auto out = std::make_unique<TQarnexPrintOut>(manager(), setup, ids ? int32_t(ids->size()) : 0,
                                                     ids ? (ids->empty() ? &none : ids->data()) : nullptr,
                                                     rowFormat, flags);
        out->date = {17, 12, 2026};
        out->cancelPoll = nullptr;
        return out;
    }
    void layout(TQarnexPrintOut& out, PageMetrics page = {})
    {
        RecordingSurface surface(measurer);
        out.Layout(surface, page);
    }
    // The texts of one page, in drawing order.
    std::vector<std::string> pageTexts(TQarnexPrintOut& out, int32_t page)
    {
        RecordingSurface surface(measurer);
        EXPECT_TRUE(out.PrintPage(page, surface));
        std::vector<std::string> texts;
        for (const auto& t : surface.texts) texts.push_back(t.text);
        return texts;
    }
    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    FixedAdvanceMeasurer measurer;
    TPrintData setup;
    int32_t name = -1, amount = -1, paid = -1, format = -1;
};

} // namespace korvax::test
