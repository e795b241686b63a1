// The password prompt that opening an encrypted database file brings up,
// answered by the user on the offscreen prompt through KORVAX_OpenDB.

#include "korvax/core/db_manager.h"
#include "korvax/core/db_pool.h"
#include "korvax/korvax.h"
#include "korvax/ui/qt_ui_services.h"
#include "platform/temp_files.h"
#include "widget_test.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace korvax {
namespace {

using test::OnModal;

// SetUp leaves a closed, encrypted file with one record and the password "richtig". A test queues
// its answers with Answer and then calls Open, which blocks while prompts are shown. The lists of
// captions, texts, limits and echo modes get one entry for each prompt, so their length also tells
// how many appeared.
class PasswordPromptOnOpening : public test::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        InstallQtUiServices();
        KORVAX_CloseAllDBs();
        folder_ = zlv::makeTempFolder("korvax-ui-");
        ASSERT_FALSE(folder_.empty());
        // The name is appended directly, so the folder returned by makeTempFolder has to end with
        // a separator.
        file_ = folder_ + "geheim.dbd";
        KORVAX_DB db = KORVAX_OpenDB(file_.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0);
        ASSERT_NE(db, nullptr);
        FieldDesc desc{};
        desc.maxLength = -1;
        desc.decimals = 2;
        desc.allowEmpty = desc.allowDuplicates = 1;
        desc.name = "Name";
        desc.caption = "Name";
        ASSERT_EQ(KORVAX_AddField(db, &desc, -1, 1), 1);
        record_ = KORVAX_AddRecord(db, -2, "Meier", 0, nullptr, -1, 0, nullptr);
        ASSERT_EQ(KORVAX_SetData(db, 0, "Meier GmbH", record_, 0, nullptr, nullptr), 1);
        // The password must be set before the close, so that the file left on disk is an encrypted
        // one and the next opening has to ask.
        ASSERT_EQ(KORVAX_SetPWDAndCompression(db, "richtig", 1), 1);
        ASSERT_EQ(KORVAX_CloseDB(db), 1);
        // Only the user can tell the password now.
        TDBPoolManager::Instance().PasswordSessions().clear();
    }
    void TearDown() override
    {
        // The file is closed before its folder is removed, and the remembered passwords are
        // dropped so that a later test does not open a file without being asked.
        KORVAX_CloseAllDBs();
        TDBPoolManager::Instance().PasswordSessions().clear();
        zlv::removeTree(folder_);
        WidgetTest::TearDown();
    }

    // Answers the prompts in turn: a text to type and OK, or null for
    // "Abbruch". Each prompt's caption, text and edit limit are kept.
    void Answer(std::vector<const char*> answers)
    {
        answers_ = std::move(answers);
        next_ = 0;
        AnswerNext();
    }
    // Handles one prompt and then arms itself for the next from inside the handler. This is needed
    // because one KORVAX_OpenDB call shows all the prompts in a row, and the test gets no control
    // back between them.
    void AnswerNext()
    {
        // Ends the chain once the answers are used up; no further handler is armed.
        if (next_ >= answers_.size()) return;
        OnModal<QDialog>([this](QDialog* prompt) {
            captions << prompt->windowTitle();
            texts << prompt->findChild<QLabel*>(QStringLiteral("prompt"))->text();
            auto* edit = prompt->findChild<QLineEdit*>(QStringLiteral("password"));
            limits << edit->maxLength();
            // The parentheses are required, because << binds more tightly than ==.
            echo << (edit->echoMode() == QLineEdit::Password);
            // The index moves on here, so that the AnswerNext call at the end of the handler
            // already sees the following answer.
            const char* answer = answers_[next_++];
            if (answer) {
                QTest::keyClicks(edit, QString::fromLatin1(answer));
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::mouseClick(prompt->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
            }
            // Even a wrong password closes the prompt. Asking again means a new prompt, not the
            // same one staying open.
            EXPECT_FALSE(prompt->isVisible());
            AnswerNext();   // waits for the prompt that may come next
        });
    }
    // The same arguments as in SetUp, now on a file that exists and is encrypted.
    KORVAX_DB Open() { return KORVAX_OpenDB(file_.c_str(), nullptr, 1, 0, nullptr, 1, 0, 0); }

    std::string folder_;
    std::string file_;
    // The record's id from before the file was closed. Reading with it after reopening also checks
    // that ids survive in the file.
    int32_t record_ = -1;
    std::vector<const char*> answers_;
    size_t next_ = 0;
    QStringList captions;
    QStringList texts;
    QList<int> limits;
    QList<bool> echo;
};

TEST_F(PasswordPromptOnOpening, AsksAgainAfterAWrongOrEmptyPasswordUntilTheRightOne)
{
    // The application name becomes the prompt's caption. It outlives the test, so it is set back
    // at the end.
    KORVAX_SetApplicationName("Zelvaro");
    // Empty and wrong are both refused without ending the opening, so three prompts are expected
    // in all.
    Answer({"", "falsch", "richtig"});
    KORVAX_DB db = Open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(captions, (QStringList{"Zelvaro", "Zelvaro", "Zelvaro"}));
    // value(0) yields an empty string when no prompt appeared, so the comparison fails normally
    // instead of reading past the list.
    EXPECT_EQ(texts.value(0), QString::fromUtf8("Bitte geben Sie das Paßwort ein:"));
    EXPECT_EQ(limits, (QList<int>{31, 31, 31}));
    EXPECT_EQ(echo, (QList<bool>{true, true, true}));
    EXPECT_STREQ(KORVAX_GetData(db, 0, record_, 1, 0), "Meier GmbH");
    EXPECT_EQ(reinterpret_cast<TDBManager*>(db)->Password(), "richtig");
    KORVAX_SetApplicationName("Korvax Version 1.0");
}

TEST_F(PasswordPromptOnOpening, CancelFailsTheOpenWithError25)
{
    // The wrong entry comes first, so the test shows that Cancel also works on a repeated prompt
    // and not just on the first.
    Answer({"falsch", nullptr});
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(KORVAX_GetLastError(), 25);
    EXPECT_EQ(captions.size(), 2);
    // A cancelled opening must not leave a half-opened database behind in the pool.
    EXPECT_EQ(KORVAX_GetDBCount(), 0);
}

} // namespace
} // namespace korvax
