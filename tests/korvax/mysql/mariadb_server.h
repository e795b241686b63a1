/*
 * Starts and stops a database server as a child process, bound to the lifetime of one object. The
 * constructor makes the folder, picks a port, installs the data files, launches the server and
 * polls until its socket appears; the destructor ends the process before it removes the folder.
 * Failures throw nothing here and only leave Ready() false, so a caller asks that before using
 * Sql(). All programs go through Start(), and Run() adds the waiting.
 */
#pragma once
// A MariaDB server of its own for a test or a benchmark: a data folder made
// by mariadb-install-db in a temporary folder, mariadbd on a private socket
// there and on a free loopback port, no other listener; stopped and removed
// with the object. Run as root it runs as root (--user=root), as the system
// allows for a server in a private folder.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/temp_files.h"

namespace korvax::test {

class MariaDbServer {
public:
    MariaDbServer()
    {
        folder_ = zlv::makeTempFolder("mariadb");
        if (folder_.empty())
            return;
        // Chosen before the server exists and passed to it on the command line below.
        port_ = FreePort();
        // Servers clear stray temporary tables from their temporary folder
        // when they start, so two servers must never share one.
        const std::string temporary = folder_ + "/tmp";
        mkdir(temporary.c_str(), 0700);
        std::vector<std::string> install{"/usr/bin/mariadb-install-db", "--no-defaults",
                                         "--datadir=" + folder_ + "/data", "--tmpdir=" + temporary, "--skip-test-db",
                                         "--auth-root-authentication-method=normal"};
        if (geteuid() == 0)
            install.push_back("--user=root");
        // Installing must have finished before the server opens the data folder. On failure pid_
        // stays -1, and the destructor has only the folder to remove.
        if (Run(install, true) != 0)
            return;
        std::vector<std::string> server{"/usr/sbin/mariadbd",
                                        "--no-defaults",
                                        "--datadir=" + folder_ + "/data",
                                        "--tmpdir=" + temporary,
                                        "--socket=" + Socket(),
                                        "--port=" + std::to_string(port_),
                                        "--bind-address=127.0.0.1",
                                        "--pid-file=" + folder_ + "/mariadbd.pid",
                                        "--log-error=" + folder_ + "/error.log",
                                        "--skip-log-bin",
                                        "--innodb-buffer-pool-size=16M",
                                        // a throw-away server: no flush per commit
                                        "--innodb-flush-log-at-trx-commit=0",
                                        "--character-set-server=utf8mb4"};
        if (geteuid() == 0)
            server.push_back("--user=root");
        pid_ = Start(server);
        // At most 300 rounds of 100 ms, about 30 seconds. If they run out, ready_ stays false but
        // pid_ is kept, so the destructor still stops the process.
        for (int i = 0; i < 300 && pid_ > 0; ++i) {
            struct stat info {};
            if (stat(Socket().c_str(), &info) == 0) {
                ready_ = true;
                break;
            }
            int status = 0;
            // The server has ended early and is reaped by this call. pid_ is cleared because the
            // system may give the number to another process, which the destructor would then
            // signal.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~MariaDbServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // waitpid gives 0 while the child still runs, so the loop waits up to about 30 seconds
            // and ends as soon as the child is reaped.
            for (int i = 0; i < 300 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // For a child already reaped above this gives -1 and not 0, so only a server that is
            // still running is killed.
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (!folder_.empty())
            zlv::removeTree(folder_);
    }
    // A copy would stop the same process and remove the same folder a second time.
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    bool Ready() const { return ready_; }
    std::string Socket() const { return folder_ + "/mariadbd.sock"; }
    int Port() const { return port_; }
    const std::string& Folder() const { return folder_; }
    std::string ErrorLog() const
    {
        std::string text;
        // The first file holds what the started programs printed, the second is the server's own
        // log. A file that does not exist adds nothing.
        for (const char* name : {"/output.log", "/error.log"}) {
            std::ifstream in(folder_ + name);
            text += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return text;
    }
    // Runs SQL through the server's own client program as root.
    bool Sql(const std::string& sql) const
    {
        // True only when the client ran and ended with code 0; its output goes to output.log.
        return Run({"/usr/bin/mariadb", "--no-defaults", "--socket=" + Socket(), "--user=root",
                    "--default-character-set=utf8mb4", "-e", sql},
                   true)
               == 0;
    }

private:
    static int FreePort()
    {
        // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
        // The socket is closed again so that the server can take the port. Returns 0 if a step
        // fails.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (s >= 0)
            close(s);
        return port;
    }
    // Returns the child's id, or -1 if fork fails. A program that cannot be started shows up only
    // later, as exit code 127.
    pid_t Start(const std::vector<std::string>& arguments) const
    {
        const std::string log = folder_ + "/output.log";
        const pid_t pid = fork();
        if (pid == 0) {
            // Opened for appending, because the installer, the server and each client run share
            // this log.
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            // execv needs a null pointer as the end of the list.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit skips the exit handlers and buffered output that
            // the child inherited from the test process.
            _exit(127);
        }
        return pid;
    }
    int Run(const std::vector<std::string>& arguments, bool wait) const
    {
        const pid_t pid = Start(arguments);
        if (pid <= 0 || !wait)
            return pid > 0 ? 0 : -1;
        int status = 0;
        waitpid(pid, &status, 0);
        // A program ended by a signal has no exit code and counts as -1, so callers can simply
        // compare with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
};

} // namespace korvax::test
