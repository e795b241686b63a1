/*
 * Gives the widget tests a Qt application, a bound engine and tables in a temporary folder. Two
 * global environments span the whole run, while SetUp and TearDown of the fixture make and remove
 * the folder and the UI services around each test. Tables opened by MakeTable are remembered and
 * closed at the end, and the other helpers work on the handles it returns. Links find their target
 * by its path in the same folder, and a view must be made after the fields it should show.
 */
#include "engine_tables.h"

#include "../data/offscreen_widgets.h"

#include "platform/temp_files.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace zlvtest {

namespace {

[[maybe_unused]] testing::Environment* const application = OffscreenApplication("zelvaro_widgets_test");

// The engine is bound once the application is made and let go before it is
// taken down.
class Engine : public testing::Environment {
public:
    void SetUp() override { theKorvaxApi.Load(); }
    void TearDown() override { theKorvaxApi.Unload(); }
};
// googletest owns the environment and tears environments down in reverse order of registration, so
// this one must stay below the application.
[[maybe_unused]] testing::Environment* const engine = testing::AddGlobalTestEnvironment(new Engine);

} // namespace

void EngineTableTest::SetUp()
{
    ASSERT_TRUE(theKorvaxApi.IsBound()) << theKorvaxApi.MissingExport();
    folder = zlv::makeTempFolder("zlv-controls-");
    ASSERT_FALSE(folder.empty());
    zlv::installUiServices(&ui);
}

void EngineTableTest::TearDown()
{
    // Widgets waiting for deletion go first, while their tables are still open; the files are
    // closed before the folder is removed.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (KORVAX_DB db : opened) theKorvaxApi.CloseDB(db);
    zlv::installUiServices(nullptr);
    zlv::removeTree(folder);
}

KORVAX_DB EngineTableTest::MakeTable(const std::string& file, const std::vector<std::pair<std::string, int>>& fields)
{
    const std::string path = folder + file;
    KORVAX_DB db = theKorvaxApi.OpenDB(path.c_str(), nullptr, 1, 0, nullptr, 1, 0, 1);
    EXPECT_NE(db, nullptr);
    if (!db) return nullptr;
    // Remembered before the fields are added, so the table is closed even if one of them fails.
    opened.push_back(db);
    for (const auto& [name, type] : fields) {
        FieldDesc desc = DefaultFieldDesc();
        // The description only points at the name, so the string must outlive the AddField call.
        desc.name = name.c_str();
        desc.type = static_cast<int16_t>(type);
        EXPECT_EQ(theKorvaxApi.AddField(db, &desc, -1, 1), 1) << name;
    }
    return db;
}

int32_t EngineTableTest::AddLinkField(KORVAX_DB db, const std::string& name, const std::string& targetFile,
                                      const std::string& targetField)
{
    const std::string path = folder + targetFile;
    FieldDesc desc = DefaultFieldDesc();
    desc.name = name.c_str();
    desc.type = KORVAX_FIELD_LINK;
    desc.linkDatabaseFile = path.c_str();
    desc.linkDisplayField = targetField.c_str();
    EXPECT_EQ(theKorvaxApi.AddField(db, &desc, -1, 1), 1);
    // AddField fills in the index of the new field.
    return desc.fieldIndex;
}

int32_t EngineTableTest::Record(KORVAX_DB db, int32_t parent, const std::vector<std::pair<int32_t, std::string>>& values)
{
    const int32_t id = theKorvaxApi.AddRecord(db, parent, nullptr, 0, nullptr, -1, 1, nullptr);
    EXPECT_GE(id, 0);
    for (const auto& [field, value] : values) {
        char error[261] = {};
        EXPECT_EQ(theKorvaxApi.SetData(db, field, value.c_str(), id, 0, error, nullptr), 1) << error;
    }
    return id;
}

void EngineTableTest::MakeListView(KORVAX_DB db, const char* name)
{
    // The engine makes a new setting with every field when its page opens;
    // the page is closed at once.
    QTimer::singleShot(0, [] {
        // Queued before ConfigView, which blocks while its page is open; the timer then fires in
        // the page's own event loop.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    theKorvaxApi.ConfigView(db, nullptr, "Ansicht", name, 0);
    ASSERT_GT(theKorvaxApi.KORVAX_GetListDisplayFieldSize(db, name), 0);
}

std::string EngineTableTest::Value(KORVAX_DB db, int32_t field, int32_t id, bool raw)
{
    const char* text = theKorvaxApi.GetData(db, field, id, raw ? 1 : 0, 0);
    // "(none)" keeps a missing value apart from an empty one.
    return text ? text : "(none)";
}

std::string EngineTableTest::Name(KORVAX_DB db, int32_t id)
{
    char name[256] = {};
    CategoryInfo info = EmptyCategoryInfo();
    info.name = name;
    info.nameSize = sizeof name;
    theKorvaxApi.GetCategoryInfo(db, id, &info);
    return name;
}

int32_t EngineTableTest::Parent(KORVAX_DB db, int32_t id)
{
    // -5 marks failure, because -2 already means the top level.
    int32_t parent = -5;
    CategoryInfo info = EmptyCategoryInfo();
    info.parent = &parent;
    if (theKorvaxApi.GetCategoryInfo(db, id, &info) != 1) return -5;
    return parent;
}

} // namespace zlvtest
