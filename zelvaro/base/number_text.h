#pragma once
// Numbers and dates as the German texts the program shows, stores in filter
// texts and reads back: decimal comma, "." between thousands, day.month.year.
// Every conversion runs in the "C" locale whatever the process locale is.

#include <cstdint>
#include <ctime>
#include <string>

#include "zelvaro/base/mystring.h"

namespace zelvaro {

// "," taken as the decimal point; the leading number of the text (leading
// white space skipped), 0 when there is none. Thousands dots are not removed.
double ParseNumber(const char* text);
// The value rounded to that many decimals (0..20) through its fixed-point
// text; an exact half goes away from zero (0.125 gives 0.13), as the C runtime
// of the Windows system did.
double RoundNumber(double value, int decimals);
// The value in fixed-point notation with that many decimals and a point,
// rounded as RoundNumber.
std::string FormatFixed(double value, int decimals);
// The whole hundredths FormatFixed(value, 2) shows, with their sign ("-0.00"
// gives 0), worked out without the text; false for a value that is not
// finite or not below 10^13 in size, where only the text tells.
bool FixedHundredths(double value, int64_t& cents);
// Trims the text and puts a "." between the thousands of its integer part
// (the decimal separator is ","): 1234567,891 gives 1.234.567,891.
void GroupThousands(std::string& text);
// Digits with at most one decimal point or comma; blanks and tabs at the ends
// are allowed, signs and thousands dots are not. The empty text is a number.
bool IsNumberText(mystring text);
// True for the empty text; false for null.
bool IsAllDigits(const char* text);
void RemoveChar(const mystring& text, mystring& out, char ch);
void ReplaceChar(const mystring& text, mystring& out, char from, char to);
// "%02d.%02d.%d" of the local date.
void FormatDateDMY(std::string& out, std::time_t time);
// "<prefix> h:mm:ss".
void FormatDuration(int seconds, std::string& out, const char* prefix);

// FormatFixed, with localize the point becomes the regional decimal
// separator, and then with group the thousands are grouped (GroupThousands).
std::string FormatNumber(double value, int decimals, bool localize, bool group);
// FormatNumber's localizing of a fixed-point text: the regional decimal
// separator for the point, then the thousands grouped when asked.
std::string LocalizeNumber(std::string text, bool group);
// A typed number text: dots removed when asked, "," read as the decimal
// point, rounded to the decimals; an empty text gives 0.
double ReadNumberText(const std::string& text, int decimals, bool removeDots);

// Cuts the character from both ends (mode 0), the start (1) or the end (2).
std::string TrimChar(const std::string& text, int mode, char ch);

} // namespace zelvaro
