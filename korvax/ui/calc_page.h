#pragma once
// TCalcMapPage: the page on which a user writes and tries out the script of
// a calculation setting. Five palettes offer the data fields, the functions,
// the operators and the statement forms of the query language; "Einfügen"
// puts the chosen item into the script at the caret. "Testen" parses the
// script, points at a parse error, and runs it on the current entry or on
// every entry in test mode: nothing is written, no file, no clipboard, no
// field. Four switches in korvax.ini (section CALC) remember which function
// groups the palette shows.
//
// The controls are mirrored in Controls; the widget shows them and writes the
// user's input straight back. Texts are 1252; positions in the script are
// byte positions (one character each).

#include "korvax/ui/settings_entry_pages.h"

#include <string>
#include <vector>

namespace korvax {

struct TCalcData;

class TCalcMapPage : public TSettingsEntryPage {
public:
    enum class ItemKind { Field, Function, Operator };
    struct PaletteItem {
        std::string text;
        ItemKind kind = ItemKind::Operator;
        int arguments = 0;    // functions: the empty slots laid out
        bool brackets = false; // "Field": its argument goes in []
    };
    struct Palette {
        std::vector<PaletteItem> items; // sorted
        int selection = -1;
    };
    enum PaletteId { kFields, kFunctions, kComparisons, kLogic, kArithmetic, kPaletteCount };

    struct Controls {
        Palette palettes[kPaletteCount];
        bool math = true;     // 117
        bool database = true; // 118
        bool date = true;     // 119
        bool strings = true;  // 120
        std::string script;   // 115
        size_t selectionStart = 0;
        size_t selectionEnd = 0;
        bool allRecords = false; // 122
        // Raised when the page wants the script editor focused (after a
        // test); the widget compares it with the value it saw last.
        int focusScript = 0;
    };

    TCalcMapPage(TDBManager& db, TCalcData& entry);

    std::string Title() const override { return "Bearbeiten"; }
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetupWindow() override;
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }

    // "Einfügen" of a palette.
    void InsertText(PaletteId palette);
    // A group check box was clicked.
    void FillPalettes();
    // "&Testen".
    void CmTest();

    // The ini file of the four switches: korvax.ini beside the host program,
    // unless a test names another (empty: back to the default).
    static void SetSettingsFile(const std::string& path);
    static std::string SettingsFile();

private:
    void Inform(const std::string& text, const std::string& caption) const;

    TDBManager& db_;
    TCalcData& entry_;
    Controls controls_;
};

} // namespace korvax
