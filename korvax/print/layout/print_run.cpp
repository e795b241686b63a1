/*
 * Carries the host's callback answers into the set-up, the print marks and the id list, and builds
 * print-outs from them. All calls share request_: Prepare sends code 1 and applies the answer,
 * Rebuild makes the print-out, and TakeHostIds copies the ids and sends code 3. Start,
 * SettingsClosed and DateRange keep this order, since the marks must be set before a print-out is
 * built.
 */
#include "korvax/print/layout/print_run.h"

#include "korvax/core/db_manager.h"

namespace korvax {

namespace {

PrintPreviewRunner g_previewRunner = nullptr;

} // namespace

void SetPrintPreviewRunner(PrintPreviewRunner runner)
{
    g_previewRunner = runner;
}

void ShowPrintPreview(PrintRun& run)
{
    if (g_previewRunner)
        g_previewRunner(run);
    else
        run.Start();
}

PrintRun::PrintRun(TDBManager& db, TPrintData& setup, PrintCallback callback, int32_t idCount, int32_t* ids,
                   int32_t rowFormatField, int32_t flags)
    : db_(db), setup_(setup), callback_(callback), idCount_(idCount), ids_(ids), rowFormatField_(rowFormatField),
      flags_(flags)
{
}

bool PrintRun::Call(int32_t code)
{
    // Only the low byte of the answer counts, so 0x100 is a refusal and 0x101 a yes. Without a
    // callback the answer is false.
    return callback_ && (callback_(&request_, code) & 0xFF) != 0;
}

bool PrintRun::Prepare(bool& answered)
{
    // The templates go out as copies that live through the call.
    title1_ = setup_.Title1Template;
    title2_ = setup_.Title2Template;
    request_.title1Template = title1_.c_str();
    request_.title2Template = title2_.c_str();
    // Ids left from an earlier call are cleared, so that only an array set during this call is
    // taken as a new list.
    request_.idCount = 0;
    request_.ids = nullptr;
    answered = Call(KORVAX_PRINT_PREPARE);
    if (!answered)
        return false;
    db_.PreparePrintData(request_.filter);
    if (request_.title1Template)
        setup_.Title1Template = request_.title1Template;
    if (request_.title2Template)
        setup_.Title2Template = request_.title2Template;
    if (request_.title1Text)
        setup_.Title1Text = request_.title1Text;
    if (request_.title2Text)
        setup_.Title2Text = request_.title2Text;
    // An array with count 0 is no list. A negative count passes and ends as an empty list, because
    // the constructor and TakeHostIds both cut it to nothing.
    return request_.idCount != 0 && request_.ids != nullptr;
}

void PrintRun::Rebuild(const int32_t* hostIds, int32_t hostCount)
{
    printOut_.reset();
    printOut_ = std::make_unique<TQarnexPrintOut>(db_, setup_, hostIds ? hostCount : idCount_,
                                                  hostIds ? hostIds : ids_, rowFormatField_, flags_);
}

void PrintRun::TakeHostIds()
{
    // The host's array is copied before anything calls it again; it may be
    // freed at code 3.
    if (request_.idCount > 0)
        engineCopy_.assign(request_.ids, request_.ids + request_.idCount);
    else
        engineCopy_.clear();
    idCount_ = static_cast<int32_t>(engineCopy_.size());
    ids_ = engineCopy_.data();
    if (!ids_)
        ids_ = &emptyList_;   // an empty list, which is not "no list"
    Call(KORVAX_PRINT_IDS_COPIED);
}

void PrintRun::Start()
{
    request_ = {};
    bool answered = false;
    const bool hostIds = callback_ && Prepare(answered);
    // The print-out reads the host's own array here, so it has to be built before TakeHostIds
    // sends code 3.
    Rebuild(hostIds ? request_.ids : nullptr, request_.idCount);
    if (hostIds)
        TakeHostIds();
}

void* PrintRun::SettingsOpening()
{
    request_ = {};
    if (Call(KORVAX_PRINT_SETTINGS_OPENING) && request_.extraPage)
        return request_.extraPage;
    return nullptr;
}

void PrintRun::SettingsClosed()
{
    // request_ is not cleared here: apart from titles and ids, which Prepare sets anew, it still
    // holds what the call in SettingsOpening left.
    bool answered = false;
    const bool hostIds = callback_ && Prepare(answered);
    if (callback_)
        Call(KORVAX_PRINT_SETTINGS_CLOSED);
    Rebuild(hostIds ? request_.ids : nullptr, request_.idCount);
    if (hostIds)
        TakeHostIds();
}

bool PrintRun::DateRange()
{
    if (!callback_)
        return false;
    request_ = {};
    if (!Call(KORVAX_PRINT_DATE_RANGE))
        return false;
    bool answered = false;
    const bool hostIds = Prepare(answered);
    // A refused code 1 keeps the current print-out, whereas Start and SettingsClosed build one in
    // any case.
    if (!answered)
        return false;
    Rebuild(hostIds ? request_.ids : nullptr, request_.idCount);
    if (hostIds)
        TakeHostIds();
    return true;
}

std::unique_ptr<TQarnexPrintOut> PrintRun::NewPrintOut() const
{
    return std::make_unique<TQarnexPrintOut>(db_, setup_, idCount_, ids_, rowFormatField_, flags_);
}

} // namespace korvax
