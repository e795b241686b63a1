/*
 * Answers HTTP requests on a loopback port picked by the system and keeps what came in. The
 * constructor opens the listener and starts the acceptor; run() gives each connection to a worker,
 * which reads up to the blank line, stores the request, cuts out the path and calls the handler.
 * Handlers run side by side and leave closing the connection to the worker. One mutex guards both
 * the worker list and the stored requests.
 */
#pragma once
// A small HTTP/1.0 server on 127.0.0.1 for the download tests: one thread
// per connection, the answer chosen by the request path.

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LocalHttpServer {
public:
    // Writes the answer to the connection; the request path is given.
    using Handler = std::function<void(int fd, const std::string& path)>;

    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        // sin_port stays 0 from addr{}, so bind() takes a free port and getsockname() below reads
        // it back.
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { run(); });
    }

    ~LocalHttpServer()
    {
        // The flag ends handlers that wait in holdUntilClientLeaves(); shutdown() makes the
        // blocked accept4() fail, so run() returns.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        ::close(listener_);
        std::lock_guard lock(mutex_);
        for (auto& t : workers_) t.join();
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    bool stopping() const { return stopping_; }
    int connectionsClosedByPeer() const { return closedByPeer_; }

    static void send(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            // A send may take only part of the bytes, so done advances by what was taken. With
            // MSG_NOSIGNAL a client that has gone gives an error, not a SIGPIPE that would end the
            // test program.
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // Waits until the client closes the connection or the server stops.
    void holdUntilClientLeaves(int fd)
    {
        // At most 300 rounds of 100 ms: after about 30 seconds it returns without counting the
        // client.
        for (int i = 0; i < 300 && !stopping_; ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char c;
                if (::recv(fd, &c, 1, 0) <= 0) {
                    ++closedByPeer_;
                    return;
                }
            }
        }
    }

private:
    void run()
    {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] {
                std::string request;
                char buf[4096];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    request.append(buf, static_cast<size_t>(n));
                }
                // For "GET /a HTTP/1.0" start is 4 and the next blank is at 6, so the path is
                // "/a". Without a blank, npos + 1 wraps to 0 and the whole text is taken.
                const size_t start = request.find(' ') + 1;
                const std::string path = request.substr(start, request.find(' ', start) - start);
                {
                    // Stored before the handler answers, so a test that has its reply finds the
                    // request in requests().
                    std::lock_guard requests(mutex_);
                    requests_.push_back(request);
                }
                handler_(fd, path);
                ::close(fd);
            });
        }
    }

public:
    std::vector<std::string> requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closedByPeer_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<std::string> requests_;
};
