// Fuzzes the scanner, parser, filter expansion and evaluation. The first
// byte picks filter or script mode; the rest is the text. Every file a script
// names lands on one scratch file, loops are cancelled after a few rounds.
#include "korvax/query/query_cache.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "tests/korvax/query/memory_database.h"

#include <cstdint>
#include <string>

namespace {

using korvax::query::QX_QueryCache;
using korvax::query::testing::MemoryDatabase;

class BoundedUi : public zlv::HeadlessUiServices {
public:
    bool cancelRequested() override { return ++polls > 50; }
    int polls = 0;
};

class ScratchDatabase : public MemoryDatabase {
public:
    void mapPath(std::string& path) const override { path = scratch; }
    std::string scratch;
};

ScratchDatabase& database()
{
    static ScratchDatabase* db = [] {
        auto* d = new ScratchDatabase;
        d->scratch = zlv::makeTempFolder("zlv-query-fuzz-") + "scratch.txt";
        d->addField("NAME", korvax::query::kFieldText);
        d->addField("BETRAG", korvax::query::kFieldNumber);
        d->addField("DATUM", korvax::query::kFieldDate);
        d->addField("KONTO", korvax::query::kFieldLink);
        d->addField("IM_STAPEL", korvax::query::kFieldYesNo);
        d->addEntry("eins", {{0, "M\xFCller"}, {1, "12.50"}, {2, "24.12.2007.0.0.0.0"}, {3, "1"}, {4, "1"}});
        d->addEntry("zwei", {{0, "Meier"}, {1, "-3.00"}, {2, "1.1.2008.0.0.0.0"}, {3, "2"}, {4, "0"}});
        d->linked = {{1, "Kasse"}};
        d->filters["F"] = "\\eval{NAME|*=|\"e\"}";
        d->filters["Selbst"] = "DBInclude(\"Selbst\", 0) = \"1\"";
        d->scripts["S"] = "NAME;";
        return d;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static BoundedUi ui;
    ui.polls = 0;
    zlv::installUiServices(&ui);
    const bool scriptMode = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ScratchDatabase& db = database();
    const auto entries = db.entries; // scripts may write; start each input alike
    {
        QX_QueryCache runtime(db, text, scriptMode);
        if (scriptMode)
            runtime.Parse(text);
        runtime.EvaluateEntry(db.order.front());
        std::string result;
        runtime.EvaluateString(result);
        runtime.GetErrorPosition();
    }
    db.entries = entries;
    zlv::installUiServices(nullptr);
    return 0;
}
