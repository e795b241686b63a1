/*
 * Runs the file, folder, colour and font choosers against live Qt dialogs, with a callback in the
 * place of the user. OnModal has to be set up before the chooser is called, because that call
 * blocks until its dialog is closed. The callback reads what the dialog shows, makes a choice and
 * accepts or rejects, and the test then checks the return value and the argument passed by
 * reference. The FileDialogs cases share a small temporary folder, and the filter conversion is
 * tested without a dialog.
 */
#include "korvax/ui/common_dialogs.h"

#include "korvax/ui/dialog_texts.h"
#include "korvax/ui/window_helpers.h"
#include "platform/temp_files.h"
#include "widget_test.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>

#include <fstream>
#include <sys/stat.h>

namespace korvax {
namespace {

using test::OnModal;
using test::WidgetTest;

TEST(QtFileFilter, TurnsBarPairsIntoQtFilters)
{
    struct Case {
        const char* filter;
        const char* qt;
    };
    // Each pair of name and patterns becomes one Qt filter. A pattern list already in the name is
    // replaced by one built from the patterns, with spaces for semicolons, and a name without one
    // gets it added. The closing bar may be absent, and a name without patterns is dropped. The
    // input is single-byte text, while the expected value is UTF-8.
    const Case cases[] = {
        {"Unterst\xFCtzte Formate(*.dbd;*.imp)|*.dbd;*.imp|DQV-Datenbanken(*.dbd)|*.dbd|",
         "Unterstützte Formate (*.dbd *.imp);;DQV-Datenbanken (*.dbd)"},
        {"Korvax Database (*.dbd)|*.dbd|", "Korvax Database (*.dbd)"},
        {"Alle Dateien|*.*|", "Alle Dateien (*.*)"},
        {"Texte|*.txt; *.csv", "Texte (*.txt *.csv)"},
        {"", ""},
        {"Name ohne Muster|", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.filter), QString::fromUtf8(c.qt)) << c.filter;
}

class FileDialogs : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        folder = zlv::makeTempFolder("korvax-ui-");
        ASSERT_FALSE(folder.empty());
        // Qt reports folders without a closing slash, so the comparisons need this form. The check
        // above must come first, since pop_back on an empty string is undefined. TearDown adds the
        // slash again.
        folder.pop_back();  // without the trailing "/"
        for (const char* name : {"a.dbd", "B.DBD", "c.txt"}) std::ofstream(folder + "/" + name) << "x";
        ::mkdir((folder + "/Unterordner").c_str(), 0700);
    }
    void TearDown() override
    {
        zlv::removeTree(folder + "/");
        WidgetTest::TearDown();
    }
    static QString FileNameField(QFileDialog* dialog)
    {
        // This is the object name inside Qt's own file dialog. A native system dialog has no such
        // child, and the marker text returned then cannot be mistaken for an empty field.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    static void TypeFileName(QFileDialog* dialog, const QString& text)
    {
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(text);
    }

    // Without a closing slash, unlike the value makeTempFolder returns.
    std::string folder;
};

TEST_F(FileDialogs, OpenGivesTheChosenPath)
{
    std::string path;
    QStringList filters;
    QString title;
    QString shownFolder;
    // Everything shown is copied into locals inside the callback, because the dialog is only
    // certain to exist while it runs.
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        shownFolder = dialog->directory().absolutePath();
        TypeFileName(dialog, QStringLiteral("a.dbd"));
        // QFileDialog declares accept as protected, so it is called through the public one of
        // QDialog. The call is virtual and still ends in the override.
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the choice
    });
    // Without a title the dialog is headed "Öffnen", and the bare file name typed above comes back
    // with its full path.
    EXPECT_TRUE(FileOpenSaveDlg(nullptr, path, true, "DQV-Datenbanken(*.dbd)|*.dbd|Alle|*.*|", nullptr,
                                kFileMustExist, folder.c_str(), nullptr));
    EXPECT_EQ(path, folder + "/a.dbd");
    EXPECT_EQ(filters, (QStringList{QStringLiteral("DQV-Datenbanken (*.dbd)"), QStringLiteral("Alle (*.*)")}));
    EXPECT_EQ(title, QString::fromUtf8("Öffnen"));
    EXPECT_EQ(shownFolder, QString::fromStdString(folder));
}

TEST_F(FileDialogs, QtsOwnTextsReadGerman)
{
    // The translation files belong to the Qt installation, so a machine without them skips this
    // test instead of failing it.
    if (!LoadQtGermanTexts()) GTEST_SKIP() << "Qt's German translations are not installed";
    QString cancel;
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
        dialog->reject();
    });
    std::string path;
    EXPECT_FALSE(FileOpenSaveDlg(nullptr, path, true, "", nullptr, 0, folder.c_str(), nullptr));
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
}

TEST_F(FileDialogs, TheProposedNameIsCleanedAndCancelKeepsTheBuffer)
{
    // The characters < > and ? are removed from the proposal, which leaves "Bericht1.pdf". Only
    // the text shown is cleaned: after a cancel the caller's path still has its old value.
    std::string path = folder + "/Bericht<1>?.pdf";
    const std::string before = path;
    QString proposed;
    QString title;
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = FileNameField(dialog);
        title = dialog->windowTitle();
        dialog->reject();
    });
    EXPECT_FALSE(FileOpenSaveDlg(nullptr, path, false, "PDF|*.pdf|", "pdf", 0, nullptr, "Exportieren"));
    EXPECT_EQ(proposed, QStringLiteral("Bericht1.pdf"));
    EXPECT_EQ(title, QStringLiteral("Exportieren"));
    EXPECT_EQ(path, before);
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndDropsOverlongProposals)
{
    // A name of 260 characters is not proposed at all, neither whole nor shortened, and the field
    // starts out empty.
    std::string path = folder + "/" + std::string(260, 'x');
    QString proposed;
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = FileNameField(dialog);
        TypeFileName(dialog, QStringLiteral("neu"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the choice
    });
    // The typed "neu" has no extension, so the "dbd" passed here is added to it.
    EXPECT_TRUE(FileOpenSaveDlg(nullptr, path, false, "", "dbd", 0, folder.c_str(), nullptr));
    EXPECT_EQ(proposed, QString());
    EXPECT_EQ(path, folder + "/neu.dbd");
}

TEST_F(FileDialogs, SelectFilesGivesFullPathsInTheDialogsOrder)
{
    // The old entry shows that the result replaces the list and is not appended to it.
    std::vector<std::string> files{"old"};
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        TypeFileName(dialog, QStringLiteral("c.txt"));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the choice
    });
    EXPECT_TRUE(SelectFilesDlg(files, nullptr, "", folder.c_str()));
    EXPECT_EQ(files, (std::vector<std::string>{folder + "/c.txt"}));

    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        // Several names are typed in quotes with spaces between them. The result follows this
        // order and is not sorted by name.
        TypeFileName(dialog, QStringLiteral("\"c.txt\" \"a.dbd\" \"B.DBD\""));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the choice
    });
    EXPECT_TRUE(SelectFilesDlg(files, nullptr, "", folder.c_str()));
    EXPECT_EQ(files, (std::vector<std::string>{folder + "/c.txt", folder + "/a.dbd", folder + "/B.DBD"}));

    OnModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Cancelling empties the list, unlike FileOpenSaveDlg, which leaves its path alone. A caller
    // that needs the earlier selection must keep a copy.
    EXPECT_FALSE(SelectFilesDlg(files, nullptr, "", folder.c_str()));
    EXPECT_TRUE(files.empty());
}

TEST_F(FileDialogs, BrowseForFolderStartsAtTheTrimmedPath)
{
    // The blanks on both sides and the doubled slash must go before the path can serve as the
    // starting folder. Accepting without a further choice then returns this trimmed form.
    std::string path = "  " + folder + "/Unterordner//  ";
    QString shownFolder;
    QString title;
    OnModal<QFileDialog>([&](QFileDialog* dialog) {
        shownFolder = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which checks the choice
    });
    EXPECT_TRUE(BrowseForFolder(nullptr, path, nullptr));
    EXPECT_EQ(shownFolder, QString::fromStdString(folder + "/Unterordner"));
    EXPECT_EQ(title, QString::fromUtf8("Wählen Sie ein Verzeichnis aus:"));
    EXPECT_EQ(path, folder + "/Unterordner");

    OnModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    // Cancelling returns false and keeps the path from the first call.
    EXPECT_FALSE(BrowseForFolder(nullptr, path, "Sicherungsordner"));
    EXPECT_EQ(path, folder + "/Unterordner");
}

TEST_F(WidgetTest, ColourChooserStartsAtTheColourWithGreyCustomColours)
{
    // Red is in the lowest byte here, whereas QColor takes red first. So 0x336699 is shown as
    // QColor(0x99, 0x66, 0x33), and the choice QColor(1, 2, 3) comes back as 0x00030201.
    uint32_t colour = 0x00336699;  // blue 0x33, green 0x66, red 0x99
    QColor shown;
    OnModal<QColorDialog>([&](QColorDialog* dialog) {
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });
    EXPECT_TRUE(ChooseColorDlg(nullptr, colour));
    EXPECT_EQ(shown, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(colour, 0x00030201u);
    // The custom colours are greys in steps of 16, so index 1 gives 0x10 and index 15 gives 0xF0.
    // Index 0 is the exception with 1 instead of 0.
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 1, 1));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(0xF0, 0xF0, 0xF0));

    // What the user makes of the custom colours stays.
    QColorDialog::setCustomColor(3, QColor(9, 9, 9));
    // Qt keeps the custom colours for the whole program and not per dialog, so a second call that
    // filled in the greys again would overwrite the changed one.
    OnModal<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(ChooseColorDlg(nullptr, colour));
    EXPECT_EQ(colour, 0x00030201u);
    EXPECT_EQ(QColorDialog::customColor(3), QColor(9, 9, 9));
}

TEST_F(WidgetTest, FontChooserWritesTheChoiceBack)
{
    TFontRecord record;
    InitFontRecord(record, 12, false, "Liberation Sans");
    // Kept so that a cancelled dialog can be shown to leave the flags as they were.
    const TFontRecord before = record;
    QFont shown;
    OnModal<QFontDialog>([&](QFontDialog* dialog) {
        shown = dialog->currentFont();
        dialog->reject();
    });
    EXPECT_FALSE(ChooseFontDlg(nullptr, record));
    EXPECT_EQ(shown.family(), QStringLiteral("Liberation Sans"));
    EXPECT_NEAR(shown.pointSizeF(), 12.0, 0.5);
    EXPECT_EQ(record.Flags, before.Flags);  // unchanged, without the added flag

    OnModal<QFontDialog>([&](QFontDialog* dialog) {
        // Differs from the record in family, size, weight and slant, so each of these must be
        // carried back.
        QFont font(QStringLiteral("Liberation Serif"), 14, QFont::Bold, true);
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    EXPECT_TRUE(ChooseFontDlg(nullptr, record));
    EXPECT_EQ(record.Flags, 0x10143u);
    EXPECT_EQ(FaceName(record.LogFont), "Liberation Serif");
    // The size is stored in tenths of a point, so 14 points become 140.
    EXPECT_EQ(record.PointSize, 140);
    // The height is negative and in screen pixels. At 96 pixels per inch, 14 * 96 / 72 is 18.67,
    // which rounds to a height of -19.
    EXPECT_EQ(record.LogFont.lfHeight, -MulDiv(14, ScreenPixelsPerInchY(), 72));
    EXPECT_EQ(record.LogFont.lfWeight, 700);
    EXPECT_EQ(record.LogFont.lfItalic, 1);
    EXPECT_EQ(record.LogFont.lfOutPrecision, 11);  // the rest of the record stays
}

} // namespace
} // namespace korvax
