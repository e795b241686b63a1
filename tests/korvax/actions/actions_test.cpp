// KORVAX_ExecAction's actions: the exact output of each kind, cancelling
// through the message pump, the plug-in library and the merge hand-over.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <minizip/zip.h>

#include <filesystem>
#include <fstream>

#include "actions_fixture.h"
#include "korvax/actions/actions.h"
#include "korvax/core/module.h"
#include "korvax/exchange/merge_library.h"
#include "korvax/print/layout/hooks.h"
#include "korvax/print/layout/print_out.h"
#include "korvax/print/layout/print_run.h"
#include "platform/temp_files.h"

namespace korvax::test {
namespace {

// A real OpenDocument text: the stored "mimetype" first, then content.xml.
void WriteOdt(const std::string& path, const std::string& content)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // A failed ASSERT_* returns only from this helper, which is why it is void; the calling test
    // runs on with whatever was written so far.
    ASSERT_NE(zip, nullptr);
    const std::pair<const char*, std::string> entries[] = {
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + content}};
    for (const auto& [name, bytes] : entries) {
        // OpenDocument wants the "mimetype" entry uncompressed at the front of the archive so that
        // a reader can recognise the type from the raw bytes. Method 0 stores it, while
        // content.xml is deflated.
        const bool stored = std::string(name) == "mimetype";
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                        stored ? 0 : Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Takes count and pointer from the vector, so the two cannot disagree. An empty vector may hand
// over a null or a non-null pointer, and the engine tells these apart when the count is 0; tests
// that need that difference call KORVAX_ExecAction directly.
int32_t Exec(KORVAX_DB db, int32_t kind, const char* name, const std::vector<int32_t>& ids,
             const char* folder = nullptr, intptr_t a = 0, intptr_t b = 0)
{
    return KORVAX_ExecAction(db, a, b, kind, name, static_cast<int32_t>(ids.size()), ids.data(), folder);
}

TEST_F(ActionTest, TheClipboardGetsTheListedFieldsWithTheirSeparators)
{
    RecordingUi ui;
    // FieldEnd and RecordEnd are indexes into a separator table: here 3 gives ";", 0 a line break,
    // 1 a tab and 5 nothing. A separator follows a field that exists unless it is the last one
    // listed. With Name, Betrag, Fehlt the ";" after 12,50 is therefore written although Fehlt
    // adds nothing, and with Name, Fehlt, Betrag only one ";" stands between the two values. The
    // record end also follows the last record.
    const struct {
        const char* what;
        std::vector<std::string> fields;
        uint8_t fieldEnd;
        uint8_t recordEnd;
        std::string text;
    } cases[] = {
        {"a missing middle field adds nothing", {"Name", "Fehlt", "Betrag"}, 3, 0,
         "Meier;12,50\r\nSchulz;3,00\r\n"},
        {"a missing last field keeps the separator before it", {"Name", "Betrag", "Fehlt"}, 3, 0,
         "Meier;12,50;\r\nSchulz;3,00;\r\n"},
        {"indexes outside the table are line breaks", {"Name", "Bezahlt"}, 255, 9,
         "Meier\r\nJa\r\nSchulz\r\nNein\r\n"},
        {"tab and none", {"name", "EMAIL"}, 1, 5, "Meier\tmeier@example.deSchulz\tschulz@example.de"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list, so the lookup by name can only find the setting
        // built in this pass and not one left by the case before.
        settings().Clipboard.Entries.clear();
        TClipBoardData& setting = addSetting(settings().Clipboard, "Kopie");
        for (const std::string& field : c.fields)
            setting.Fields.Add(field);
        setting.FieldEnd = c.fieldEnd;
        setting.RecordEnd = c.recordEnd;
        EXPECT_EQ(Exec(db, KORVAX_OPTION_CLIPBOARD, "KOPIE", {ids[0], ids[1]}), 1);
        EXPECT_EQ(ui.clipboard, c.text);
    }
}

TEST_F(ActionTest, TheEntryListAndTheClipboardThatRefuses)
{
    RecordingUi ui;
    TClipBoardData& setting = addSetting(settings().Clipboard, "Namen");
    setting.Fields.Add("Name");
    setting.RecordEnd = SeparatorSemicolon;
    // A category has no text in the Name field but still gets its record end, which is the second
    // ";" at the end of the expected text.
    const int32_t category = KORVAX_AddCategory(db, -2, "Gruppe");
    ASSERT_GE(category, 0);
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_CLIPBOARD, "Namen", 0, nullptr, nullptr), 1);
    EXPECT_EQ(ui.clipboard, "Meier;Schulz;Otto;;") << "no ids: every record and category of the view";
    // A count of 0 means two things: with a null pointer the whole view is taken, with a non-null
    // pointer the list is truly empty and the clipboard receives an empty text.
    const int32_t none[] = {0};
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_CLIPBOARD, "Namen", 0, none, nullptr), 1);
    EXPECT_EQ(ui.clipboard, "");

    // The old content is set first so that a refused copy can be told from one that emptied or
    // partly filled the clipboard.
    ui.clipboard = "vorher";
    ui.clipboardRefuses = true;
    EXPECT_EQ(Exec(db, KORVAX_OPTION_CLIPBOARD, "Namen", ids), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_FREE_TEXT);
    EXPECT_EQ(ui.clipboard, "vorher") << "no cut text";
}

TEST_F(ActionTest, FrameAndLookup)
{
    RecordingUi ui;
    addSetting(settings().Replace, "Sichtbar");
    const int32_t other = settings().Replace.Add("Fremd");
    // Add returns an id, not a position; VectorIndex turns it into the index in Entries. The
    // changed owner must hide the setting from the lookup although its name matches.
    settings().Replace.Entries[static_cast<size_t>(settings().Replace.VectorIndex(other))].Owner = 7;
    // Kinds 4 and 6 succeed before any name is looked at, so even a null name is accepted. The
    // replace setting that is found lists no fields, so the call succeeds without changing an
    // entry and the table's data stays as it was for the other rows.
    const struct {
        const char* what;
        int32_t kind;
        const char* name;
        int32_t result;
        int32_t error;
    } cases[] = {
        {"kind 4 does nothing", 4, nullptr, 1, KORVAX_ERROR_NONE},
        {"kind 6 does nothing", 6, "x", 1, KORVAX_ERROR_NONE},
        {"no such setting", KORVAX_OPTION_CLIPBOARD, "Kopie", 0, KORVAX_ERROR_INPUT_DATA},
        {"a setting of another owner", KORVAX_OPTION_REPLACE, "Fremd", 0, KORVAX_ERROR_INPUT_DATA},
        {"found without regard to case", KORVAX_OPTION_REPLACE, "SICHTBAR", 1, KORVAX_ERROR_NONE},
        {"no template", KORVAX_OPTION_MERGE_OPEN, nullptr, 0, KORVAX_ERROR_INPUT_DATA},
        {"a template that is not there", KORVAX_OPTION_MERGE_PRINT, "/nirgends/brief.rtf", 0,
         KORVAX_ERROR_INPUT_DATA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Exec(db, c.kind, c.name, ids), c.result) << c.what;
        // The error is compared after successful calls too: the SICHTBAR row follows two failing
        // ones and expects KORVAX_ERROR_NONE, so a successful call has to clear the error left by
        // an earlier one.
        EXPECT_EQ(KORVAX_GetLastError(), c.error) << c.what;
    }
    // An invented handle must be recognised as unknown without reading through it, as that address
    // would not hold a database.
    EXPECT_EQ(KORVAX_ExecAction(reinterpret_cast<KORVAX_DB>(0x1234), 0, 0, 5, "x", 0, nullptr, nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_HANDLE);
}

// The runner is a plain function without captured state, so it passes the entries to the test
// through this variable. The test clears it first, so that old entries cannot satisfy the
// comparison.
std::vector<int32_t> g_printed;
// Stands in for the preview: it starts the run and keeps the entry list of the print-out instead
// of showing pages.
void KeepPrintedEntries(PrintRun& run)
{
    run.Start();
    g_printed = run.NewPrintOut()->Entries();
}

TEST_F(ActionTest, APrintActionPrintsTheGivenEntriesWithItsSetUp)
{
    SetPrintPreviewRunner(&KeepPrintedEntries);
    g_printed.clear();
    // The ids are given as third, then first, so the comparison below also proves that the print
    // keeps the caller's order and does not sort by the view.
    EXPECT_EQ(Exec(db, KORVAX_OPTION_PRINT, "Liste", {ids[2], ids[0]}), 1);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_NONE);
    EXPECT_EQ(g_printed, (std::vector<int32_t>{ids[2], ids[0]}));
    // A new set-up name is kept with the table, as a print from the host does.
    ASSERT_EQ(manager().blocks.printSetups.size(), 1u);
    EXPECT_EQ(manager().blocks.printSetups[0].Name, "Liste");
    // The runner is installed outside the fixture's database, so it is taken out again; otherwise
    // later prints would still end in KeepPrintedEntries.
    SetPrintPreviewRunner(nullptr);
}

TEST_F(ActionTest, ReplaceWritesTheTextAndStopsInsideTheEntryWhereEscIsSeen)
{
    RecordingUi ui;
    TReplaceData& setting = addSetting(settings().Replace, "Erledigt");
    // A field missing from the table is passed over. Because it is listed first, the cancelled run
    // below also shows that the one write after Esc goes to the first field that exists, not to
    // the first one listed.
    setting.Fields.Add("Fehlt");
    setting.Fields.Add("Name");
    setting.Fields.Add("Email");
    setting.ReplaceText = "erledigt";
    EXPECT_EQ(Exec(db, KORVAX_OPTION_REPLACE, "Erledigt", {ids[0]}), 1);
    EXPECT_EQ(display(name, ids[0]), "erledigt");
    EXPECT_EQ(display(email, ids[0]), "erledigt");

    // The run above has polled already, so the counter goes back to 0 to make poll 2 fall in this
    // run. The first entry is then written in full, the second gets only its Name, and the third
    // stays untouched. The call still returns 1, so a cancelled run counts as done.
    ui.polls = 0;
    ui.escAtPoll = 2;   // noticed at the start of the second entry
    setting.ReplaceText = "neu";
    EXPECT_EQ(Exec(db, KORVAX_OPTION_REPLACE, "Erledigt", ids), 1);
    EXPECT_EQ(display(name, ids[0]), "neu");
    EXPECT_EQ(display(email, ids[0]), "neu");
    EXPECT_EQ(display(name, ids[1]), "neu") << "the first existing field of the entry";
    EXPECT_EQ(display(email, ids[1]), "schulz@example.de");
    EXPECT_EQ(display(name, ids[2]), "Otto");
}

TEST_F(ActionTest, TheClipboardStopsAfterTheEntryWhereEscIsSeen)
{
    RecordingUi ui;
    TClipBoardData& setting = addSetting(settings().Clipboard, "Namen");
    setting.Fields.Add("Name");
    setting.RecordEnd = SeparatorSemicolon;
    // Unlike a replace, the clipboard copy finishes the entry at which Esc is noticed: poll 2
    // belongs to Schulz, whose text and separator are still added. What was gathered is copied,
    // and the result is 1.
    ui.escAtPoll = 2;
    EXPECT_EQ(Exec(db, KORVAX_OPTION_CLIPBOARD, "Namen", ids), 1);
    EXPECT_EQ(ui.clipboard, "Meier;Schulz;");
}

TEST_F(ActionTest, CalculationScripts)
{
    RecordingUi ui;
    TCalcData& setting = addSetting(settings().Calc, "Verdoppeln");
    // The rows build on each other, so their order matters. Doubling changes only the given second
    // entry, 3,00 to 6,00; adding 1 with flag 1 then changes all three, although only the first id
    // is given. The two failing scripts must leave 13,50, 7,00 and 8,00 as they are.
    const struct {
        const char* what;
        const char* script;
        int32_t flags;
        std::vector<int32_t> given;
        int32_t result;
        const char* message;   // start of the message shown, or null
        std::vector<const char*> amounts;
    } cases[] = {
        {"the given ids", "/* doppelt */ Betrag := Betrag * 2;", 0, {ids[1]}, 1, nullptr,
         {"12,50", "6,00", "7,00"}},
        {"every entry with flag 1", "Betrag := Betrag + 1;", 1, {ids[0]}, 1, nullptr, {"13,50", "7,00", "8,00"}},
        {"a parse error", "Betrag := ;", 0, ids, 0, "Parserfehler: ", {"13,50", "7,00", "8,00"}},
        {"an evaluation error", "Field[99] := 1;", 0, ids, 0, "Auswertungsfehler: ", {"13,50", "7,00", "8,00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        setting.Script = c.script;
        setting.CalcFlags = c.flags;
        EXPECT_EQ(Exec(db, KORVAX_OPTION_CALCULATION, "Verdoppeln", c.given), c.result);
        // A script that fails returns 0 but sets no error code; the reason reaches the user only
        // through the message box checked below.
        EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_NONE);
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            // rfind with position 0 can match only at the start, so this is a prefix test and the
            // detail after the prefix is left open.
            EXPECT_EQ(ui.messages[0].rfind(c.message, 0), 0u) << ui.messages[0];
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(display(amount, ids[i]), c.amounts[i]) << i;
    }
}

TEST_F(ActionTest, TheFileExportWipesItsDefinitionFile)
{
    RecordingUi ui;
    TFileExpData& setting = addSetting(settings().FileExport, "Export");
    setting.Definition = {'D', 'E', 'F'};
    const auto filesInWorkingFolder = [] {
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(EngineWorkingFolder()))
            files += entry.is_regular_file() ? 1 : 0;
        return files;
    };
    // The definition passes through a file in the working folder, so the count is compared after a
    // failed and after a successful export: neither may leave a file behind.
    const size_t before = filesInWorkingFolder();
    // No merge library beside the engine: the export's failure passes on.
    SetMergeLibraryPath("/nicht/da/libodbc_merge.so");
    EXPECT_EQ(Exec(db, KORVAX_OPTION_FILE_EXPORT, "Export", ids), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_ODBC_LIBRARY);
    EXPECT_EQ(filesInWorkingFolder(), before);

    // The merge library gets the definition's bytes as they are, with the
    // category columns and the library's own flag.
    SetMergeLibraryPath(FAKE_MERGE_PATH);
    // Opening the same file again yields the library already loaded, or keeps it loaded once the
    // engine closes its own handle. The functions called below therefore see what the export
    // stored in it, so this must come before the export.
    void* fake = dlopen(FAKE_MERGE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr);
    // The zero byte and the 0xFF would expose code that treats the definition as a C string or
    // converts it as text. The expected string needs its explicit length 5 for the same reason.
    setting.Definition = {'D', 'E', 'F', '\0', '\xFF'};
    EXPECT_EQ(Exec(db, KORVAX_OPTION_FILE_EXPORT, "Export", ids), 1);
    int32_t size = 0;
    const char* bytes = reinterpret_cast<const char* (*)(int32_t*)>(dlsym(fake, "FakeMerge_TargetBytes"))(&size);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(size)), std::string("DEF\0\xFF", 5));
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(dlsym(fake, "FakeMerge_Flags"))(), 0x4800);
    EXPECT_EQ(filesInWorkingFolder(), before) << "the definition file is wiped";
    SetMergeLibraryPath("");
    // The bytes were handed out by the library and may lie in its memory, so the handle is
    // released only after they have been compared.
    dlclose(fake);
}

TEST_F(ActionTest, APlugInGetsEveryEntryUntilItSaysStop)
{
    RecordingUi ui;
    std::string log;
    // User value A carries the address of the log, which the plug-in casts back to a std::string.
    // That works only while both sides are built with the same C++ library, and the string must
    // outlive the call.
    const intptr_t logAddress = reinterpret_cast<intptr_t>(&log);
    // B is the position at which the plug-in returns 0. No position equals -1, so both entries
    // arrive. A yes/no field is handed over as 1 or 0, where the clipboard gives Ja or Nein.
    EXPECT_EQ(Exec(db, KORVAX_OPTION_PLUGIN, TEST_PLUGIN_PATH, {ids[0], ids[1]}, nullptr, logAddress, -1), 1);
    EXPECT_EQ(log,
              "0/2: Name(0,0)=Meier Betrag(1,1)=12,50 Email(0,0)=meier@example.de Bezahlt(2,0)=1\n"
              "1/2: Name(0,0)=Schulz Betrag(1,1)=3,00 Email(0,0)=schulz@example.de Bezahlt(2,0)=0\n");

    log.clear();
    EXPECT_EQ(Exec(db, KORVAX_OPTION_PLUGIN, TEST_PLUGIN_PATH, ids, nullptr, logAddress, 0), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "a result of 0 ends the run";

    // A library that cannot be used gives result 0 without an error code, so callers cannot learn
    // the reason from KORVAX_GetLastError. The empty log shows that DBReceive was not reached.
    const struct {
        const char* what;
        const char* library;
    } refused[] = {
        {"no DBReceive", NO_ENTRY_PLUGIN_PATH},
        {"a relative path (and no chooser)", "libplugin.so"},
        {"a folder", "/tmp"},
        {"no library at all", nullptr},
    };
    for (const auto& c : refused) {
        log.clear();
        EXPECT_EQ(Exec(db, KORVAX_OPTION_PLUGIN, c.library, ids, nullptr, logAddress, -1), 0) << c.what;
        EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_NONE) << c.what;
        EXPECT_EQ(log, "") << c.what;
    }
}

TEST_F(ActionTest, MergedDocumentsAreNumberedAndHandedToTheDesktop)
{
    RecordingUi ui;
    const std::string folder = zlv::makeTempFolder("korvax-merge-");
    const std::string templatePath = folder + "brief.rtf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the engine reads it.
    std::ofstream(templatePath) << "{\\rtf1 Sehr geehrte(r) $Name, $Betrag EUR}";
    const std::string out = folder + "aus/";
    std::filesystem::create_directories(out);
    // Two ids appear twice on purpose: files are numbered by position in the list, not by entry,
    // so the repeated Meier becomes [4]brief.rtf and does not overwrite [1]brief.rtf.
    const std::vector<int32_t> five = {ids[0], ids[1], ids[2], ids[0], ids[1]};
    EXPECT_EQ(Exec(db, KORVAX_OPTION_MERGE_PRINT, templatePath.c_str(), five, out.c_str()), 1);
    ASSERT_EQ(HandedOver().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const std::string expected = out + "[" + std::to_string(i + 1) + "]brief.rtf";
        EXPECT_EQ(HandedOver()[i].first, expected);
        EXPECT_TRUE(HandedOver()[i].second) << "to print";
        // The letters hold entry data, so the mode must be exactly read and write for the owner,
        // with nothing for group or others.
        EXPECT_EQ(std::filesystem::status(expected).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    std::ifstream second(out + "[2]brief.rtf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "{\\rtf1 Sehr geehrte(r) Schulz, 3,00 EUR}");

    HandedOver().clear();
    // Without a folder the letter goes to the engine's working folder, and the numbering starts
    // again at 1.
    EXPECT_EQ(Exec(db, KORVAX_OPTION_MERGE_OPEN, templatePath.c_str(), {ids[2]}), 1);
    ASSERT_EQ(HandedOver().size(), 1u);
    EXPECT_EQ(HandedOver()[0].first, EngineWorkingFolder() + "[1]brief.rtf");
    EXPECT_FALSE(HandedOver()[0].second);

    // An output that cannot be written is not handed over.
    HandedOver().clear();
    // The output folder does not exist and is not created for the caller; the write fails and the
    // desktop gets nothing.
    EXPECT_EQ(Exec(db, KORVAX_OPTION_MERGE_OPEN, templatePath.c_str(), ids, (folder + "fehlt/").c_str()), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_FILE_WRITE);
    EXPECT_TRUE(HandedOver().empty());

    // Only document templates: no executable, no binary, no packed document.
    std::ofstream(folder + "skript.sh") << "$Name";
    // The extension is an accepted one, so here the zero byte in the content causes the refusal.
    // The length 7 is needed, since the string would otherwise end before that byte.
    std::ofstream(folder + "binaer.txt") << std::string("$Name\0x", 7);
    // The archive is well formed, so its refusal comes from the format and not from a damaged
    // file.
    WriteOdt(folder + "brief.odt", "<office:text><text:p>$Name</text:p></office:text>");
    for (const char* refused : {"skript.sh", "binaer.txt", "brief.odt"}) {
        EXPECT_EQ(Exec(db, KORVAX_OPTION_MERGE_OPEN, (folder + refused).c_str(), ids), 0) << refused;
        EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_INPUT_DATA) << refused;
    }
    EXPECT_TRUE(HandedOver().empty());
    zlv::removeTree(folder);
}

} // namespace
} // namespace korvax::test
