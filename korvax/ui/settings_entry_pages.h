#pragma once
// The pages that edit one settings entry in the settings sheet, behind the
// settings list page: data fields (TDBFieldMapPage), the clipboard's
// separators (TSeparatorConf1MapPage), the file export definition
// (TFileExportMapPage), e-mail (TEmailMapPage) and replace
// (TReplaceMapPage). The calculation page is calc_page.h.
//
// Each page holds the entry (or the entry's field list) itself, reads it
// every time it becomes active and writes its controls back every time it is
// left. The controls are mirrored in Controls; the widget shows them and
// writes the user's input straight back. Texts are 1252.

#include "korvax/ui/property_page.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvax {

class TDBManager;
class TUSStrings;
struct TEmailData;
struct TFileExpData;
struct TReplaceData;

// Base of the entry pages: the callback through which a page tells its
// widget that it changed its controls by itself.
class TSettingsEntryPage : public TPropertyPage {
public:
    void SetChangedCallback(std::function<void()> callback) { changed_ = std::move(callback); }

protected:
    void Changed()
    {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

class TDBFieldMapPage : public TSettingsEntryPage {
public:
    struct Controls {
        std::vector<std::string> available; // 100: fields not in the list
        int availableSelection = -1;
        std::vector<std::string> active;    // 101: the field list, in its order
        int activeSelection = -1;
        bool allEnabled = false;    // 106
        bool clearEnabled = false;  // 107
        bool removeEnabled = false; // 102 "<---"
        bool addEnabled = false;    // 103 "--->"
        bool upEnabled = false;     // 104
        bool downEnabled = false;   // 105
    };

    TDBFieldMapPage(TDBManager& db, TUSStrings& fields);

    std::string Title() const override { return "Datenfelder"; }
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }

    void CmAdd();
    void CmRemove();
    void CmUp();
    void CmDown();
    void CmAll();
    void CmClear();
    // A list's selection changed.
    void EnableButtons();

private:
    // The offered fields in field order: all but hidden, running-number and
    // running-total fields.
    std::vector<std::string> OfferedFields() const;

    TDBManager& db_;
    TUSStrings& fields_;
    Controls controls_;
};

class TSeparatorConf1MapPage : public TSettingsEntryPage {
public:
    struct Choice {
        std::string text;
        uint8_t index;
    };
    // The six separators as the sorted lists show them.
    static const std::vector<Choice>& Choices();

    struct Controls {
        int fieldEndItem = -1;  // 100
        int recordEndItem = -1; // 101
    };

    TSeparatorConf1MapPage(uint8_t& recordEnd, uint8_t& fieldEnd);

    std::string Title() const override { return "Separatoren"; }
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }

private:
    uint8_t& recordEnd_;
    uint8_t& fieldEnd_;
    Controls controls_;
};

class TFileExportMapPage : public TSettingsEntryPage {
public:
    TFileExportMapPage(TDBManager& db, TFileExpData& entry);

    std::string Title() const override { return "Bearbeiten"; }
    bool HasHelp() const override { return true; }
    void Help() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    // "Bearbeiten...": the merge library edits the definition in a temporary
    // file; the entry keeps its bytes when it fails.
    void CmEdit();

private:
    TDBManager& db_;
    TFileExpData& entry_;
};

class TEmailMapPage : public TSettingsEntryPage {
public:
    struct Controls {
        std::string subject;  // 100
        std::string message;  // 101
        bool spooler = false; // 102, hidden: passes the bit through
        bool attachment = false; // 103
        bool templateFile = false; // 104
        std::string attachmentPath; // 105
    };
    using FileChooser = std::function<bool(std::string& path)>;

    explicit TEmailMapPage(TEmailData& entry);

    std::string Title() const override { return "Email-Einstellungen"; }
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    Controls& State() { return controls_; }
    // "...": chooses the attachment file.
    void CmBrowse();
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

private:
    TEmailData& entry_;
    Controls controls_;
    FileChooser chooseFile_;
};

class TReplaceMapPage : public TSettingsEntryPage {
public:
    explicit TReplaceMapPage(TReplaceData& entry);

    std::string Title() const override { return "Ersetzen-Einstellungen"; }
    bool HasHelp() const override { return true; }
    void Help() override;
    void SetActive() override;
    bool KillActive() override;
    QWidget* CreatePageWidget(QWidget* parent) override;

    std::string& Text() { return text_; }

private:
    TReplaceData& entry_;
    std::string text_;
};

// The page factory of the settings lists (installed by InstallUiHooks).
void InstallSettingsPages();
void UninstallSettingsPages();

} // namespace korvax
