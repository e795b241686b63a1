#include "korvax/core/database_file.h"

#include <memory>

#include "korvax/base/mem_file.h"
#include "korvax/base/text_helpers.h"
#include "korvax/core/database_body.h"
#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/core/frame.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace korvax {

namespace {

constexpr size_t kMaxPromptPassword = 31;

// The database's own password first, then the remembered one, then the user.
class DatabasePasswords : public TPasswordSource {
public:
    explicit DatabasePasswords(const TDBManager& db) : db_(db) {}

    std::string Initial() override
    {
        return db_.password.empty() ? RememberedPassword(db_.fileName) : db_.password;
    }

    bool Prompt(std::string& password) override
    {
        const char* text = IsGermanSystem() ? "Bitte geben Sie das Pa\xDFwort ein:" : "Please enter the password:";
        std::string typed;
        const bool ok = zlv::ui().askPassword(text, Settings().applicationTitle, typed, nullptr);
        // The prompt holds at most 31 characters.
        password.assign(typed, 0, std::min(typed.size(), kMaxPromptPassword));
        WipeText(typed);
        return ok;
    }

private:
    const TDBManager& db_;
};

} // namespace

void RememberPassword(const std::string& fileName, const std::string& password)
{
    auto& sessions = TDBPoolManager::Instance().PasswordSessions();
    for (TPassWordSessionEntry& entry : sessions) {
        if (zlv::equalsNoCase(entry.fileName, fileName)) {
            WipeText(entry.password);
            entry.password = password;
            return;
        }
    }
    sessions.push_back(TPassWordSessionEntry{password, fileName});
}

std::string RememberedPassword(const std::string& fileName)
{
    for (const TPassWordSessionEntry& entry : TDBPoolManager::Instance().PasswordSessions())
        if (zlv::equalsNoCase(entry.fileName, fileName))
            return entry.password;
    return std::string();
}

bool WriteDatabaseImage(TDBManager& db, TMemFile& image)
{
    try {
        db.rootExpanded = db.DefaultView().root.expanded;
        db.fileVersion = kNewestFileVersion;
        TDbdHeader header;
        header.reserved = db.reserved;
        header.identifier = db.identifier;
        header.currentEntry = db.currentEntry;
        header.rootExpanded = db.rootExpanded ? 1 : 0;
        image.SetLength(0);
        image.SeekToBegin();
        WriteHeader(header, image);
        const int64_t bodyStart = image.Position();
        TDBBody::Write(db, image);
        if (!FinishFileImage(image, bodyStart, header, db.compressed, db.encrypted, db.password))
            return false;
        // Without a password nothing is encrypted; a compression that failed
        // leaves the user's wish for the next save.
        if (db.encrypted && db.password.empty())
            db.encrypted = false;
        db.bodySize = header.bodySize;
        db.storedSize = header.storedSize;
        return true;
    } catch (...) {
        return false;
    }
}

DecodeResult ReadDatabaseImage(TDBManager& db, std::string image)
{
    auto fresh = std::make_unique<TDBManager>(db.sizeClass);
    // What an older header lacks stays as the database had it.
    TDbdHeader header;
    header.identifier = db.identifier;
    header.currentEntry = db.currentEntry;
    header.rootExpanded = db.rootExpanded ? 1 : 0;
    fresh->nextCategoryKey = db.nextCategoryKey;
    fresh->nextDataKey = db.nextDataKey;
    fresh->nextEntryId = db.nextEntryId;

    DatabasePasswords passwords(db);
    std::string storage;
    std::string_view body;
    std::string accepted;
    DecodeResult result = DecodeResult::Refused;
    try {
        result = DecodeFileImage(image, header, &passwords, storage, body, accepted);
        if (result == DecodeResult::Ok) {
            fresh->fileVersion = header.version;
            fresh->reserved = header.reserved;
            fresh->compressed = header.compressed != 0;
            fresh->encrypted = header.encrypted != 0;
            fresh->bodySize = header.bodySize;
            fresh->storedSize = header.storedSize;
            fresh->identifier = header.identifier;
            fresh->currentEntry = header.currentEntry;
            fresh->rootExpanded = header.rootExpanded != 0;
            if (header.compressed || header.encrypted)
                std::string().swap(image);   // the unpacked body is all that is needed now
            if (!TDBBody::Read(*fresh, body, header.version))
                result = DecodeResult::Refused;
            body = std::string_view();
            std::string().swap(storage);
            std::string().swap(image);
            if (result == DecodeResult::Ok)
                TDBBody::PlaceEntries(*fresh);
        }
    } catch (...) {
        result = DecodeResult::Refused;
    }
    if (result == DecodeResult::Cancelled)
        WipeText(db.password);
    if (result == DecodeResult::Ok) {
        TDBBody::TakeOver(db, *fresh);
        if (!accepted.empty()) {
            WipeText(db.password);
            db.password = accepted;
            RememberPassword(db.fileName, accepted);
        }
    }
    WipeText(accepted);
    return result;
}

} // namespace korvax
