// The e-mail action end to end: an SMTP server on 127.0.0.1 receives one
// message per address with the entry's merged letter attached; duplicates
// are left out and the refused addresses land in the failure list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actions_fixture.h"
#include "platform/ini_file.h"
#include "platform/regional.h"
#include "platform/temp_files.h"
#include "platform/ui_services.h"
#include "zelvaro/base/smtp_sink.h"

namespace korvax::test {
namespace {

class MailActionTest : public ActionTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because the settings filled below belong to the database it
        // opens.
        ActionTest::SetUp();
        folder_ = zlv::makeTempFolder("korvax-mail-");
        const char* path = std::getenv("PATH");
        // One test redirects PATH for the whole process, so the old value is kept for TearDown to
        // put back.
        oldPath_ = path ? path : "";
        std::filesystem::create_directories(std::filesystem::path(zlv::userProfileIniPath()).parent_path());
        // The mail settings live in the user's profile file, outside the database, so a server
        // left by another test would still be used. The folder is created first so that
        // ConfigureSmtp can write the file.
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
        std::ofstream(folder_ + "brief.txt") << "Hallo $Name,\nanbei $Betrag EUR.";
        TEmailData& setting = addSetting(settings().Email, "Serienbrief");
        // An address field missing from the table is skipped; Email after it must still be read.
        setting.AddressFields.Add("Fehlt");
        setting.AddressFields.Add("Email");
        setting.Subject = "Ihre Rechnung";
        setting.Message = "Guten Tag,\nanbei Ihre Rechnung.";
        setting.Attachment = folder_ + "brief.txt";
        // With both flags the file is merged for each entry before it is attached, so $Name and
        // $Betrag differ from letter to letter.
        setting.MailFlags = TEmailData::FlagAttachment | TEmailData::FlagTemplate;
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
        zlv::removeTree(folder_);
        ActionTest::TearDown();
    }
    // Makes a self-signed certificate that ConfigureSmtp also names as the CA file, so the client
    // can verify the server without the system's store. The client connects by IP address, hence
    // the subjectAltName entry. It has to run while PATH still leads to openssl.
    void MakeCertificate()
    {
        cert_ = folder_ + "cert.pem";
        key_ = folder_ + "key.pem";
        ASSERT_EQ(zlv::runProgram("openssl",
                                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                   "-keyout", key_, "-out", cert_, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                   "subjectAltName=IP:127.0.0.1", "-batch"},
                                  true),
                  0);
    }
    // Needs the certificate path and the sink's port, so call it after MakeCertificate and after
    // the sink is started. The smtps scheme goes with the sink's implicit TLS.
    void ConfigureSmtp(int port)
    {
        const std::string ini = zlv::userProfileIniPath();
        ASSERT_TRUE(zlv::writeProfileStrings(
            ini, {{"MAIL", "SMTPServer", "smtps://127.0.0.1:" + std::to_string(port)},
                  {"MAIL", "SMTPSender", "buchhaltung@example.de"},
                  {"MAIL", "SMTPUser", ""},
                  {"MAIL", "SMTPCAFile", cert_}}));
    }
    // The decoded body of the attachment part named so.
    static std::string Attachment(const std::string& data, const std::string& name)
    {
        // Works from the part's file name: the blank line after it ends the headers, and the next
        // line starting with "--" is the boundary. Base64 contains no "-", so the body cannot be
        // cut short. Its line breaks are removed before decoding.
        const size_t part = data.find("filename=\"" + name + "\"");
        if (part == std::string::npos)
            return "<none>";
        const size_t start = data.find("\r\n\r\n", part) + 4;
        const size_t end = data.find("\r\n--", start);
        std::string encoded;
        for (char c : data.substr(start, end - start))
            if (c != '\r' && c != '\n')
                encoded += c;
        return SmtpSink::decode64(encoded);
    }

    std::string folder_, oldPath_, cert_, key_;
};

TEST_F(MailActionTest, OneMailPerAddressWithItsMergedLetter)
{
    MakeCertificate();
    SmtpSink sink(SmtpSink::Tls::Implicit, cert_, key_);
    ConfigureSmtp(sink.port());
    set(email, ids[0], "meier@example.de\nMEIER@example.de ; mailto:post@example.de");
    set(email, ids[1], "Schulz GmbH; schulz@example.de");
    set(email, ids[2], "Otto <otto@example.de>");
    RecordingUi ui;
    // Only the question before sending needs a scripted answer; the summary is recorded as the
    // second message.
    ui.answers = {zlv::MessageAnswer::Yes};
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "serienbrief", 3, ids.data(), nullptr), 1);

    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0], "Es werden 4 E-Mails versandt mit dem Dateianhang 'brief.txt'.\n"
                              "Sollen die E-Mails jetzt versandt werden?");
    EXPECT_EQ(ui.messages[1], "Es wurden 3 Emails versandt.\n2 Emails konnten nicht versandt werden.\n"
                              "1 Emails waren mehrfach vorhanden.");

    const std::vector<SmtpSink::Mail> mails = sink.mails();
    ASSERT_EQ(mails.size(), 3u);
    const struct {
        const char* to;
        const char* letter;
    } expected[] = {{"meier@example.de", "Hallo Meier,\nanbei 12,50 EUR."},
                    {"post@example.de", "Hallo Meier,\nanbei 12,50 EUR."},
                    {"schulz@example.de", "Hallo Schulz,\nanbei 3,00 EUR."}};
    // Mails arrive in entry order and, within an entry, in the order of its address field, so both
    // Meier addresses get the same letter. Each mail has a single recipient, so nobody sees
    // another address.
    for (size_t i = 0; i < mails.size(); ++i) {
        SCOPED_TRACE(expected[i].to);
        ASSERT_EQ(mails[i].recipients.size(), 1u);
        EXPECT_NE(mails[i].recipients[0].find(expected[i].to), std::string::npos);
        EXPECT_NE(mails[i].data.find("Ihre Rechnung"), std::string::npos);
        EXPECT_EQ(Attachment(mails[i].data, "brief.txt"), expected[i].letter);
    }

    ASSERT_EQ(ui.opened.size(), 1u);
    std::ifstream list(ui.opened[0], std::ios::binary);
    // Refused addresses are listed as they were typed, one per line.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(list), {}), "Schulz GmbH\r\nOtto <otto@example.de>\r\n");
    EXPECT_EQ(ui.opened[0].substr(ui.opened[0].size() - 4), ".txt");
}

TEST_F(MailActionTest, NothingIsSentUnlessTheUserAgrees)
{
    MakeCertificate();
    SmtpSink sink(SmtpSink::Tls::Implicit, cert_, key_);
    ConfigureSmtp(sink.port());
    RecordingUi ui;
    ui.answers = {zlv::MessageAnswer::No};
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "Serienbrief", 3, ids.data(), nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_CANCELLED);
    // Asks the server itself, so a mail sent in spite of the refusal would be noticed.
    EXPECT_TRUE(sink.mails().empty());

    // No addresses at all: no question, the summary with 0, 0 and 0.
    ui.messages.clear();
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "Serienbrief", 1, &ids[2], nullptr), 1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Es wurden 0 Emails versandt.\n0 Emails konnten nicht versandt "
                                                    "werden.\n0 Emails waren mehrfach vorhanden."});
}

TEST_F(MailActionTest, RefusalsBeforeAnythingIsSent)
{
    RecordingUi ui;
    // PATH names a folder that does not exist, so no mail program can be found by name, and SetUp
    // has removed the server settings: neither way of sending is left.
    setenv("PATH", (folder_ + "leer").c_str(), 1);   // no desktop mail program, no SMTP server
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "Serienbrief", 3, ids.data(), nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_FREE_TEXT);
    EXPECT_STREQ(KORVAX_GetLastErrorString(KORVAX_ERROR_FREE_TEXT), "Die MAPI-Schnittstelle kann nicht initialisiert werden!");

    // There is still no way to send, yet the missing attachment is what gets reported, so that
    // check comes first. The error text is read right after the call, before another failure can
    // replace it.
    settings().Email.Entry(0)->Attachment = folder_ + "fehlt.txt";
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "Serienbrief", 3, ids.data(), nullptr), 0);
    EXPECT_EQ(std::string(KORVAX_GetLastErrorString(KORVAX_ERROR_FREE_TEXT)),
              "Der Dateianhang '" + folder_ + "fehlt.txt' konnte nicht gefunden werden!");
    EXPECT_EQ(KORVAX_ExecAction(db, 0, 0, KORVAX_OPTION_EMAIL, "Andere", 3, ids.data(), nullptr), 0);
    EXPECT_EQ(KORVAX_GetLastError(), KORVAX_ERROR_INPUT_DATA);
    // None of the three refusals may show a box; the caller learns of them through the result and
    // the error alone.
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
} // namespace korvax::test
