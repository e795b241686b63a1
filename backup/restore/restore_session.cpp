/*
 * Links the extractor to whatever shows the restore. The constructor reads the table of contents
 * and settles the proposed folder; Extract then runs the extractor, passes its callbacks on to the
 * caller's hooks and turns the result code and counters into Windows-1252 messages. The hooks are
 * reachable only while Extract runs.
 */
#include "backup/restore/restore_session.h"

#include "platform/text.h"

#include <cstdio>

namespace backup {

std::string AddBackslash(std::string path)
{
    // Without this early return an empty text would become "/", the root folder.
    if (path.empty()) return path;
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path + "/";
}

std::string FormatCount(const char* text, size_t count)
{
    char buffer[256];
    // Output beyond 255 characters is cut by snprintf; the cast is needed because "%d" takes an
    // int.
    std::snprintf(buffer, sizeof buffer, text, static_cast<int>(count));
    return buffer;
}

RestoreSession::RestoreSession(const std::string& archivePath) : extractor_(archivePath)
{
    const int read = extractor_.ReadTOC(extractor_.GetModulePath());
    // An archive with a valid tail but zero entries still counts as having data; Extract reports
    // kNoData for it later.
    hasData_ = read != SFX_NO_SIGNATURE;
    // The stored folder comes from the archive: it is proposed only when it
    // is a plain absolute folder.
    const std::string stored = read == SFX_CANNOT_OPEN ? std::string() : extractor_.GetExtractionFolder();
    // For /home/anna/backup.bin without a usable stored folder this gives /home/anna/daten/.
    proposedTarget_ = stored.empty() ? extractor_.GetModuleFolder() + "daten/" : stored;
}

std::string RestoreSession::TargetFromText(const std::string& text)
{
    std::string target = AddBackslash(text);
    // "daten" becomes "daten/" and is refused as relative, while "/home/anna//" passes as
    // "/home/anna/".
    if (target.empty() || target.front() != '/' || target.find('\0') != std::string::npos) return {};
    return target;
}

bool RestoreSession::Callback(int code, void* data, void* user)
{
    auto* self = static_cast<RestoreSession*>(user);
    // Valid because Extract sets hooks_ before it calls ExtractAll and clears it afterwards.
    const Hooks& hooks = *self->hooks_;
    switch (code) {
    case SFX_CB_BEGIN:
        // An unset begin hook means go on; this is the one answer the extractor acts on during a
        // restore.
        return !hooks.begin || hooks.begin(*static_cast<CSEFileInfo*>(data));
    case SFX_CB_DONE:
        if (hooks.done) hooks.done(*static_cast<CSEFileInfo*>(data));
        return true;
    case SFX_CB_PROGRESS:
        if (hooks.progress) hooks.progress(*static_cast<int*>(data));
        return true;
    default:
        return true;
    }
}

std::string RestoreSession::FailureText() const
{
    // Which files failed, so the user knows what is missing or still old.
    std::string text = restore_text::kCannotCreate;
    if (extractor_.LastFailure() == SfxFailure::DamagedEntry) {
        // Nothing was replaced: the archive itself is broken.
        return text + "\n\n" + restore_text::kDamaged + zlv::cp1252FromUtf8(extractor_.LastFailurePath()) + "\n" +
               restore_text::kNothingReplaced;
    }
    text += "\n\n" + FormatCount(restore_text::kFailedCount, extractor_.GetFailedCount());
    for (const auto& holder : extractor_.CompaniesInUse()) {
        const std::string company = zlv::cp1252FromUtf8(holder.company);
        // The extractor leaves the user empty when it found a held file but not who holds it.
        if (holder.user.empty())
            text += "\nDie Firma \"" + company + "\" wird gerade benutzt.";
        else
            text += "\nDie Firma \"" + company + "\" wird gerade von '" + holder.user + "' auf " + holder.domain +
                    " benutzt.";
        text += restore_text::kCompanyKept;
    }
    if (extractor_.LastFailure() == SfxFailure::UnsafeName)
        text += "\nDer Name \"" + zlv::cp1252FromUtf8(extractor_.LastFailurePath()) + restore_text::kNameNotAllowed;
    else if (!extractor_.LastFailurePath().empty())
        text += "\n" + restore_text::kLastFailure + zlv::cp1252FromUtf8(extractor_.LastFailurePath());
    return text;
}

std::vector<std::string> RestoreSession::Extract(const std::string& target, bool keepNewer, const Hooks& hooks)
{
    using namespace restore_text;
    extractor_.SetKeepNewer(keepNewer);
    hooks_ = &hooks;
    // The extractor's skipped count runs on from run to run, unlike its written and failed counts,
    // so this run's share is a difference.
    const size_t skippedBefore = extractor_.GetSkippedCount();
    const int result = extractor_.ExtractAll(target, &RestoreSession::Callback, this);
    hooks_ = nullptr;
    lastResult_ = result;
    const size_t skipped = extractor_.GetSkippedCount() - skippedBefore;
    const size_t written = extractor_.GetWrittenCount();

    std::vector<std::string> messages;
    switch (result) {
    case SFX_NO_SIGNATURE:
    case SFX_NO_ENTRIES:
        messages.push_back(kNoData);
        break;
    case SFX_SUCCESS:
        // If all 10 of 10 entries were skipped, "0 files extracted" is left out and the skipped
        // message below stands alone.
        if (written > 0 || skipped < extractor_.GetFileCount()) messages.push_back(FormatCount(kExtracted, written));
        break;
    case SFX_STOPPED:
        messages.push_back(FormatCount(kStopped, written));
        if (extractor_.GetFailedCount() > 0) messages.push_back(FailureText());
        break;
    case SFX_OUTPUT_ERROR:
        messages.push_back(FailureText());
        break;
    default:
        messages.push_back(kInternalError);
        break;
    }
    if (skipped > 0) messages.push_back(FormatCount(kSkipped, skipped));
    return messages;
}

} // namespace backup
