/*
 * Holds the state behind every framed export: the last error code, the free error text and the
 * process settings are plain globals, shared by the whole process. The run templates of the header
 * reset the code, turn the handle into a database through the lookups here, and then run the body.
 * A handle counts only when the pool finds it. Text results leave either through a buffer that the
 * library keeps or through one that the caller supplies.
 */
#include "korvax/core/frame.h"

#include <algorithm>
#include <cstring>

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "platform/cp1252_literal.h"

namespace korvax {

namespace {

int32_t g_lastError = 0;
std::string g_freeErrorText;
ProcessSettings g_settings;

// Indexed by error code, so the order is fixed and a gap needs its nullptr: codes 19 to 22 have no
// text, which keeps the delete text at 23 and the write text at 26.
const char* const kErrorTexts[] = {
    "Es ist kein Fehler aufgetreten.",
    "Ungültiges Datenbank-Handle."_cp1252,
    "Ungültige Datenfeldnummer."_cp1252,
    "Ungültige Datenfeldnummer der Kreuztabelle."_cp1252,
    "Fehler beim Öffnen der Kreuztabelle."_cp1252,
    "Ungültiger Datenbankcursor."_cp1252,
    "Ungültiger Datenbankcursor einer Kategorie."_cp1252,
    "Ungültige Kreuztabelle."_cp1252,
    "Abbruch durch Benutzer.",
    "Versuch schreibgeschütztes Feld zu beschreiben."_cp1252,
    "Ungültige Zieldaten."_cp1252,
    "Ungültige Eingabedaten."_cp1252,
    "Ungültige Ansicht."_cp1252,
    "Fehler bei der Abfrage.",
    "Die Datei odbc_merge.dll konnte nicht geladen werden.",
    "Der Import wurde vom Benutzer abgebrochen oder es trat ein Fehler auf.",
    "Die Austauschdatei konnte nicht gefunden werden.",
    "Die Austauschdatei konnte nicht geöffnet werden."_cp1252,
    "Es konnte kein Datensatz in die darunterliegende Datenbank eingefügt werden."_cp1252,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Es konnte kein Datensatz aus der darunterliegenden Datenbank entfernt werden.",
    "Es konnte kein Datensatz aus der darunterliegenden Datenbank upgedatet werden.",
    "Fehler beim Lesen der Datei!\nDie Datei ist defekt",
    "Fehler beim Schreiben der Datei!",
};

} // namespace

std::string ErrorText(int32_t code)
{
    // Tested before the table, whose last index is 26; code 27 would otherwise end in the fallback
    // text.
    if (code == kErrorFreeText)
        return g_freeErrorText;
    constexpr int32_t count = static_cast<int32_t>(std::size(kErrorTexts));
    // The range is checked before the entry is read. Code 21 lies in range but holds nullptr, so
    // it falls through to the text below.
    if (code >= 0 && code < count && kErrorTexts[code])
        return kErrorTexts[code];
    return "Unbekannter Fehler.";
}

int32_t LastError() { return g_lastError; }
void SetLastError(int32_t code) { g_lastError = code; }
void SetFreeErrorText(const std::string& text) { g_freeErrorText = text; }

ProcessSettings& Settings() { return g_settings; }

void ResetFrameState()
{
    g_lastError = 0;
    g_freeErrorText.clear();
    g_settings = ProcessSettings{};
}

namespace {

// Inlined into both: nearly every export asks first.
[[gnu::always_inline]] inline TDBManager* PooledDatabase(KORVAX_DB handle)
{
    auto* db = reinterpret_cast<TDBManager*>(handle);
    return TDBPoolManager::Instance().Find(db) ? db : nullptr;
}

} // namespace

TDBManager* FindDatabaseAsLeft(KORVAX_DB handle) { return PooledDatabase(handle); }

TDBManager* FindDatabase(KORVAX_DB handle)
{
    TDBManager* db = PooledDatabase(handle);
    // Deletes leave their views to be brought up to date on the next look.
    if (db)
        db->SettleViews();
    return db;
}

const char* TResultBuffer::Store(std::string_view text)
{
    // The extra one is the terminator. It also makes an empty first text allocate (1 > 0), so
    // blocks_.back() always has a block to give.
    if (text.size() + 1 > capacity_) {
        // A first text of 10 characters gets 64 bytes; a later one of 100 needs 101 and gets
        // max(101, 128, 64) = 128.
        const size_t capacity = std::max({text.size() + 1, capacity_ * 2, size_t{64}});
        blocks_.push_back(std::make_unique<char[]>(capacity));
        capacity_ = capacity;
    }
    char* block = blocks_.back().get();
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    return block;
}

const char* StoreResult(TResultBuffer& buffer, std::string_view text) { return buffer.Store(text); }

void CopyToBuffer(char* buffer, size_t size, const std::string& text)
{
    // With size 0 the subtraction below would wrap to a huge count.
    if (!buffer || size == 0)
        return;
    // One byte is kept for the terminator: "Hallo" into a size of 4 copies 3 characters and gives
    // "Hal".
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace korvax
