#pragma once
// Help, starting programs, error texts, the cancel poll and system facts.
// Everything that reaches the user goes through the UI services; programs are
// started with an argument vector, never through a shell.

#include <cstdint>
#include <string>

namespace korvax {

// Shows a help file at a context (-1: the index of an HTML help file, the
// contents of any other). Nothing happens for an empty name.
void ShowHelp(void* owner, const std::string& helpFile, int32_t context);

// Runs a program with its parameters (split into arguments at blanks, double
// quotes grouping), or hands a document or address to the desktop's program
// for it. With wait set a started program is waited for. On failure a message
// box "Error" names the file, the parameters and the reason. An empty file
// means the parameters name what to open. A started program runs in the
// folder when one is given; the show mode has no counterpart here.
bool ShellExecuteWait(const std::string& file, const std::string& parameters, const std::string& folder,
                      int show, int ignored, const std::string& verb, bool wait, void* owner);

// The reason texts of ShellExecuteWait, by Windows shell result (empty for
// any other result).
std::string ShellErrorText(int result);

// The engine's own error number for a cancelled action.
constexpr int kActionCancelled = 1000000;

// The text of an error number (errno values; kActionCancelled has its own
// German or English text). False, with the text empty, when the number has
// no text.
bool GetErrorText(int number, std::string& text);
// The text of the last error (errno); false without touching the text when
// there is none.
bool GetLastErrorText(std::string& text);

// Polled between steps of long operations: false, with the flag set, once the
// user asked to cancel.
bool PeekCancelMessage(bool* cancel);
bool PumpMessage(bool* cancel);

// System facts, filled at construction.
struct TSystemInfo {
    TSystemInfo();

    // Folder of the running program, ending with "/".
    std::string programFolder;
    // The screen is the UI layer's business; the base library leaves these 0.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t workArea[4] = {0, 0, 0, 0};
    int32_t maxTrackWidth = 0;
    int32_t maxTrackHeight = 0;
    int32_t colourBits = 0;
    // No system or Windows folder exists here: both empty.
    std::string systemFolder;
    std::string windowsFolder;
    std::string programFolderText;
    bool hasSystemFolder = false;
    char dateSeparator[2] = {'.', 0};
    char decimalSeparator[2] = {',', 0};
    char timeSeparator[2] = {':', 0};
};

} // namespace korvax
