// The statement dialogs offscreen over a company built by the test: the file
// button fills the list, picking the finance account and "Importieren" post
// into the batch and advance the booking form's receipt counter; loading an
// open statement booking into the simple form brings up the assistant, whose
// "Einfügen" completes the other open entries.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>

#include "../../data/widget_company.h"
#include "zelvaro/forms/bookings/search_dialogs.h"
#include "zelvaro/forms/statements/statement_dialogs.h"
#include "zelvaro/data/korvax_api.h"
#include "zelvaro/data/buchung.h"
#include "zelvaro/shell/commands.h"
#include "zelvaro/widgets/data_list.h"
#include "zelvaro/widgets/qt_shell.h"

namespace zlvtest {
namespace {

using namespace zelvaro::bookings;
using namespace zelvaro::statements;
using zelvaro::ToQ;

// The initialiser runs before the tests start, so the offscreen application is set up before a
// fixture creates widgets. Nothing reads the pointer, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const environment =
    OffscreenApplication("zelvaro_forms_statements_test");

// One object serves both prompt interfaces, so the booking form and the statement dialogs report
// into the same message list. The replies are fixed, and no prompt waits for a user.
class Answers : public BookingPrompts, public StatementPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    // Answers without recording the text: messages holds what came through Message and AskYesNo,
    // not the questions put here.
    zlv::MessageAnswer Question(const std::string&, zlv::MessageButtons) override { return zlv::MessageAnswer::Yes; }
    bool Hint(int) override { return true; }
    bool AskYesNo(const std::string& text) override
    {
        // Recorded before it is declined, so a refused question can still be found in messages.
        messages.push_back(text);
        return false;
    }
    std::vector<std::string> messages;
};

class StatementWidgetTest : public WidgetCompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // A fatal failure inside OpenMuster only leaves that function; the macro also ends SetUp
        // here, so the list view and the year are not set up without a company.
        ASSERT_NO_FATAL_FAILURE(OpenMuster());
        MakeBookingsListView();
        ShowYear(2007);
        TheKontoFinder().LoadRegeln("");
        path = data + "auszug.csv";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a dialog reads it. Binary mode keeps the line ends as written. The
        // literal is split after \xFC because the following "d" would otherwise be read as a
        // further hex digit.
        std::ofstream(path, std::ios::binary) << "Buchungstag;Verwendungszweck;Soll;Haben\r\n"
                                                 "02.01.2007;Ware Nord;-119,00;\r\n"
                                                 "03.01.2007;Ware S\xFC" "d;-238,00;\r\n"
                                                 "04.01.2007;Zinsen;;1,00\r\n";
        // The lambda replaces the file selection and reads path when it is called. It captures
        // this fixture, so it must be assigned anew in each SetUp.
        CKontoauszuegeBuchenDialog::FileChooser() = [this](QWidget*, const std::string&) { return path; };
    }
    void TearDown() override
    {
        // The form goes while the company is still open. Left to the member's destructor, it would
        // outlive CompanyTest::TearDown.
        form.reset();
        CompanyTest::TearDown();
    }
    std::string path;
    Answers ask;
    zlv::ProfileStore profile;
    std::unique_ptr<CBuchungsDialog> form;
};

TEST_F(StatementWidgetTest, FileButtonListAndImport)
{
    form = std::make_unique<CBuchungsDialog>(FormLayout::Simple, profile, nullptr, nullptr, &ask);
    form->Logic()->belegnummernNutzen = true;
    // Three lines are imported, so the receipts are 5, 6 and 7, and the counter in the form must
    // stand at 8 afterwards.
    form->Logic()->belegnummerText = "5";
    CKontoauszuegeBuchenDialog dialog(nullptr, form.get(), &ask);
    auto* importieren = qobject_cast<QPushButton*>(dialog.Control(1));
    EXPECT_FALSE(importieren->isEnabled());
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(1001)), Qt::LeftButton);
    auto* list = qobject_cast<QTableWidget*>(dialog.Control(1000));
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->item(1, 3)->text(), ToQ("Ware S\xFC" "d"));
    EXPECT_EQ(list->item(2, 2)->text(), QStringLiteral("Ja"));
    EXPECT_TRUE(importieren->isEnabled());
    EXPECT_EQ(list->currentRow(), 0);

    auto* finance = qobject_cast<QComboBox*>(dialog.Control(1011));
    const int bank = dialog.Logic().finance.FindNumber("1200");
    // FindNumber gives an index into the combo box. The check refuses -1 for "not found" and also
    // entry 0.
    ASSERT_GT(bank, 0);
    finance->setCurrentIndex(bank);
    // setCurrentIndex does not send activated, which Qt keeps for a choice by the user, so the
    // test sends it itself to reach the dialog's handler.
    emit finance->activated(bank);
    EXPECT_EQ(dialog.Logic().finance.SelectedNumber(), "1200");
    // A counter account typed for the first line goes into it.
    auto* number = qobject_cast<QLineEdit*>(dialog.Control(1009));
    number->clear();
    // The digits arrive one by one, as from a keyboard, so the edit handling runs on partial
    // numbers too. Row 0 is current, so the account lands in lines[0].
    QTest::keyClicks(number, "3400");
    EXPECT_EQ(dialog.Logic().lines[0].m_Kontonummer, "3400");
    EXPECT_EQ(qobject_cast<QComboBox*>(dialog.Control(1012))->currentIndex(), dialog.Logic().kategorie.FindNumber("3400"));

    QTest::mouseClick(importieren, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Logic().postedTotal, 3);
    const std::vector<int32_t> ids = Records(theGlobal.m_dbBuchungen);
    ASSERT_EQ(ids.size(), 3u);
    // The first line got its counter account 3400 and is posted as complete; the second had none
    // and stays open, marked "1".
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::INVALID, ids[0]), "0");
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::INVALID, ids[1]), "1");
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::BELEGNUMMER, ids[2]).back(), '7');
    EXPECT_EQ(form->Logic()->belegnummerText, "8");
}

TEST_F(StatementWidgetTest, AssistantFollowsTheForm)
{
    RegisterStatementDialogs();
    {
        // No form is passed here, so this import has no receipt counter to advance. No counter
        // account is typed either, which leaves open bookings for the assistant. The block ends
        // the dialog before the form is built.
        CKontoauszuegeBuchenDialog dialog(nullptr, nullptr, &ask);
        dialog.ReadFile(path);
        dialog.Logic().OnSelchangeFinanzkonto(dialog.Logic().finance.FindNumber("1200"));
        dialog.accept();
    }
    const std::vector<int32_t> ids = Records(theGlobal.m_dbBuchungen);
    ASSERT_EQ(ids.size(), 3u);

    form = std::make_unique<CBuchungsDialog>(FormLayout::Simple, profile, nullptr, nullptr, &ask);
    form->show();
    auto* list = form->List();
    // The row is looked up by record id, so the test does not depend on how the list is sorted.
    const int row = list->FindRecordRow(ids[0]);
    ASSERT_GE(row, 0);
    list->OnDoubleClickCell(row, 0);
    CKontoauszugsAssistentDialog* assistant = OpenAssistant();
    ASSERT_NE(assistant, nullptr);
    // Loading the open booking creates the assistant but keeps it hidden; it appears once an
    // account is typed into the form.
    EXPECT_TRUE(assistant->isHidden());
    EXPECT_EQ(assistant->Logic().buchungstext, "Ware Nord");

    auto* number = qobject_cast<QLineEdit*>(form->Control(1009));
    number->setFocus();
    number->clear();
    QTest::keyClicks(number, "3400");
    EXPECT_FALSE(assistant->isHidden());
    EXPECT_EQ(qobject_cast<QLineEdit*>(assistant->Control(1003))->text(), QStringLiteral("3400"));
    auto* keyword = qobject_cast<QComboBox*>(assistant->Control(1010));
    EXPECT_TRUE(keyword->isEnabled());
    // "Ware" occurs in "Ware Nord" and "Ware S\xFCd" but not in "Zinsen". So inserting completes
    // ids[1] with 3400, while ids[2] stays open.
    keyword->setEditText(QStringLiteral("Ware"));
    QTest::mouseClick(qobject_cast<QPushButton*>(assistant->Control(1001)), Qt::LeftButton);
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::INVALID, ids[1]), "0");
    EXPECT_EQ(Value(theGlobal.m_dbBuchungen, CBuchung::INVALID, ids[2]), "1");

    // "Beenden" ends the assistant; its rule is in the settings record.
    QTest::mouseClick(qobject_cast<QPushButton*>(assistant->Control(1)), Qt::LeftButton);
    EXPECT_EQ(OpenAssistant(), nullptr);
    QApplication::processEvents();
    const int32_t settings = theKorvaxApi.Seek(theGlobal.m_dbEinstellungen, -3, nullptr);
    // Searching for a part of the text tolerates other rules in the record. The closing line break
    // makes sure that the keyword is exactly "Ware" and not the start of a longer one.
    EXPECT_NE(Value(theGlobal.m_dbEinstellungen, CEinstellungen::BANKIMPORTDATEN, settings).find("0|3400|0|5|Ware\n"),
              std::string::npos);
    EXPECT_EQ(zelvaro::StateOfCommand(zelvaro::cmd::Kontoauszuege, {.companyOpen = true, .statementsBuilt = true}).enabled,
              true);
}

// "Kontierungs-ABC" opens the program's index with this dialog as target: a
// pick chooses the account of the current line in "Kategorie", closing the
// index unticks the box, and the dialog takes an open index with it.
TEST_F(StatementWidgetTest, KontierungsAbcPicksTheLinesAccount)
{
    KORVAX_DB abc = theGlobal.m_dbKontenABC;
    ASSERT_NE(abc, nullptr);
    // The order of the names fixes the field numbers used below: 0 is STICHWORT, 2 is SKR03 and 3
    // is SKR04.
    for (const char* name : {"STICHWORT", "HINWEIS", "SKR03", "SKR04"}) {
        FieldDesc desc = DefaultFieldDesc();
        desc.name = name;
        desc.caption = name;
        theKorvaxApi.AddField(abc, &desc, -1, 0);
    }
    // This record gets no field values, so it has no account to offer and acts as the heading; the
    // next one carries an account for both charts.
    const int32_t heading = theKorvaxApi.AddRecord(abc, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    const int32_t goods = theKorvaxApi.AddRecord(abc, -2, nullptr, 0, nullptr, -1, 0, nullptr);
    theKorvaxApi.SetData(abc, 0, "Wareneinkauf", goods, 0, nullptr, nullptr);
    theKorvaxApi.SetData(abc, 2, "3400", goods, 0, nullptr, nullptr);
    theKorvaxApi.SetData(abc, 3, "5400", goods, 0, nullptr, nullptr);

    // Held by pointer so that the test can destroy the dialog at a chosen moment, while its index
    // is still open.
    auto dialog = std::make_unique<CKontoauszuegeBuchenDialog>(nullptr, nullptr, &ask);
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(1001)), Qt::LeftButton);
    ASSERT_EQ(dialog->Logic().current, 0);
    auto* box = qobject_cast<QCheckBox*>(dialog->Control(1044));
    auto* kategorie = qobject_cast<QComboBox*>(dialog->Control(1012));
    box->click();
    CABCKontenDialog* index = CABCKontenDialog::Current();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->parentWidget(), dialog.get());
    EXPECT_TRUE(dialog->Logic().kontierungsABC);

    // A heading says so and changes nothing; an entry chooses its account.
    index->OnPick(heading);
    EXPECT_EQ(ask.messages.back(), "Bitte w\xE4hlen Sie einen Unterpunkt aus.");
    EXPECT_EQ(kategorie->currentIndex(), -1);
    index->OnPick(goods);
    // The entry holds 3400 and 5400; the pick must take the SKR03 column. The combo box, the
    // account field and the line have to agree afterwards.
    EXPECT_EQ(kategorie->currentIndex(), dialog->Logic().kategorie.FindNumber("3400"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control(1009))->text(), QStringLiteral("3400"));
    EXPECT_EQ(dialog->Logic().lines[0].m_Kontonummer, "3400");
    // An account "Kategorie" does not offer chooses nothing.
    EXPECT_FALSE(dialog->Logic().OnKontierungsAbcPick(-1));

    // Closing the index unticks the box; unticking the box closes the index.
    index->close();
    QApplication::processEvents();
    EXPECT_EQ(CABCKontenDialog::Current(), nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    ASSERT_NE(CABCKontenDialog::Current(), nullptr);
    // No events are processed before the next check: unticking has to remove the index at once.
    box->click();
    EXPECT_EQ(CABCKontenDialog::Current(), nullptr);
    // The dialog goes while its index is open: the index goes with it.
    box->click();
    ASSERT_NE(CABCKontenDialog::Current(), nullptr);
    dialog.reset();
    EXPECT_EQ(CABCKontenDialog::Current(), nullptr);
}

} // namespace
} // namespace zlvtest
