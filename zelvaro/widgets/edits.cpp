/*
 * Line edits for numbers and dates that work in two stages. While the user types, a validator
 * passes or refuses the whole new text; when the focus leaves, the text is brought into its final
 * form. The rules themselves come from the controls functions, which take engine text, so each
 * text is converted on the way in and out.
 */
#include "zelvaro/widgets/edits.h"

#include "platform/regional.h"
#include "zelvaro/base/number_text.h"
#include "zelvaro/data/cglobal.h"
#include "zelvaro/widgets/engine_text.h"

#include <QApplication>
#include <QFocusEvent>

#include <algorithm>

namespace zelvaro {

namespace {

// Lets a text through when every character passes a rule.
class CharacterValidator : public QValidator {
public:
    CharacterValidator(std::function<bool(const std::string&)> accepts, QObject* parent)
        : QValidator(parent), accepts_(std::move(accepts))
    {
    }
    State validate(QString& input, int&) const override
    {
        // There is no Intermediate state, so the line edit refuses a failing text at once; a rule
        // must therefore accept half-typed input too.
        return accepts_(controls::ToEngine(input)) ? Acceptable : Invalid;
    }

private:
    std::function<bool(const std::string&)> accepts_;
};

std::time_t ProgramReference()
{
    const CDateSelection& s = theGlobal.m_Buchungszeitraum;
    // The earlier of the two dates wins.
    return std::min(s.m_LetztesDatum, s.m_Ende);
}

} // namespace

CIntegerEdit::CIntegerEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new CharacterValidator(
        [this](const std::string& text) {
            // Rules() is built anew for each check, so a changed member applies from the next
            // keystroke.
            return controls::NumberEditAcceptsText(text, Rules(), zlv::regionalSettings().decimalSeparator);
        },
        this));
}

controls::NumberEditRules CIntegerEdit::Rules() const
{
    controls::NumberEditRules rules;
    rules.emptyAllowed = m_bEmptyAllowed;
    rules.decimals = m_nDecimals;
    rules.minusAllowed = m_bMinusAllowed;
    return rules;
}

double CIntegerEdit::Value() const { return ReadNumberText(controls::ToEngine(text()), m_nDecimals, false); }

void CIntegerEdit::SetValue(double value)
{
    setText(controls::FromEngine(FormatNumber(value, m_nDecimals, true, false)));
}

void CIntegerEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const std::string now = controls::ToEngine(text());
    const std::string tidy = controls::NumberEditTextAtFocusLoss(now, Rules());
    // Set only on a real change, since setText also moves the cursor and clears the undo history.
    if (tidy != now) setText(controls::FromEngine(tidy));
    // Runs after tidying, so the owner reads the final text; the widget is null when the focus
    // left the program.
    if (onFocusLost) onFocusLost(QApplication::focusWidget(), this);
}

CDBDateEdit::CDBDateEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new CharacterValidator(
        [](const std::string& text) {
            const char sep = zlv::regionalSettings().dateSeparator;
            // Checks characters only, not their order, and lets an empty text through, so the
            // field can be cleared.
            return std::all_of(text.begin(), text.end(), [sep](char c) { return controls::DateEditAcceptsChar(c, sep); });
        },
        this));
}

void CDBDateEdit::Complete()
{
    // An owner's reference function takes precedence over the program's date.
    const std::time_t ref = reference ? reference() : ProgramReference();
    setText(controls::FromEngine(
        controls::CompleteDateText(controls::ToEngine(text()), zlv::regionalSettings().dateSeparator, ref)));
}

void CDBDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Complete();
}

} // namespace zelvaro
