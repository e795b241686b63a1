/*
 * Stores the callbacks that connect the forms and the shell, one slot per callback or callback
 * group, for the whole process. A setter moves its argument into the slot and so replaces what was
 * there; the getters return references to the slot itself, so they see a later replacement. The
 * wrappers that call through a slot test it first and fall back to null or false.
 */
#include "zelvaro/widgets/hooks.h"

namespace zelvaro {

namespace {

// Being a function-local static, the slot is constructed on first use, so a registration made
// during static initialisation still finds it ready.
BookingFormFactory& Factory()
{
    static BookingFormFactory factory;
    return factory;
}

StatementDialogRunner& StatementRunner()
{
    static StatementDialogRunner runner;
    return runner;
}

AssetRegisterRunner& AssetRunner()
{
    static AssetRegisterRunner runner;
    return runner;
}

MasterDataDialogs& Registered()
{
    static MasterDataDialogs dialogs;
    return dialogs;
}

FrameCalls& Frame()
{
    static FrameCalls calls;
    return calls;
}

std::function<BookingForm*()>& ViewForm()
{
    static std::function<BookingForm*()> source;
    return source;
}

} // namespace

void SetBookingFormFactory(BookingFormFactory factory) { Factory() = std::move(factory); }
bool HasBookingFormFactory() { return static_cast<bool>(Factory()); }
const BookingFormFactory& GetBookingFormFactory() { return Factory(); }

void SetStatementDialogRunner(StatementDialogRunner runner) { StatementRunner() = std::move(runner); }
const StatementDialogRunner& GetStatementDialogRunner() { return StatementRunner(); }

void SetAssetRegisterRunner(AssetRegisterRunner runner) { AssetRunner() = std::move(runner); }

bool HasAssetRegisterRunner() { return static_cast<bool>(AssetRunner()); }

bool RunAssetRegister(QWidget* parent)
{
    // Calling an empty std::function throws, hence the test before the call.
    if (!AssetRunner()) return false;
    AssetRunner()(parent);
    return true;
}

void SetMasterDataDialogs(MasterDataDialogs dialogs) { Registered() = std::move(dialogs); }
const MasterDataDialogs& GetMasterDataDialogs() { return Registered(); }
// Looks at run alone; the other members can still be empty when this is true.
bool HasMasterDataDialogs() { return static_cast<bool>(Registered().run); }

void SetFrameCalls(FrameCalls calls) { Frame() = std::move(calls); }
const FrameCalls& GetFrameCalls() { return Frame(); }

QWidget* MainWindow() { return Frame().window ? Frame().window() : nullptr; }

bool MainAccountTreeSelection(int32_t& id)
{
    // With no call registered, id keeps the caller's value.
    return Frame().accountTreeSelection && Frame().accountTreeSelection(id);
}

void SetViewFormSource(std::function<BookingForm*()> source) { ViewForm() = std::move(source); }
// The first pair of parentheses fetches the slot, the second calls the function in it.
BookingForm* ViewBookingForm() { return ViewForm() ? ViewForm()() : nullptr; }

} // namespace zelvaro
