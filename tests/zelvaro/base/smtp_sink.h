/*
 * Listens on a loopback port and answers SMTP clients one after another on a background thread,
 * while the test reads the results. The constructor has the socket listening before it starts the
 * thread, so a client can connect as soon as the object exists. The thread accepts a connection,
 * runs the dialogue on it and closes it; the session object hides whether bytes travel plain or
 * through TLS. Mails and command lines are shared between both threads under one mutex and handed
 * out as copies. Destruction waits for the current dialogue, so clients should have disconnected
 * by then.
 */
#pragma once
// An SMTP server on 127.0.0.1 that keeps what it receives: TLS from the
// start, STARTTLS, or plain text (to show that a client refuses it). It
// records every command line and whether it came over TLS.

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class SmtpSink {
public:
    enum class Tls { Implicit, StartTls, None };

    struct Mail {
        // The sender and recipients keep their angle brackets.
        std::string from;
        std::vector<std::string> recipients;
        std::string data;
        std::string user, password;
    };
    struct Line {
        std::string text;
        // The state when the line arrived: the STARTTLS command itself still counts as plain.
        bool overTls;
    };

    SmtpSink(Tls mode, const std::string& certFile, const std::string& keyFile) : mode_(mode)
    {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx_, certFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx_, keyFile.c_str(), SSL_FILETYPE_PEM);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the system picks a free one; getsockname reads it back below.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, because run() uses the listener and the TLS context.
        thread_ = std::thread([this] { run(); });
    }

    ~SmtpSink()
    {
        // The flag is set first; shutting the listener down then wakes a blocked accept. The
        // socket and context are released only after the join, as the thread uses both.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(ctx_);
    }

    int port() const { return port_; }
    std::vector<Mail> mails()
    {
        std::lock_guard lock(mutex_);
        return mails_;
    }
    std::vector<Line> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    struct Session {
        int fd = -1;
        SSL* ssl = nullptr;
        // Bytes received beyond the current line. After "EHLO a\r\nMAIL", readLine gives "EHLO a"
        // and "MAIL" waits here.
        std::string pending;

        bool send(const std::string& s)
        {
            if (ssl) return SSL_write(ssl, s.data(), static_cast<int>(s.size())) > 0;
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal
            // that ends the test process.
            return ::send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
        }
        bool readLine(std::string& line)
        {
            for (;;) {
                const size_t end = pending.find("\r\n");
                if (end != std::string::npos) {
                    line = pending.substr(0, end);
                    pending.erase(0, end + 2);
                    return true;
                }
                char buf[4096];
                const int n = ssl ? SSL_read(ssl, buf, sizeof buf) : static_cast<int>(::recv(fd, buf, sizeof buf, 0));
                if (n <= 0) return false;
                pending.append(buf, static_cast<size_t>(n));
            }
        }
        bool startTls(SSL_CTX* ctx)
        {
            // ssl is set before the handshake, so run() also frees it when the handshake fails.
            // From here on send and readLine use TLS.
            ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            return SSL_accept(ssl) == 1;
        }
    };

public:
    static std::string decode64(const std::string& in)
    {
        std::string out;
        int val = 0, bits = -8;
        for (char c : in) {
            int d;
            if (c >= 'A' && c <= 'Z') d = c - 'A';
            else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
            else if (c >= '0' && c <= '9') d = c - '0' + 52;
            else if (c == '+') d = 62;
            else if (c == '/') d = 63;
            else continue;
            val = (val << 6) | d;
            bits += 6;
            if (bits >= 0) {
                out += static_cast<char>((val >> bits) & 0xFF);
                bits -= 8;
            }
        }
        return out;
    }

private:
    void record(const std::string& text, bool tls)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back({text, tls});
    }

    void run()
    {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            Session s;
            s.fd = fd;
            serve(s);
            if (s.ssl) {
                // The TLS goodbye needs the socket still open. SSL_free leaves the descriptor
                // alone, so it is closed separately.
                SSL_shutdown(s.ssl);
                SSL_free(s.ssl);
            }
            ::close(fd);
        }
    }

    void serve(Session& s)
    {
        if (mode_ == Tls::Implicit && !s.startTls(ctx_)) return;
        s.send("220 sink ESMTP\r\n");
        Mail mail;
        std::string line;
        while (s.readLine(line)) {
            record(line, s.ssl != nullptr);
            // Ten characters cover the longest commands tested, "MAIL FROM:" and "AUTH PLAIN". The
            // line itself keeps its case for addresses and credentials.
            std::string upper = line.substr(0, 10);
            for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (upper.rfind("EHLO", 0) == 0) {
                std::string answer = "250-sink\r\n";
                // Offered only until TLS is running. The hyphen after 250 marks a reply that
                // continues; a space marks its last line.
                if (mode_ == Tls::StartTls && !s.ssl) answer += "250-STARTTLS\r\n";
                answer += "250 AUTH PLAIN\r\n";
                s.send(answer);
            } else if (upper.rfind("STARTTLS", 0) == 0 && mode_ == Tls::StartTls) {
                // This reply must go out in plain text, before the handshake.
                s.send("220 go ahead\r\n");
                if (!s.startTls(ctx_)) return;
            } else if (upper.rfind("AUTH PLAIN", 0) == 0) {
                std::string credentials = line.size() > 11 ? line.substr(11) : "";
                // Without credentials on the command line, an empty challenge asks for them. That
                // answer is read here directly and does not appear in lines().
                if (credentials.empty()) {
                    s.send("334 \r\n");
                    if (!s.readLine(credentials)) return;
                }
                const std::string plain = decode64(credentials);
                // The decoded text is an identity, the user and the password, separated by zero
                // bytes. For an empty identity, "ann" and "pw", a is 0 and b is 4.
                const size_t a = plain.find('\0'), b = plain.find('\0', a + 1);
                mail.user = plain.substr(a + 1, b - a - 1);
                mail.password = plain.substr(b + 1);
                s.send("235 ok\r\n");
            } else if (upper.rfind("MAIL FROM:", 0) == 0) {
                // Cuts off parameters after the address: "MAIL FROM:<a@b> SIZE=9" has '>' at 14,
                // so 5 characters remain, "<a@b>".
                mail.from = line.substr(10, line.find('>') - 10 + 1);
                s.send("250 ok\r\n");
            } else if (upper.rfind("RCPT TO:", 0) == 0) {
                const std::string rcpt = line.substr(8);
                // Lets a test provoke a rejected recipient by its address; it is not added to the
                // mail.
                if (rcpt.find("refuse") != std::string::npos) {
                    s.send("550 no such user\r\n");
                } else {
                    mail.recipients.push_back(rcpt);
                    s.send("250 ok\r\n");
                }
            } else if (upper.rfind("DATA", 0) == 0) {
                s.send("354 go\r\n");
                // A lone dot ends the text, and a doubled leading dot loses one: "..x" becomes
                // ".x".
                std::string data;
                while (s.readLine(line) && line != ".") data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
                {
                    // The mail is stored before the reply, so a client that has seen "250 queued"
                    // finds it in mails().
                    std::lock_guard lock(mutex_);
                    mail.data = data;
                    mails_.push_back(mail);
                }
                // This clears the user and password too; a second mail on the connection has them
                // only after another AUTH.
                mail = {};
                s.send("250 queued\r\n");
            } else if (upper.rfind("QUIT", 0) == 0) {
                s.send("221 bye\r\n");
                return;
            } else {
                // STARTTLS in the other modes ends up here as well and gets 250, with no
                // handshake.
                s.send("250 ok\r\n");
            }
        }
    }

    Tls mode_;
    SSL_CTX* ctx_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Mail> mails_;
    std::vector<Line> lines_;
};
