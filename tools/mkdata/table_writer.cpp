/*
 * Builds one table in an engine database and writes it so that its identifiers and entry times
 * depend on keys alone, not on the run. The constructor opens an empty database; settings, fields,
 * entries and views are then added to it, and Save comes last. Each category or record made here
 * leaves its id and key in entries_, which Save walks to stamp them before the engine writes the
 * file. Save then reopens that file and overwrites the identifier in its header. A refusal by the
 * engine ends in an exception that names the table's key.
 */
#include "platform/regional.h"
#include "tools/mkdata/table_writer.h"

#include "platform/file_lookup.h"
#include "tools/mkdata/source_table.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <fstream>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace zlv::mkdata {
namespace {

// The engine gives a new database a random identifier and keeps it in the
// file header, outside the body: a 32-bit length and 36 characters after
// the magic, the version, three fixed fields and the two sizes.
constexpr size_t kIdentifierLengthOffset = 20;
// The 4 bytes of the length at 20 put the text at 24.
constexpr size_t kIdentifierOffset = 24;
// Groups of 8, 4, 4, 4 and 12 digits plus four dashes, exactly what StableGuid returns.
constexpr size_t kIdentifierLength = 36;
constexpr char kMagic[4] = {'Y', 'M', 'R', 'A'};
// Save patches this layout only; a file with another version makes it throw.
constexpr uint16_t kFileVersion = 14;

// FNV-1a over the bytes of text, started from a given seed so that one key can yield two hashes.
// The XOR comes before the multiplication, and the product wraps at 64 bits. Any change here
// changes every generated identifier.
uint64_t Fnv1a(const std::string& text, uint64_t seed)
{
    uint64_t hash = seed;
    // Unsigned, so that a 1252 letter counts as 128 to 255 and is not sign-extended into the upper
    // bits of the hash.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

[[noreturn]] void EngineFailure(const std::string& what)
{
    const int32_t code = KORVAX_GetLastError();
    const char* text = KORVAX_GetLastErrorString(code);
    // A null text is left out, so the message then ends with the bare code, as in "(engine error
    // 5)".
    throw std::runtime_error(what + " (engine error " + std::to_string(code) + (text ? std::string(": ") + text : "") +
                             ")");
}

} // namespace

std::string StableGuid(const std::string& key)
{
    const uint64_t high = Fnv1a(key, 0xCBF29CE484222325ull);
    // The second half hashes the same key from a seed that depends on the first half, giving 128
    // bits in total.
    const uint64_t low = Fnv1a(key, high ^ 0x9E3779B97F4A7C15ull);
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    std::string text;
    // Writes the lowest digits * 4 bits of value, highest digit first, and drops what lies above.
    // 0x1A2B with 4 digits goes through the shifts 12, 8, 4 and 0 and gives 1, A, 2, B; callers
    // therefore shift but need not mask.
    const auto hex = [&](uint64_t value, int digits, const char* set) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text += set[(value >> shift) & 0xF];
    };
    hex(high >> 32, 8, kUpper);
    text += '-';
    hex(high >> 16, 4, kUpper);
    text += '-';
    hex(high, 4, kLower);
    text += '-';
    hex(low >> 48, 4, kUpper);
    text += '-';
    hex(low, 12, kUpper);
    return text;
}

KORVAX_SYSTEMTIME StableTime()
{
    // 1 January 2007, a Monday: the charts' year of the VAT change.
    return KORVAX_SYSTEMTIME{2007, 1, 1, 1, 0, 0, 0, 0};
}

// Messages use key_, since the parameter has been moved from. When the open fails the destructor
// does not run, and there is no handle to close.
TableWriter::TableWriter(std::string key) : key_(std::move(key))
{
    db_ = KORVAX_OpenDB(nullptr, nullptr, 1, 0, nullptr, 1, 0, 0);
    if (!db_)
        EngineFailure(key_ + ": no new database");
}

void TableWriter::TakeSettings(const std::string& sourcePath)
{
    KORVAX_DB source = KORVAX_OpenDB(sourcePath.c_str(), nullptr, 1, 0, nullptr, 1, 1, 0);
    if (!source)
        EngineFailure(key_ + ": settings source " + sourcePath + " cannot be opened");
    const int32_t moved = KORVAX_MoveOptions(source, db_);
    // Closed before the result is tested, so that a refused move does not leave the source open.
    KORVAX_CloseDB(source);
    if (moved != 1)
        EngineFailure(key_ + ": settings of " + sourcePath + " refused");
}

TableWriter::~TableWriter()
{
    if (db_)
        KORVAX_CloseDB(db_);
}

void TableWriter::AddField(const FieldSpec& spec)
{
    FieldDesc desc;
    // Members not set below stay zero or null.
    std::memset(&desc, 0, sizeof desc);
    desc.type = spec.type;
    desc.maxLength = -1;
    desc.decimals = spec.decimals;
    desc.counting = spec.counter ? 1 : 0;
    desc.readOnly = spec.readOnly ? 1 : 0;
    desc.hidden = spec.hidden ? 1 : 0;
    // The engine asks what is allowed, FieldSpec what is forbidden, so both flags are inverted: a
    // spec left at its defaults allows empty and duplicate values.
    desc.allowEmpty = spec.noEmpty ? 0 : 1;
    desc.allowDuplicates = spec.unique ? 0 : 1;
    desc.initialValue = spec.initialValue;
    desc.name = spec.name;
    desc.caption = spec.caption;
    desc.linkDatabaseFile = spec.linkFile;
    desc.linkDisplayField = spec.linkField;
    if (KORVAX_AddField(db_, &desc, -1, 1) != 1)
        EngineFailure(key_ + ": field " + spec.name + " refused");
}

void TableWriter::AddSchema(const zlv::TableSchema& schema)
{
    if (!zlv::AddSchemaFields(db_, schema, &KORVAX_AddField, &KORVAX_GetFieldInfo))
        EngineFailure(key_ + ": fields of " + schema.fileName + " refused");
}

// Save stamps only the entries listed here. One created directly through Handle() is not among
// them and keeps what the engine gave it.
void TableWriter::Remember(int32_t id, const std::string& entryKey)
{
    entries_.emplace_back(id, entryKey);
}

int32_t TableWriter::AddCategory(int32_t parent, const std::string& name, const std::string& entryKey)
{
    const int32_t id = KORVAX_AddCategory(db_, parent, name.c_str());
    if (id < 0)
        EngineFailure(key_ + ": category " + entryKey + " refused");
    Remember(id, entryKey);
    return id;
}

int32_t TableWriter::AddRecord(int32_t parent, const std::string& entryKey)
{
    // Created without values; they follow through Set with the returned id.
    const int32_t id = KORVAX_AddRecord(db_, parent, nullptr, 0, nullptr, -1, 0, nullptr);
    if (id < 0)
        EngineFailure(key_ + ": record " + entryKey + " refused");
    Remember(id, entryKey);
    return id;
}

void TableWriter::Set(int32_t field, int32_t id, const std::string& value)
{
    // Zeroed, so that the message stays well formed when the engine writes no text.
    char errorText[261] = {};
    if (KORVAX_SetData(db_, field, value.c_str(), id, 1, errorText, nullptr) != 1)
        EngineFailure(key_ + ": value of field " + std::to_string(field) + " refused: " + errorText);
}

void TableWriter::AddSort(const std::string& name, int32_t field)
{
    if (KORVAX_SetListSortTopInfo(db_, name.c_str(), field, 1, 0) != 1)
        EngineFailure(key_ + ": sort setting " + name + " refused");
}

void TableWriter::AddListView(const std::string& name, const std::vector<std::pair<int32_t, int32_t>>& leading)
{
    // The generator is no Qt program: it gets an offscreen application for
    // the moment the page is open.
    std::unique_ptr<QApplication> own;
    if (!QCoreApplication::instance()) {
        // QApplication keeps a reference to argc and the argv pointers for its whole life, so
        // these must outlast the constructor call. Inside this block name is the program's name,
        // not the view's.
        static int argc = 1;
        static char name[] = "mkdata";
        static char* argv[] = {name, nullptr};
        // Must be set before the application is constructed, which is when Qt picks its platform
        // plugin.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        own = std::make_unique<QApplication>(argc, argv);
        // On Unix the QApplication constructor adopts the environment's locale, which can change
        // the decimal point of the C functions, so this call follows it.
        zlv::keepCNumberForm();
    }
    // Closed once it is shown (its page makes the setting while showing).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) modal->close();
    });
    // Repeats every 10 ms, because the first ticks may come before the page is visible; those do
    // nothing. The timer has to run before the next call, which returns only once the page is
    // closed.
    closer.start(10);
    KORVAX_ConfigView(db_, nullptr, "", name.c_str(), 0);
    // The page's own result is not used; a view that has columns is the proof that the setting was
    // made.
    if (KORVAX_GetListDisplayFieldSize(db_, name.c_str()) <= 0)
        EngineFailure(key_ + ": list view " + name + " not made");
    // Pairs take the columns from the left: {5, 90}, {7, 240} puts field 5 at position 0 with
    // width 90 and field 7 at position 1 with width 240.
    int32_t position = 0;
    for (const auto& [field, width] : leading) {
        if (KORVAX_SetListDisplayFieldPos(db_, name.c_str(), position, width, field) != 1 ||
            KORVAX_SetListDisplayFieldInfoColWidth(db_, name.c_str(), position, width) != 1)
            EngineFailure(key_ + ": list view " + name + " refuses field " + std::to_string(field));
        ++position;
    }
}

// Call it before Save, which writes the file.
void TableWriter::Compress()
{
    if (KORVAX_SetPWDAndCompression(db_, "", 1) != 1)
        EngineFailure(key_ + ": compression refused");
}

void TableWriter::Save(const std::string& path)
{
    // Last, since setting a value stamps the entry's change time.
    const KORVAX_SYSTEMTIME time = StableTime();
    const int32_t unchanged = 0;
    for (const auto& [id, entryKey] : entries_) {
        // The table's key is part of the text, so equal entry keys in two tables still give
        // different identifiers.
        const std::string identifier = StableGuid(key_ + "|" + entryKey);
        if (KORVAX_SetInternalData(db_, id, &time, &time, &unchanged, identifier.c_str()) != 1)
            EngineFailure(key_ + ": entry " + entryKey + " cannot be stamped");
    }
    if (KORVAX_Save(db_, path.c_str()) != 1)
        EngineFailure(key_ + ": cannot be saved to " + path);

    const std::string fileName = fileSystemName(path);
    // Opened for reading and writing without truncation, so the saved body survives. A failed open
    // shows up in the read below.
    std::fstream file(fileName, std::ios::in | std::ios::out | std::ios::binary);
    std::array<char, kIdentifierOffset + kIdentifierLength> header{};
    if (!file.read(header.data(), header.size()))
        throw std::runtime_error(fileName + ": header cannot be read back");
    uint16_t version = 0;
    uint32_t length = 0;
    std::memcpy(&version, header.data() + 4, sizeof version);
    std::memcpy(&length, header.data() + kIdentifierLengthOffset, sizeof length);
    // Checked before anything is written: a header of another shape is left as the engine saved
    // it, and the caller gets an exception.
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 || version != kFileVersion ||
        length != kIdentifierLength)
        throw std::runtime_error(fileName + ": unexpected file header, identifier not fixed");
    const std::string identifier = StableGuid(key_);
    // Needed to switch the stream from reading to writing; the 36 characters then replace bytes 24
    // to 59 and the file keeps its size.
    file.seekp(static_cast<std::streamoff>(kIdentifierOffset));
    // Flushed here because an error while the stream is being destroyed would go unnoticed.
    if (!file.write(identifier.data(), static_cast<std::streamsize>(identifier.size())) || !file.flush())
        throw std::runtime_error(fileName + ": identifier cannot be written");
}

} // namespace zlv::mkdata
