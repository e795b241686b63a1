/*
 * Runs CUrlDownload and httpFetch against a small HTTP server inside the test program. The path of
 * a request selects a canned reply in serve(), and the test compares what the download kept with
 * that reply. Some replies are deliberately cut short, oversized or never finished, which is where
 * the size and time limits show. A download's worker can outlive its object, so the time limit
 * test waits for the workers before its server goes away.
 */
#include "local_http_server.h"
#include "platform/http_fetch.h"
#include "zelvaro/base/url_download.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using zelvaro::CUrlDownload;

namespace {

// Builds a whole reply. Each header line has to bring its own line end, because only the blank
// line before the body is added here. No length is filled in, so a test can leave it out or
// announce a wrong one.
std::string response(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.0 " + status + "\r\n" + headers + "\r\n" + body;
}

void serve(LocalHttpServer& server, int fd, const std::string& path)
{
    if (path == "/version") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: text/plain\r\nContent-Length: 5\r\n", "1.2.3"));
    } else if (path == "/empty") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: text/plain\r\nContent-Length: 0\r\n", ""));
    } else if (path == "/empty-unannounced") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: text/plain\r\n", ""));
    } else if (path == "/short") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Length: 10\r\n", "abcde"));
    } else if (path == "/long") {
        std::string body;
        // Counting upwards gives a body with a known beginning and end. It stops at the first
        // length of 250000 or more, which is 250004, so the test's check for more than 250000
        // holds.
        for (int i = 0; body.size() < 250000; ++i) body += std::to_string(i) + ";";
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: text/csv\r\n", body));
    } else if (path == "/error") {
        LocalHttpServer::send(fd, response("404 Not Found", "Content-Type: text/html\r\n", "<p>weg</p>"));
    } else if (path == "/moved") {
        LocalHttpServer::send(fd, response("302 Found", "Location: /version\r\n", ""));
    } else if (path.rfind("/hop", 0) == 0) {   // /hopN redirects to /hop(N-1), /hop0 to /version
        // "/hop4" gives 4 and points to "/hop3"; by way of "/hop0" it reaches "/version" after
        // five redirects.
        const int n = std::stoi(path.substr(4));
        const std::string next = n == 0 ? "/version" : "/hop" + std::to_string(n - 1);
        LocalHttpServer::send(fd, response("302 Found", "Location: " + next + "\r\n", ""));
    } else if (path == "/to-file") {
        LocalHttpServer::send(fd, response("302 Found", "Location: file:///etc/passwd\r\n", ""));
    } else if (path == "/huge-announced") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Length: 100000000000\r\n", "x"));
        // Keeping the connection open means the client cannot fail because of an early end; it has
        // to refuse on the announced length.
        server.holdUntilClientLeaves(fd);
    } else if (path == "/huge-body") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: application/octet-stream\r\n", ""));
        const std::string block(1 << 20, 'z');
        // 80 blocks of 1 MiB without an announced length, so the limit can only take effect while
        // the body is being counted. The stopping() check lets the server end without sending the
        // rest.
        for (int i = 0; i < 80 && !server.stopping(); ++i) LocalHttpServer::send(fd, block);
    } else if (path == "/slow") {
        LocalHttpServer::send(fd, response("200 OK", "Content-Type: text/plain\r\nContent-Length: 100\r\n", "ab"));
        server.holdUntilClientLeaves(fd);
    } else {
        LocalHttpServer::send(fd, response("500 Oops", "", ""));
    }
}

struct UrlDownloadTest : testing::Test {
    // The handler captures the fixture because serve() needs the server itself. Each test gets a
    // new fixture, so recorded requests and closed connections start from nothing.
    LocalHttpServer server{[this](int fd, const std::string& path) { serve(server, fd, path); }};
};

TEST_F(UrlDownloadTest, BodiesAndTheirEdges)
{
    struct Case { const char* path; bool ok; std::string body; };
    const Case cases[] = {
        {"/version", true, "1.2.3"},
        {"/empty", false, ""},
        {"/empty-unannounced", false, ""},
        {"/short", true, "abcde"},             // announced more than came: what came
        {"/error", true, "<p>weg</p>"},        // an error page with a body is content
        {"/moved", true, "1.2.3"},
        {"/hop4", true, "1.2.3"},              // five redirects are followed
        {"/hop5", false, ""},                  // six are not
        {"/to-file", false, ""},               // never to another protocol
    };
    for (const auto& c : cases) {
        CUrlDownload d;
        EXPECT_EQ(d.Download(server.url(c.path), 120000), c.ok) << c.path;
        EXPECT_EQ(std::string(d.GetData().begin(), d.GetData().end()), c.body) << c.path;
        // A copy exists exactly where a body is expected; an empty body counts as a failed
        // download even with status 200.
        EXPECT_EQ(d.GetCopy(true) == nullptr, c.body.empty()) << c.path;
    }
    CUrlDownload d;
    ASSERT_TRUE(d.Download(server.url("/version"), 120000));
    const auto text = d.GetCopy(true);
    // With true the copy carries a terminating zero. The explicit length of 6 makes the comparison
    // include it; without a length the string would stop before it.
    EXPECT_EQ(std::string(text.get(), 6), std::string("1.2.3\0", 6));
    EXPECT_EQ(d.GetContentType(), "text/plain");
    EXPECT_NE(d.GetCopy(false), nullptr);
    // Fresh from the server and named as the program.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.back().find("User-Agent: zlv\r\n"), std::string::npos);
    EXPECT_NE(requests.back().find("Pragma: no-cache\r\n"), std::string::npos);

    // A later download drops the earlier data.
    EXPECT_FALSE(d.Download(server.url("/empty"), 120000));
    // A failed download must not leave the old "1.2.3" behind, or a caller could take it for the
    // new content.
    EXPECT_EQ(d.GetSize(), 0);
    EXPECT_EQ(d.GetCopy(true), nullptr);
}

TEST_F(UrlDownloadTest, LongBodiesWithoutLengthArriveWhole)
{
    CUrlDownload d;
    ASSERT_TRUE(d.Download(server.url("/long"), 120000));
    EXPECT_GT(d.GetSize(), 250000);
    const std::string body(d.GetData().begin(), d.GetData().end());
    EXPECT_EQ(body.substr(0, 6), "0;1;2;");
    EXPECT_EQ(body.back(), ';');
}

TEST_F(UrlDownloadTest, TooLargeIsRefused)
{
    for (const char* path : {"/huge-announced", "/huge-body"}) {
        CUrlDownload d;
        EXPECT_FALSE(d.Download(server.url(path), 120000)) << path;
        EXPECT_EQ(d.GetSize(), 0) << path;
    }
    zlv::HttpFetchOptions small;
    // The limit is inclusive: the five bytes of "1.2.3" fail with 4 and pass with 5.
    small.maxBytes = 4;
    EXPECT_FALSE(zlv::httpFetch(server.url("/version"), small).ok);
    small.maxBytes = 5;
    EXPECT_TRUE(zlv::httpFetch(server.url("/version"), small).ok);
}

TEST_F(UrlDownloadTest, TypeOnlyReadsNoBody)
{
    // In this mode success means that a content type came. That is why "/short" fails below
    // although it has a body.
    CUrlDownload d(true);
    EXPECT_TRUE(d.Download(server.url("/long"), 120000));
    EXPECT_EQ(d.GetContentType(), "text/csv");
    EXPECT_EQ(d.GetSize(), 0);
    CUrlDownload none(true);
    EXPECT_FALSE(none.Download(server.url("/short"), 120000));   // no content type
}

TEST_F(UrlDownloadTest, ASlowServerHitsTheTimeLimit)
{
    const auto start = std::chrono::steady_clock::now();
    {
        CUrlDownload d;
        // The server sends 2 of 100 bytes and then nothing, so only the limit of 300 can end the
        // call. The bound of five seconds leaves room for a busy machine.
        EXPECT_FALSE(d.Download(server.url("/slow"), 300));
        EXPECT_EQ(d.GetSize(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }   // destroyed while its worker still runs: the worker is told to stop
    // The worker notices the stop some time after the object is gone, so this polls for up to 100
    // x 50 ms = 5 seconds for the connection to close.
    for (int i = 0; i < 100 && server.connectionsClosedByPeer() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.connectionsClosedByPeer(), 1);
    // No worker may still be running when the fixture destroys the server.
    EXPECT_TRUE(CUrlDownload::WaitForWorkers(10000));
}

TEST(UrlDownload, OnlyWebAddresses)
{
    // Needs no server, since these must be refused for their scheme or form. The redirect to a
    // file address above covers the same rule for a later hop.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url"}) {
        CUrlDownload d;
        EXPECT_FALSE(d.Download(url, 120000)) << url;
    }
}

} // namespace
