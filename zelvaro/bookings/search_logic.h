#pragma once
// The rules of "Eintrag suchen" and of the "Kontierungs-ABC" without
// widgets: the search's field list, its filter text and the stepping through
// the bookings found; which account a keyword of the index stands for and
// which account box of the booking form gets it.

#include <cstdint>
#include <string>
#include <vector>

#include "korvax/korvax.h"

namespace zelvaro::bookings {

class BookingFormLogic;
class BookingPrompts;

struct SearchField {
    std::string caption;    // the field's caption in "Buchungen.dbd"
    int fieldIndex = -1;
    bool ticked = false;
};

class SearchLogic {
public:
    // form: the booking form whose list shows the bookings found.
    SearchLogic(BookingPrompts& prompts, BookingFormLogic& form) : prompts_(prompts), form_(form) {}

    // The fields of the booking list's columns, sorted by caption; ticked
    // as when the dialog was last closed in this run (all on the first opening).
    void Open(const std::vector<int>& columnFields);
    std::vector<SearchField> fields;

    // "Suchen" is enabled for a word and at least one ticked field.
    bool CanSearch(const std::string& word) const;
    // The joined terms of the ticked fields (number and yes/no fields are
    // skipped unless the word is a number); empty when every field was skipped.
    std::string FilterText(const std::string& word) const;
    // Runs the search: the bookings found go to the form's list and the first
    // is selected; false (with "Es wurde kein Eintrag gefunden!") when none.
    bool Search(const std::string& word);
    const std::vector<int32_t>& Found() const { return found_; }
    bool CanStepNext() const { return next_ >= 0 && next_ < static_cast<int>(found_.size()); }
    // "Nächster Eintrag": the next booking found is selected (no wrap-around).
    void Next();
    // Closing: the ticked fields are remembered, the form's list shows its
    // normal content again.
    void Close();

    // The captions remembered for the rest of the program run.
    static std::vector<std::string>& Remembered();
    static bool& OpenedBefore();

private:
    void Select(int32_t id);
    BookingPrompts& prompts_;
    BookingFormLogic& form_;
    std::vector<int32_t> found_;
    int next_ = -1;
};

// What a double click in the Kontierungs-ABC gives: the account's id in the
// company's current accounts table, or -1 after a message. The booking form
// takes it as an account picked in the account list pane.
int32_t KontierungsAbcPick(int32_t entryId, BookingPrompts& prompts);

} // namespace zelvaro::bookings
