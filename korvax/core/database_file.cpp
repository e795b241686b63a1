#include "korvax/core/database_file.h"

#include <climits>
#include <functional>
#include <memory>

#include "korvax/base/mem_file.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/bzip_body_stream.h"
#include "korvax/core/bzip_buffer.h"
#include "korvax/core/database_body.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "platform/cp1252_literal.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

constexpr size_t kMaxPromptPassword = 31;

// The database's own password first, then the remembered one, then the user.
class DatabasePasswords : public TPasswordSource {
public:
    explicit DatabasePasswords(const TDBManager& db) : db_(db) {}

    SecretText Initial() override
    {
        return db_.Password().empty() ? RememberedPassword(db_.FileName()) : db_.Password();
    }

    bool Prompt(SecretText& password) override
    {
        const char* text = IsGermanSystem() ? "Bitte geben Sie das Paßwort ein:"_cp1252 : "Please enter the password:";
        SecretText typed;
        const bool ok = zlv::ui().askPassword(text, Settings().applicationTitle, typed, nullptr);
        // The prompt holds at most 31 characters.
        password = std::string_view(typed.str()).substr(0, kMaxPromptPassword);
        return ok;
    }

private:
    const TDBManager& db_;
};

} // namespace

void RememberPassword(const std::string& fileName, std::string_view password)
{
    auto& sessions = TDBPoolManager::Instance().PasswordSessions();
    for (TPassWordSessionEntry& entry : sessions) {
        if (zlv::equalsNoCase(entry.fileName, fileName)) {
            entry.password = password;
            return;
        }
    }
    sessions.push_back(TPassWordSessionEntry{SecretText(password), fileName});
}

SecretText RememberedPassword(const std::string& fileName)
{
    for (const TPassWordSessionEntry& entry : TDBPoolManager::Instance().PasswordSessions())
        if (zlv::equalsNoCase(entry.fileName, fileName))
            return entry.password;
    return SecretText();
}

namespace {

// The body into fresh. A compressed body is unpacked as it is read; should
// that fail while the bzip2 data was sound (a stored length beyond what the
// stream had unpacked ahead), the body is read again, unpacked whole.
bool ReadBody(std::unique_ptr<TDBManager>& fresh, const std::function<std::unique_ptr<TDBManager>()>& makeFresh,
              std::string_view payload, const TDbdHeader& header)
{
    if (!header.compressed)
        return TDBBody::Read(*fresh, payload, header.version);
    {
        TBzipBodyStream stream(payload, header.bodySize);
        if (TDBBody::Read(*fresh, stream, header.version) && stream.Finish())
            return true;
        if (stream.Damaged())
            return false;
    }
    fresh = makeFresh();
    std::string body;
    return DecompressBody(payload, header.bodySize, body) && TDBBody::Read(*fresh, body, header.version);
}

} // namespace

namespace {

// The header, with the sizes still open, and the body behind it; gives
// where the body starts.
int64_t WriteHeaderAndBody(TDBManager& db, TDbdHeader& header, TBaseFile& out)
{
    // Deletes leave the views to settle on the next look; the file must
    // hold the settled tree even when nothing looked since.
    db.SettleViews();
    db.NoteSaving(kNewestFileVersion, db.DefaultView().root.expanded);
    const TDBFileState& state = db.FileState();
    header.identifier = state.identifier;
    header.currentEntry = db.CurrentEntry();
    header.rootExpanded = state.rootExpanded ? 1 : 0;
    WriteHeader(header, out);
    const int64_t bodyStart = out.Position();
    TDBBody::Write(db, out);
    return bodyStart;
}

} // namespace

bool WriteDatabaseImage(TDBManager& db, TMemFile& image)
{
    try {
        image.SetLength(0);
        image.SeekToBegin();
        TDbdHeader header;
        const int64_t bodyStart = WriteHeaderAndBody(db, header, image);
        const TDBFileState& state = db.FileState();
        if (!FinishFileImage(image, bodyStart, header, state.compressed, state.encrypted, db.Password()))
            return false;
        // Without a password nothing is encrypted; a compression that failed
        // leaves the user's wish for the next save.
        db.NoteSaved(state.encrypted && !db.Password().empty(), header.bodySize, header.storedSize);
        return true;
    } catch (...) {
        return false;
    }
}

bool SavesPlainBody(const TDBManager& db)
{
    return !db.FileState().compressed && !(db.FileState().encrypted && !db.Password().empty());
}

bool WritePlainDatabaseImage(TDBManager& db, TBaseFile& out)
{
    try {
        TDbdHeader header;
        const int64_t bodyStart = WriteHeaderAndBody(db, header, out);
        const int64_t bodyLength = out.Length() - bodyStart;
        if (bodyLength < 0 || bodyLength > INT32_MAX)
            return false;
        header.bodySize = header.storedSize = int32_t(bodyLength);
        PatchHeaderSizes(header, out);
        db.NoteSaved(false, header.bodySize, header.storedSize);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// image stays valid until release is called.
template <class Release>
DecodeResult ReadImageBytes(TDBManager& db, std::string_view image, Release release)
{
    // What an older header lacks stays as the database had it.
    TDbdHeader header;
    header.identifier = db.FileState().identifier;
    header.currentEntry = db.CurrentEntry();
    header.rootExpanded = db.FileState().rootExpanded ? 1 : 0;
    // The object the body is read into, as the header describes it.
    const auto makeFresh = [&db, &header] {
        auto made = std::make_unique<TDBManager>(db.sizeClass);
        made->SetCounters(db.Counters());
        TDBFileState state;
        state.version = header.version;
        state.compressed = header.compressed != 0;
        state.encrypted = header.encrypted != 0;
        state.bodySize = header.bodySize;
        state.storedSize = header.storedSize;
        state.identifier = header.identifier;
        state.rootExpanded = header.rootExpanded != 0;
        made->SetFileState(state);
        made->SetCurrentEntry(header.currentEntry);
        return made;
    };
    std::unique_ptr<TDBManager> fresh;

    DatabasePasswords passwords(db);
    std::string storage;
    std::string_view body;
    SecretText accepted;
    DecodeResult result = DecodeResult::Refused;
    try {
        result = DecodeFileImage(image, header, &passwords, storage, body, accepted, true);
        if (result == DecodeResult::Ok) {
            if (header.encrypted)
                release();   // the decrypted payload is all that is needed now
            fresh = makeFresh();
            if (!ReadBody(fresh, makeFresh, body, header))
                result = DecodeResult::Refused;
            body = std::string_view();
            std::string().swap(storage);
            release();
            if (result == DecodeResult::Ok)
                TDBBody::PlaceEntries(*fresh);
        }
    } catch (...) {
        result = DecodeResult::Refused;
    }
    if (result == DecodeResult::Cancelled)
        db.ClearPassword();
    if (result == DecodeResult::Ok) {
        TDBBody::TakeOver(db, *fresh);
        if (!accepted.empty()) {
            db.SetPassword(accepted.str());
            RememberPassword(db.FileName(), accepted.str());
        }
    }
    return result;
}

} // namespace

DecodeResult ReadDatabaseImage(TDBManager& db, std::string image)
{
    return ReadImageBytes(db, image, [&image] { std::string().swap(image); });
}

DecodeResult ReadDatabaseImage(TDBManager& db, TPageBuffer image)
{
    return ReadImageBytes(db, std::string_view(image.Data(), image.Size()), [&image] { image.Clear(); });
}

} // namespace korvax
