/*
 * Runs Qt's colour, font, file and folder dialogs modally and translates between the engine's
 * stored values and Qt's types. A chooser calls LoadQtGermanTexts, builds its dialog from what the
 * caller passed, executes it and hands the choice back only once it was accepted. Cancelling
 * therefore leaves the caller's value alone, except in SelectFilesDlg, which empties its list at
 * the start. The two dialogs that take a filter string pass it through QtFileFilter first.
 */
#include "korvax/ui/common_dialogs.h"

#include "korvax/base/text_helpers.h"
#include "korvax/ui/dialog_strings.h"
#include "korvax/ui/dialog_texts.h"
#include "korvax/ui/parent_window.h"
#include "korvax/ui/qt_text.h"
#include "korvax/ui/window_helpers.h"
#include "platform/cp1252_literal.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korvax {

namespace {

// Red sits in the lowest byte, so 0x00FF8000 becomes red 0, green 128 and blue 255. The top byte
// is ignored.
QColor ColourFromRef(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The inverse of ColourFromRef; alpha is dropped and the top byte comes out as zero.
uint32_t RefFromColour(const QColor& colour)
{
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8
         | static_cast<uint32_t>(colour.blue()) << 16;
}

// The 16 custom colours are greys, set once; what the user makes of them
// stays for the rest of the process.
void SetUpCustomColours()
{
    static bool done = false;
    if (done) return;
    done = true;
    QColorDialog::setCustomColor(0, ColourFromRef(0x010101));
    // The factor raises the three channels together, from 0x101010 at 1 to 0xF0F0F0 at 15. No
    // channel passes 0xFF, so nothing carries into its neighbour.
    for (int i = 1; i < 16; ++i) QColorDialog::setCustomColor(i, ColourFromRef(0x101010u * static_cast<uint32_t>(i)));
}

QFont FontFromRecord(const TFontRecord& record)
{
    // A height of -16 at 96 pixels per inch gives 16 * 72 / 96 = 12 points. A height of zero takes
    // neither branch and leaves Qt's default size.
    const TLogFont& logFont = record.LogFont;
    QFont font(ToQString(FaceName(logFont)));
    // A negative height is the character height in pixels, a positive one the
    // cell height; both are shown as points on the screen.
    if (logFont.lfHeight < 0)
        font.setPointSizeF(-logFont.lfHeight * 72.0 / ScreenPixelsPerInchY());
    else if (logFont.lfHeight > 0)
        font.setPixelSize(logFont.lfHeight);
    // A weight of zero or less keeps the default; larger ones are held within 1 to 1000.
    if (logFont.lfWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

void FontIntoRecord(const QFont& font, TFontRecord& record)
{
    TLogFont& logFont = record.LogFont;
    // pointSizeF is -1 for a font sized in pixels, so the points are then worked out from the
    // pixel size.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / ScreenPixelsPerInchY();
    record.PointSize = static_cast<int32_t>(std::lround(points * 10));
    // PointSize counts tenths of a point, hence 720 for 72 points per inch. 12 points are stored
    // as 120, and 120 * 96 / 720 = 16 gives the height -16, which FontFromRecord turns back into
    // 12 points.
    logFont.lfHeight = -MulDiv(record.PointSize, ScreenPixelsPerInchY(), 720);
    logFont.lfWeight = font.weight();
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    const std::string face = FromQString(font.family());
    // Clearing the whole array and copying at most its size less one keeps a terminating zero; a
    // longer family name is cut.
    std::memset(logFont.lfFaceName, 0, sizeof logFont.lfFaceName);
    std::memcpy(logFont.lfFaceName, face.data(), std::min(face.size(), sizeof logFont.lfFaceName - 1));
}

QString PathText(const char* text) { return text ? ToQString(text) : QString(); }

} // namespace

bool ChooseColorDlg(QWidget* parent, uint32_t& colour)
{
    SetUpCustomColours();
    LoadQtGermanTexts();
    QColorDialog dialog(ColourFromRef(colour), DialogOwner(parent));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    colour = RefFromColour(dialog.selectedColor());
    return true;
}

bool ChooseFontDlg(QWidget* parent, TFontRecord& record)
{
    // Working on a copy keeps the caller's record, Flags included, unchanged on cancel. Members
    // that FontIntoRecord does not write carry over.
    TFontRecord copy = record;
    copy.Flags |= 0x40;
    LoadQtGermanTexts();
    QFontDialog dialog(FontFromRecord(copy), DialogOwner(parent));
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (copy.Flags & 0x20000) options |= QFontDialog::ScalableFonts;
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted) return false;
    FontIntoRecord(dialog.selectedFont(), copy);
    record = copy;
    return true;
}

QString QtFileFilter(std::string_view filter)
{
    QStringList parts;
    size_t at = 0;
    std::vector<std::string_view> pieces;
    // A closing bar adds no empty piece, because the loop ends when the position reaches the size.
    // An empty piece between two bars is kept, so names and patterns stay paired.
    while (at < filter.size()) {
        size_t bar = filter.find('|', at);
        if (bar == std::string_view::npos) bar = filter.size();
        pieces.push_back(filter.substr(at, bar - at));
        at = bar + 1;
    }
    // A last name without patterns after it is dropped.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        std::string name(pieces[i]);
        // Qt reads the patterns from the last bracket of the name, blank
        // separated, so a bracket the name already has is rebuilt.
        if (!name.empty() && name.back() == ')') {
            // Cutting at the last bracket keeps earlier ones: "Bilder (alt) (*.bmp)" becomes
            // "Bilder (alt)" once the blanks at the end are gone.
            const size_t open = name.rfind('(');
            if (open != std::string::npos) name.erase(open);
        }
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // "*.a; *.b" becomes "*.a *.b". The pieces are trimmed because a blank is the separator in
        // Qt's form.
        QStringList patterns = ToQString(pieces[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) pattern = pattern.trimmed();
        parts << ToQString(name) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return parts.join(QStringLiteral(";;"));
}

bool FileOpenSaveDlg(QWidget* parent, std::string& path, bool open, const std::string& filter,
                     const char* defaultExtension, uint32_t flags, const char* initialFolder, const char* title)
{
    LoadQtGermanTexts();
    QFileDialog dialog(DialogOwner(parent));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so a save without the flag has to switch that off.
    if (!open && !(flags & kFileOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const bool german = IsGermanSystem();
    dialog.setWindowTitle(title ? ToQString(title)
                                : QString::fromUtf8(open ? (german ? "Öffnen" : "Open")
                                                         : (german ? "Speichern unter" : "Save As")));
    const QString nameFilter = QtFileFilter(filter);
    if (!nameFilter.isEmpty()) dialog.setNameFilter(nameFilter);
    // An extension of "*" sets no suffix, just like null.
    if (defaultExtension && std::strcmp(defaultExtension, "*") != 0) {
        QString suffix = ToQString(defaultExtension);
        while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
    }
    // The folder is set before the proposed file: an absolute path given to selectFile moves the
    // dialog to its own folder and so wins over the initial one.
    if (initialFolder) dialog.setDirectory(PathText(initialFolder));

    // Only the name part is cleaned: on this system "/" separates the folders
    // of a proposed path.
    if (path.size() < 260 && !path.empty()) {
        // The folder part keeps its slash, so that folder + name gives the path again, as "/tmp/"
        // and "a.txt" from "/tmp/a.txt".
        const size_t slash = path.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        StripInvalidFileNameChars(name, false);
        dialog.selectFile(ToQString(folder + name));
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = FromQString(chosen.first());
    return true;
}

bool BrowseForFolder(QWidget* parent, std::string& path, const char* title)
{
    LoadQtGermanTexts();
    QFileDialog dialog(DialogOwner(parent));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(title ? ToQString(title) : ToQString("Wählen Sie ein Verzeichnis aus:"_cp1252));
    // The start folder is tidied in a copy, so a cancelled dialog leaves the path exactly as it
    // was passed.
    std::string start = path;
    const auto notBlank = [](char c) { return c != ' '; };
    start.erase(start.begin(), std::find_if(start.begin(), start.end(), notBlank));
    // base() of the reverse search points just behind the last character that is not blank. After
    // the loop below, "/data/x/ " has become "/data/x", while a lone "/" stays because one
    // character is always kept.
    start.erase(std::find_if(start.rbegin(), start.rend(), notBlank).base(), start.end());
    while (start.size() > 1 && (start.back() == '/' || start.back() == '\\')) start.pop_back();
    if (!start.empty()) dialog.setDirectory(ToQString(start));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    path = FromQString(chosen.first());
    return true;
}

bool SelectFilesDlg(std::vector<std::string>& files, QWidget* parent, const std::string& filter,
                    const char* initialFolder)
{
    // The list is emptied before the dialog opens, so it is also empty after a cancel.
    files.clear();
    LoadQtGermanTexts();
    QFileDialog dialog(DialogOwner(parent));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QString nameFilter = QtFileFilter(filter);
    if (!nameFilter.isEmpty()) dialog.setNameFilter(nameFilter);
    if (initialFolder) dialog.setDirectory(PathText(initialFolder));
    if (dialog.exec() != QDialog::Accepted) return false;
    for (const QString& file : dialog.selectedFiles()) files.push_back(FromQString(file));
    return true;
}

} // namespace korvax
