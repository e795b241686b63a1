/*
 * Sends messages through CMapi by both of its routes, the desktop's mail program and an SMTP
 * server, and checks what arrives at the other end. The fixture steers the route: PATH decides
 * whether a mail program is found, and the MAIL section of the user's profile names the server. A
 * script records the arguments of the first route, SmtpSink the dialogue of the second. SMTP tests
 * must make the certificate first, then start the sink, then write the settings, since each step
 * needs values from the one before.
 */
#include "platform/ini_file.h"
#include "platform/mail_transport.h"
#include "platform/regional.h"
#include "platform/test_folder.h"
#include "platform/ui_services.h"
#include "smtp_sink.h"
#include "zelvaro/base/mapi.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace zelvaro;

namespace {

// Answers the password prompt as scripted and counts the prompts.
class PasswordUi : public zlv::HeadlessUiServices {
public:
    // Installs itself for the whole process and its destructor installs nullptr, so only one may
    // live at a time and it must outlive the Logon() that prompts.
    explicit PasswordUi(std::string answer, bool give = true) : answer_(std::move(answer)), give_(give)
    {
        zlv::installUiServices(this);
    }
    ~PasswordUi() override { zlv::installUiServices(nullptr); }
    bool askPassword(std::string_view prompt, std::string_view, zlv::SecretText& password, void*) override
    {
        // Counted before the refusal, so a cancelled prompt counts as well.
        ++asked;
        lastPrompt = prompt;
        if (!give_) return false;
        password = answer_;
        return true;
    }
    int asked = 0;
    std::string lastPrompt;

private:
    std::string answer_;
    bool give_;
};

// Gives each test its own folder and an empty MAIL section. PATH and the profile outlive a single
// test, so TearDown() puts the first back and clears the second.
class MailTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        std::filesystem::create_directories(dir_.path() + "bin");
        // Stays empty: with PATH set to it no mail program can be found.
        std::filesystem::create_directories(dir_.path() + "nobin");
        // A stand-in for the desktop's xdg-email: records its arguments,
        // each ended by a zero byte.
        const std::string script = dir_.write("bin/xdg-email",
                                              "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + record()
                                                  + "'; done\nexit 0\n");
        ::chmod(script.c_str(), 0755);
        // The profile's folder may not exist yet, and configureSmtp() has to write there.
        std::filesystem::create_directories(std::filesystem::path(zlv::userProfileIniPath()).parent_path());
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
    }
    void TearDown() override
    {
        setenv("PATH", oldPath_.c_str(), 1);
        zlv::deleteProfileSection(zlv::userProfileIniPath(), "MAIL");
    }

    std::string record() const { return dir_.path() + "xdg-email.args"; }
    // PATH is replaced, not extended, so an xdg-email installed on the machine is out of reach.
    // The script still runs, as it names /bin/sh by its full path.
    void useFakeDesktop() { setenv("PATH", (dir_.path() + "bin").c_str(), 1); }
    void useNoDesktop() { setenv("PATH", (dir_.path() + "nobin").c_str(), 1); }

    // Splits at zero bytes, so an argument with line breaks, such as the body, stays in one piece.
    // The script appends, so several runs would add up; without a record the list is empty.
    std::vector<std::string> recordedArguments() const
    {
        std::ifstream in(record(), std::ios::binary);
        std::vector<std::string> args;
        std::string a;
        while (std::getline(in, a, '\0')) args.push_back(a);
        return args;
    }

    // A certificate for 127.0.0.1 made for this test only.
    void makeCertificate()
    {
        // Tests call this after useNoDesktop(), when openssl could not be found. The first PATH is
        // set for the one call and the test's own is put back before the ASSERT, so a failure
        // can't leave the wrong one behind.
        const char* path = std::getenv("PATH");
        const std::string current = path ? path : "";
        setenv("PATH", oldPath_.c_str(), 1);
        cert_ = dir_.path() + "cert.pem";
        key_ = dir_.path() + "key.pem";
        const int rc = zlv::runProgram("openssl",
                                       {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes", "-keyout", key_, "-out", cert_, "-days", "2", "-subj",
                                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-batch"},
                                       true);
        setenv("PATH", current.c_str(), 1);
        ASSERT_EQ(rc, 0);
    }

    void configureSmtp(const std::string& url, const std::string& user)
    {
        const std::string ini = zlv::userProfileIniPath();
        ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPServer", url));
        ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPSender", "buchhaltung@example.de"));
        ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPUser", user));
        // The certificate is self-signed, so its own file serves as the CA file. cert_ is filled
        // by makeCertificate() and is empty in a test that didn't call it.
        ASSERT_TRUE(zlv::writeProfileString(ini, "MAIL", "SMTPCAFile", cert_));
    }

    CMapiMessage exchangeMessage()
    {
        CMapiMessage m;
        m.to.Add("berater@kanzlei.de");
        m.cc.Add("berater@kanzlei.de");   // the same address in to and cc
        m.bcc.Add("archiv@example.de");
        // Written in code page 1252, where \xFC is ü; the tests expect UTF-8 on the way out,
        // \xC3\xBC.
        m.subject = "Daten f\xFCr den Steuerberater";
        m.text = "Guten Tag,\nanbei die Daten.\n";
        m.attachmentPaths.Add(dir_.write("Muster GmbH.zip", std::string("PK\x03\x04 data", 9)));
        return m;
    }

    TestFolder dir_;
    std::string oldPath_, cert_, key_;
};

TEST_F(MailTest, HandsTheMessageToTheDesktopMailProgram)
{
    useFakeDesktop();
    CMapi mapi;
    ASSERT_TRUE(mapi.IsLoaded());
    ASSERT_TRUE(mapi.Logon("", "", nullptr));
    CMapiMessage m = exchangeMessage();
    ASSERT_TRUE(mapi.SendMail(m)) << mapi.GetLastErrorText();
    EXPECT_EQ(mapi.GetLastError(), MAPI_SUCCESS);
    // The cc, bcc, subject, body and attachment follow their options, while the to address stands
    // alone at the end. The address that is in both to and cc must appear twice.
    const std::vector<std::string> want = {
        "--utf8", "--cc", "berater@kanzlei.de", "--bcc", "archiv@example.de",
        "--subject", "Daten f\xC3\xBCr den Steuerberater", "--body", "Guten Tag,\nanbei die Daten.\n",
        "--attach", dir_.path() + "Muster GmbH.zip", "berater@kanzlei.de",
    };
    EXPECT_EQ(recordedArguments(), want);

    // Unresolved names are sent as they are; each recipient has its address.
    const auto& r = mapi.LastRecipients();
    // One entry per recipient in the order to, cc, bcc, with the classes 1, 2 and 3.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].recipientClass, 1);
    EXPECT_EQ(r[0].name, "berater@kanzlei.de");
    EXPECT_EQ(r[0].address, "SMTP:berater@kanzlei.de");
    EXPECT_EQ(r[1].recipientClass, 2);
    EXPECT_EQ(r[1].address, "SMTP:berater@kanzlei.de");
    EXPECT_EQ(r[2].recipientClass, 3);
    ASSERT_EQ(mapi.LastFiles().size(), 1u);
    EXPECT_EQ(mapi.LastFiles()[0].fileName, dir_.path() + "Muster GmbH.zip");   // no names: the path
    EXPECT_EQ(mapi.LastFiles()[0].position, -1);
}

TEST_F(MailTest, AddressesThatCouldBeMoreThanAnAddressAreRefused)
{
    useFakeDesktop();
    // Each text could be read as something else: a leading dash as an option, "?attach=" as part
    // of a mailto link, a line break as a further header. The others have a blank, no domain, a
    // domain that starts with a dash, or a byte outside ASCII.
    for (const char* bad : {"-x@example.de", "a@b.de?attach=/etc/passwd", "mailto:a@b.de", "a b@c.de", "Anna",
                            "a@b.de\r\nBcc: x@y.de", "a@-b.de", "\xE4@b.de"}) {
        CMapi mapi;
        ASSERT_TRUE(mapi.Logon("", "", nullptr));
        CMapiMessage m;
        m.to.Add(bad);
        EXPECT_FALSE(mapi.SendMail(m)) << bad;
        EXPECT_EQ(mapi.GetLastError(), MAPI_E_FAILURE);
    }
    EXPECT_FALSE(std::filesystem::exists(record()));   // the mail program never ran
    for (const char* good : {"info@example.de", "a.b+c@sub.example.de", "x_y@127.0.0.1"})
        EXPECT_TRUE(zlv::isPlainMailAddress(good)) << good;
}

TEST_F(MailTest, NotLoadedWithoutServerOrMailProgram)
{
    useNoDesktop();
    CMapi mapi;
    EXPECT_FALSE(mapi.IsLoaded());
    // Nothing is started on this port, so IsLoaded() has to go by the settings and not by a
    // connection. A new CMapi is made after each change, so the test doesn't depend on when they
    // are read.
    configureSmtp("smtps://127.0.0.1:1", "");
    CMapi configured;
    EXPECT_TRUE(configured.IsLoaded());
    configureSmtp("ftp://127.0.0.1:1", "");   // only smtp and smtps servers count
    CMapi other;
    EXPECT_FALSE(other.IsLoaded());
}

TEST_F(MailTest, SmtpOverTlsAsksThePasswordOnceAndNeverStoresIt)
{
    useNoDesktop();
    makeCertificate();
    SmtpSink sink(SmtpSink::Tls::Implicit, cert_, key_);
    configureSmtp("smtps://127.0.0.1:" + std::to_string(sink.port()), "buchhaltung");
    PasswordUi ui("geheim-123");
    CMapi mapi;
    ASSERT_TRUE(mapi.IsLoaded());
    ASSERT_TRUE(mapi.Logon("", "", nullptr));
    // The prompt comes with Logon(), before any mail; the count is still 1 after two mails, so the
    // session keeps the password.
    EXPECT_EQ(ui.asked, 1);
    CMapiMessage m = exchangeMessage();
    // Only the first message names its attachment; the second goes out with the path alone.
    m.attachmentNames.Add("Datenaustausch \xC4nderungen.zip");
    ASSERT_TRUE(mapi.SendMail(m)) << mapi.GetLastErrorText();
    CMapiMessage second = exchangeMessage();
    ASSERT_TRUE(mapi.SendMail(second)) << mapi.GetLastErrorText();
    EXPECT_EQ(ui.asked, 1);

    const auto mails = sink.mails();
    ASSERT_EQ(mails.size(), 2u);
    const auto& mail = mails[0];
    EXPECT_EQ(mail.user, "buchhaltung");
    EXPECT_EQ(mail.password, "geheim-123");
    EXPECT_EQ(mail.from, "<buchhaltung@example.de>");
    // The envelope has all three, bcc included, and doesn't merge the address that occurs twice.
    const std::vector<std::string> rcpt = {"<berater@kanzlei.de>", "<berater@kanzlei.de>", "<archiv@example.de>"};
    EXPECT_EQ(mail.recipients, rcpt);
    const std::string& d = mail.data;
    EXPECT_NE(d.find("To: berater@kanzlei.de\r\n"), std::string::npos);
    EXPECT_NE(d.find("Cc: berater@kanzlei.de\r\n"), std::string::npos);
    EXPECT_EQ(d.find("archiv@example.de"), std::string::npos);   // bcc stays out of the headers
    EXPECT_NE(d.find("Subject: =?UTF-8?B?" ), std::string::npos);
    // 19 is the length of the searched text, 9 for "Subject: " and 10 for "=?UTF-8?B?", so s is
    // the first base64 character. Base64 has no question mark, so the next "?=" is the end.
    const size_t s = d.find("Subject: =?UTF-8?B?") + 19;
    EXPECT_EQ(SmtpSink::decode64(d.substr(s, d.find("?=", s) - s)), "Daten f\xC3\xBCr den Steuerberater");
    const std::string marker = "charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    // The text part runs up to the next "--", which can only be the boundary, as standard base64
    // has no dash. The decoded lines end in \r\n though the message was given \n.
    const size_t b = d.find(marker) + marker.size();
    EXPECT_EQ(SmtpSink::decode64(d.substr(b, d.find("--", b) - b)), "Guten Tag,\r\nanbei die Daten.\r\n");
    EXPECT_NE(d.find("filename*=UTF-8''Datenaustausch%20%C3%84nderungen.zip"), std::string::npos);
    // The search starts at b, behind the text part's own header, and so finds the attachment's.
    // The header line with its blank line is 37 characters long.
    const size_t a = d.find("Content-Transfer-Encoding: base64\r\n\r\n", b) + 37;
    EXPECT_EQ(SmtpSink::decode64(d.substr(a, d.find("--", a) - a)), std::string("PK\x03\x04 data", 9));

    // The password lives in memory only.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("XDG_CONFIG_HOME"))) {
        // The walk starts at XDG_CONFIG_HOME, which must be set for this test, and passes through
        // folders as well as files.
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being read as the declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("geheim-123"), std::string::npos) << entry.path();
    }
}

TEST_F(MailTest, SmtpWithStartTlsLogsInOnlyOverTls)
{
    useNoDesktop();
    makeCertificate();
    SmtpSink sink(SmtpSink::Tls::StartTls, cert_, key_);
    configureSmtp("smtp://127.0.0.1:" + std::to_string(sink.port()), "buchhaltung");
    PasswordUi ui("geheim-123");
    CMapi mapi;
    ASSERT_TRUE(mapi.Logon("", "", nullptr));
    CMapiMessage m = exchangeMessage();
    ASSERT_TRUE(mapi.SendMail(m)) << mapi.GetLastErrorText();
    ASSERT_EQ(sink.mails().size(), 1u);
    // Set by either command below, so the test can't pass on a dialogue in which neither was seen.
    bool sawAuth = false;
    for (const auto& line : sink.lines()) {
        // rfind() with position 0 matches only at the start of the line.
        if (line.text.rfind("AUTH", 0) == 0 || line.text.rfind("MAIL FROM", 0) == 0) {
            sawAuth = true;
            EXPECT_TRUE(line.overTls) << line.text;
        }
    }
    EXPECT_TRUE(sawAuth);
}

TEST_F(MailTest, APlainTextServerIsRefused)
{
    useNoDesktop();
    makeCertificate();
    SmtpSink sink(SmtpSink::Tls::None, cert_, key_);
    configureSmtp("smtp://127.0.0.1:" + std::to_string(sink.port()), "buchhaltung");
    PasswordUi ui("geheim-123");
    CMapi mapi;
    // Logon() succeeds even here; the refusal comes with SendMail(), once the server turns out to
    // offer no TLS.
    ASSERT_TRUE(mapi.Logon("", "", nullptr));
    CMapiMessage m = exchangeMessage();
    EXPECT_FALSE(mapi.SendMail(m));
    EXPECT_EQ(mapi.GetLastError(), MAPI_E_FAILURE);
    EXPECT_TRUE(sink.mails().empty());
    for (const auto& line : sink.lines()) {
        // Neither command may occur, so the server sees no login and no sender.
        EXPECT_EQ(line.text.find("AUTH"), std::string::npos);
        EXPECT_EQ(line.text.find("MAIL FROM"), std::string::npos);
    }
}

TEST_F(MailTest, CancelledPasswordAndRefusedRecipient)
{
    useNoDesktop();
    makeCertificate();
    SmtpSink sink(SmtpSink::Tls::Implicit, cert_, key_);
    configureSmtp("smtps://127.0.0.1:" + std::to_string(sink.port()), "buchhaltung");
    {
        // The block ends this prompt before the next is installed; otherwise its destructor would
        // take the second one away.
        PasswordUi ui("", false);
        CMapi mapi;
        ASSERT_TRUE(mapi.IsLoaded());
        EXPECT_FALSE(mapi.Logon("", "", nullptr));
        EXPECT_FALSE(mapi.HasLogon());
        EXPECT_EQ(mapi.GetLastError(), MAPI_SUCCESS);   // unchanged
        EXPECT_EQ(ui.asked, 1);
    }
    PasswordUi ui("geheim-123");
    CMapi mapi;
    ASSERT_TRUE(mapi.Logon("", "", nullptr));
    CMapiMessage m;
    m.to.Add("ok@example.de");
    // One refused recipient fails the whole mail: the sink must not hold it for the accepted one
    // either.
    m.to.Add("refuse@example.de");
    EXPECT_FALSE(mapi.SendMail(m));
    EXPECT_EQ(mapi.GetLastError(), MAPI_E_FAILURE);
    EXPECT_TRUE(sink.mails().empty());
    // The failed mail leaves the session open, so the first Logoff() has one to end and the second
    // has none.
    EXPECT_TRUE(mapi.Logoff());
    EXPECT_FALSE(mapi.Logoff());
}

} // namespace
