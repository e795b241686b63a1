#pragma once
// CMapi: the program's simple mail interface over the platform's mail
// transport (SMTP through libcurl when the profile names a server, else the
// desktop's mail program). "Loaded" means one of the two is usable. Result
// codes are those of Simple MAPI.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zelvaro/base/mystring.h"
#include "zelvaro/base/string_list.h"

namespace zlv {
class MailTransport;
}

namespace zelvaro {

constexpr uint32_t MAPI_SUCCESS = 0;
constexpr uint32_t MAPI_USER_ABORT = 1;
constexpr uint32_t MAPI_E_FAILURE = 2;
constexpr uint32_t MAPI_E_LOGIN_FAILURE = 3;
constexpr uint32_t MAPI_E_UNKNOWN_RECIPIENT = 14;

// Built and owned by the caller; the lists allow duplicates.
struct CMapiMessage {
    TUSStrings to{true, 10};
    TUSStrings cc{true, 10};
    TUSStrings bcc{true, 10};
    mystring subject;
    mystring text;
    TUSStrings attachmentPaths{true, 10};
    TUSStrings attachmentNames{true, 10};   // empty, or one name per path
};

// What a send hands over for each recipient and file.
struct MapiRecipient {
    int recipientClass = 0;   // 1 to, 2 cc, 3 bcc
    std::string name;
    std::string address;      // "SMTP:" + the entry's text
};
struct MapiFile {
    int position = -1;
    std::string path;
    std::string fileName;
};

class CMapi {
public:
    CMapi();
    ~CMapi();
    CMapi(const CMapi&) = delete;
    CMapi& operator=(const CMapi&) = delete;

    void LoadMapi();
    void UnloadMapi();
    bool IsLoaded() const { return transport_ != nullptr; }
    bool HasLogon() const { return logon_ != 0; }

    // With SMTP and a user, the password is asked through the UI services;
    // a cancelled prompt gives false and leaves the last error unchanged.
    bool Logon(const mystring& profile, const mystring& password, void* parent);
    bool Logoff();
    // There is no address book: every name counts as unresolved.
    bool ResolveName(const mystring& name, MapiRecipient& out);
    bool SendMail(CMapiMessage& message);

    uint32_t GetLastError() const { return lastError_; }
    const std::string& GetLastErrorText() const { return lastErrorText_; }
    const std::vector<MapiRecipient>& LastRecipients() const { return recipients_; }
    const std::vector<MapiFile>& LastFiles() const { return files_; }

private:
    std::unique_ptr<zlv::MailTransport> transport_;
    uint32_t logon_ = 0;
    uint32_t lastError_ = 0;
    std::string lastErrorText_;
    std::vector<MapiRecipient> recipients_;
    std::vector<MapiFile> files_;
};

} // namespace zelvaro
