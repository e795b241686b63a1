#pragma once
// Day.month.year texts, the Gregorian calendar rules, yyyymmdd numbers and
// rounding to a whole number. Every date text the program writes or reads
// uses "." as its separator, whatever the regional date separator is, so the
// program always reads its own dates back.

#include <ctime>
#include <string>

namespace zelvaro {

// Splits at "." (blanks trimmed, runs of "." collapsed): day, month and year.
// True and local midnight of that day in out; an absent or empty text, fewer
// than three parts or a day that does not exist (31.2., 0.5., month 13, a
// year outside 1..9999) give false and the current time in out.
bool ParseDatum(const char* text, std::time_t& out);
// "%02d.%02d.%d": 05.01.2007.
bool FormatDatum(std::time_t time, std::string& out);

bool IsSchaltjahr(int year);
// 28/29 for February, 30 for April, June, September and November, 31 for
// every other number (also those outside 1..12).
int GetTageImMonat(int year, int month);

// yyyymmdd as d.m.yyyy without leading zeros, dropping parts out of range:
// 20070105 gives 5.1.2007, 20070100 gives 1.2007. A null buffer gives an
// empty text. The buffer must hold 16 bytes.
char* FormatDatumsZahl(long number, char* buffer);

// Rounds half away from zero: 2.5 gives 3, -1.5 gives -2, -1.7 gives -2.
// Values beyond the int range give its nearest end.
int Runden(double value);

// Shows the program's help, the pages of the folder "zlv" beside the
// program, at the page of a context (the contents for -1 and any context
// without a page of its own) with the desktop's viewer. When no help is
// installed or no viewer can show it, a message says so; 0 then, else 1.
int ShowProgramHelp(void* owner, int context);
// The page of the help folder that explains a context's window.
const char* ProgramHelpPage(int context);

} // namespace zelvaro
