#pragma once
// The rules of the program's controls that are not drawing: which characters
// the number and date edits take, how a typed date is completed, how a combo
// box completes typed text, which tree folders keep their names, how a drop
// is placed, the delete questions, and the data list's column widths, yes/no
// toggling and sort direction. Plain functions, tested without widgets.
// Texts are Windows-1252.

#include "platform/cp1252_literal.h"

#include <ctime>
#include <string>
#include <vector>

namespace zelvaro::controls {

// --- Number edit ---------------------------------------------------------

struct NumberEditRules {
    bool emptyAllowed = false;   // an empty edit stays empty at focus loss
    int decimals = 0;            // the decimal separator is typed only above 0
    bool minusAllowed = true;
};

// One typed character: a digit, the regional decimal separator (with
// decimals), "-" (when allowed) or "." (read as a decimal point and rounded
// into the format at focus loss). Keys (arrows, Insert, Delete...) are not
// characters and never pass through this rule.
bool NumberEditAcceptsChar(char ch, const NumberEditRules& rules, char decimalSeparator);
// Every character of a text (typed or pasted) passes the character rule.
bool NumberEditAcceptsText(const std::string& text, const NumberEditRules& rules, char decimalSeparator);
// The text the edit shows once the focus left it: the value read from the
// text (a comma as decimal point), rounded to the decimals and written with
// the regional decimal separator; an empty text stays empty when allowed.
std::string NumberEditTextAtFocusLoss(const std::string& text, const NumberEditRules& rules);

// --- Date edit -----------------------------------------------------------

// One typed character: a digit or the regional date separator.
bool DateEditAcceptsChar(char ch, char dateSeparator);
// The completed date text: separators put into 4, 6 and 8 digit forms
// (ddmm, ddmmyy as dd.mm.20yy, ddmmyyyy); a year of 1970 or less or 3000 or
// more becomes the reference year, except that a two-digit year (0..99)
// typed with separators widens to 20yy like the six-digit form; a missing
// day or month is the reference date's. A day or month that was typed but
// does not exist (31.2., day 0, month 13) is never turned into another
// day: the text stays as typed, and whoever reads it refuses it. The parts
// are joined by the separator as "%02d<sep>%02d<sep>%d".
std::string CompleteDateText(const std::string& typed, char dateSeparator, std::time_t reference);

// --- Combo box completion ----------------------------------------------------

// Index of the first entry that begins with the text (case ignored), -1
// when none; an empty text matches nothing.
int FindEntryWithPrefix(const std::vector<std::string>& entries, const std::string& text);
// Index of the first entry equal to the text (case ignored), -1 when none.
int FindEntryExact(const std::vector<std::string>& entries, const std::string& text);

// --- Tree list -------------------------------------------------------------

// The folders the program relies on by name keep them: true for one of the
// built-in folder names, case ignored.
bool IsBuiltInFolderName(const std::string& name);

// How a dragged entry is placed on a target: inside a folder (1), or beside
// the target under the target's parent (2), which the Control key or a
// target that is no folder asks for.
enum class DropPlacement { IntoFolder = 1, BesideTarget = 2 };
DropPlacement PlacementForDrop(bool targetIsFolder, bool controlKeyDown);

// Delete flags: the entry, its sub-folders, the entries below.
inline constexpr int kDeleteEntry = 1;
inline constexpr int kDeleteSubFolders = 2;
inline constexpr int kDeleteEntries = 4;

inline constexpr const char* kDeleteCaption = "Löschen bestätigen"_cp1252;
// "Wollen Sie den aktuellen Ordner 'X'  wirklich löschen?" (two blanks).
std::string DeleteEntryQuestion(bool isFolder, const std::string& name);
// The sub-folder question for that many sub-folders (singular for one).
std::string DeleteSubFoldersQuestion(int count);
// The question about the entries below (singular for one).
std::string DeleteEntriesQuestion(int count);

// --- Data list -------------------------------------------------------------

inline constexpr int kMinColumnWidth = 60;
inline constexpr int kMaxColumnWidth = 600;
// A stored column width as the list shows it: 60..600 pixels.
int ClampColumnWidth(int width);
// The raw value a double click on a yes/no cell stores: "0" for a value
// that reads as a non-zero integer, "1" for anything else (0, empty, none).
std::string ToggledYesNo(const char* raw);
// The direction a header click sorts in, from the order of the first two
// rows (the engine's compare result): rows running up (< 0) sort down,
// rows running down (> 0) sort up, equal rows keep the column's flag.
bool AscendingAfterCompare(int compareResult, bool compareWorked, bool currentAscending);

} // namespace zelvaro::controls
