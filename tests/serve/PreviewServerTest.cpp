// The preview server against a real folder, over real connections: what each request
// gets back, status, headers and body.

#include "serve/PreviewServer.h"
#include "HttpClient.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;
using serve::PreviewOptions;
using serve::PreviewServer;

// 256 bytes 0..255: any range is easy to tell from any other.
std::string Pattern()
{
    std::string bytes;
    // The byte at offset n has the value n, so a range that starts one byte off already differs in
    // its first byte.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// A site folder beside a secret the server must never give out:
//   outside/secret.txt, outside/site/{index.htm, plain.html, clip.mp4, core.wasm,
//   movie.swf, sub/, sub2/index.htm, fifo, in -> clip.mp4, out -> ../secret.txt,
//   up -> .. (a folder link that leads out)}
class PreviewServerTest : public ::testing::TestWithParam<PreviewOptions::Containment>
{
protected:
    // Builds the folder anew for every test and starts a server on it with the containment mode of
    // the current parameter.
    void SetUp() override
    {
        base = m_folder.path();
        site = base / "site";
        // Lies beside the served folder, not in it, so this text in an answer means that a request
        // got out.
        WriteFile(base / "secret.txt", "secret");
        // The page names a charset other than the utf-8 used for pages without one, so the
        // Content-Type shows which of the two was taken.
        WriteFile(site / "index.htm", "<html><head><meta http-equiv=\"Content-Type\" "
                                      "content=\"text/html; charset=windows-1252\"></head>start</html>");
        WriteFile(site / "plain.html", "<p>no charset</p>");
        WriteFile(site / "clip.mp4", Pattern());
        // The length is given because the bytes start with a NUL, at which a plain string literal
        // would end.
        WriteFile(site / "core.wasm", std::string("\0asm", 4));
        WriteFile(site / "movie.swf", "FWS");
        // Stays empty, for the case of a folder without a start page.
        fs::create_directories(site / "sub");
        WriteFile(site / "sub2" / "index.htm", "sub page");
        // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
        // server that simply opened it would hang.
        ASSERT_EQ(::mkfifo((site / "fifo").c_str(), 0644), 0);
        // Link targets are relative to the folder that holds the link: "in" leads to
        // site/clip.mp4, and "out" to the secret beside the site.
        fs::create_symlink("clip.mp4", site / "in");
        fs::create_symlink("../secret.txt", site / "out");
        fs::create_directory_symlink("..", site / "up");

        PreviewOptions options;
        options.root = site.string();
        options.containment = GetParam();
        std::string error;
        // A failed assertion in SetUp skips the test's body, but TearDown still runs.
        ASSERT_TRUE(server.Start(options, error)) << error;
        port = server.Port();
    }

    void TearDown() override { server.Stop(); }

    // Members go in reverse order, so the server is destroyed before the folder it serves.
    TempDir m_folder;
    fs::path base;
    fs::path site;
    PreviewServer server;
    std::uint16_t port = 0;
};

// One request and what has to come back. The rows are filled by position, so new fields belong at
// the end with a default, as raw has.
struct Case
{
    const char* name;
    const char* method;
    std::string target;
    std::string headers;
    int status;
    // An empty string here is a real expectation of no body, unlike in the two header fields
    // below, where empty skips the check.
    std::string body;        // expected body; "*" for "not checked"
    std::string contentType; // expected Content-Type; empty for "not checked"
    std::string contentRange;
    // The whole request as sent, "PORT" standing for the port; empty: method, target
    // and headers with the usual Host.
    std::string raw = {};
};

TEST_P(PreviewServerTest, AnswersEachRequestAsExpected)
{
    const std::string all = Pattern();
    // For names that lead to nothing below the root. Absolute paths belong here too:
    // "//etc/passwd" is looked up inside the site folder and not found there.
    const std::string notFound = "404 Not Found\n";
    // For requests that leave the root by ".." or by a link, and for things that exist but are not
    // served: a folder asked for without its slash, a folder without a start page, the pipe.
    const std::string forbidden = "403 Forbidden\n";
    // For requests refused for their form: an escaped slash, an escaped NUL, a cut-off escape, and
    // in HTTP/1.1 a missing or a second Host.
    const std::string bad = "400 Bad Request\n";
    const std::string text = "text/plain; charset=utf-8";
    // The ranges count from 0 in a file of 256 bytes. "bytes=-4" means the last four, 256 - 4 =
    // 252 to 255; "bytes=200-999" is cut to 200-255; "bytes=256-" starts just past the last byte
    // and gets 416 with the size alone. Several ranges at once, or an If-Range that does not
    // match, give the whole file with 200. The rows that send a request of their own are those
    // where the Host, the version or a request body matters.
    const std::vector<Case> cases = {
        {"whole file", "GET", "/clip.mp4", "", 200, all, "video/mp4", ""},
        {"HEAD has no body", "HEAD", "/clip.mp4", "", 200, "", "video/mp4", ""},
        {"closed range", "GET", "/clip.mp4", "Range: bytes=10-19\r\n", 206, all.substr(10, 10), "video/mp4",
         "bytes 10-19/256"},
        {"open range", "GET", "/clip.mp4", "Range: bytes=250-\r\n", 206, all.substr(250), "", "bytes 250-255/256"},
        {"suffix range", "GET", "/clip.mp4", "Range: bytes=-4\r\n", 206, all.substr(252), "", "bytes 252-255/256"},
        {"range past the end is cut", "GET", "/clip.mp4", "Range: bytes=200-999\r\n", 206, all.substr(200), "",
         "bytes 200-255/256"},
        {"HEAD of a range", "HEAD", "/clip.mp4", "Range: bytes=0-9\r\n", 206, "", "", "bytes 0-9/256"},
        {"range beyond the file", "GET", "/clip.mp4", "Range: bytes=256-\r\n", 416, "", "", "bytes */256"},
        {"several ranges: whole file", "GET", "/clip.mp4", "Range: bytes=0-1,4-5\r\n", 200, all, "", ""},
        {"range of a changed file: whole file", "GET", "/clip.mp4", "Range: bytes=0-9\r\nIf-Range: \"old\"\r\n", 200,
         all, "", ""},
        {"the folder's start page", "GET", "/", "", 200, "*", "text/html; charset=windows-1252", ""},
        {"charset from the page", "GET", "/index.htm", "", 200, "*", "text/html; charset=windows-1252", ""},
        {"no charset: utf-8", "GET", "/plain.html", "", 200, "<p>no charset</p>", "text/html; charset=utf-8", ""},
        {"wasm", "GET", "/core.wasm", "", 200, "*", "application/wasm", ""},
        {"swf", "GET", "/movie.swf", "", 200, "FWS", "application/x-shockwave-flash", ""},
        {"query ignored", "GET", "/movie.swf?x=1", "", 200, "FWS", "", ""},
        {"escaped name", "GET", "/%6dovie.swf", "", 200, "FWS", "", ""},
        {"missing file", "GET", "/missing.htm", "", 404, notFound, text, ""},
        {"file below a file", "GET", "/clip.mp4/x", "", 404, notFound, "", ""},
        {"folder without slash", "GET", "/sub", "", 403, forbidden, text, ""},
        {"folder without a start page", "GET", "/sub/", "", 403, forbidden, "", ""},
        {"folder with a start page", "GET", "/sub2/", "", 200, "sub page", "", ""},
        {"dot dot", "GET", "/../secret.txt", "", 403, forbidden, "", ""},
        {"dot dot inside", "GET", "/sub/../../secret.txt", "", 403, forbidden, "", ""},
        {"escaped dot dot", "GET", "/%2e%2e/secret.txt", "", 403, forbidden, "", ""},
        {"escaped dot dot, upper case", "GET", "/sub/%2E%2E/%2E%2E/secret.txt", "", 403, forbidden, "", ""},
        {"escaped slash", "GET", "/..%2fsecret.txt", "", 400, bad, "", ""},
        {"NUL byte", "GET", "/clip.mp4%00.htm", "", 400, bad, "", ""},
        {"broken escape", "GET", "/clip%2", "", 400, bad, "", ""},
        {"absolute path", "GET", "//etc/passwd", "", 404, notFound, "", ""},
        {"absolute path in the folder's name", "GET", "/" + base.string() + "/secret.txt", "", 404, notFound, "", ""},
        {"link inside the folder", "GET", "/in", "", 200, all, "", ""},
        {"link that leads out", "GET", "/out", "", 403, forbidden, "", ""},
        {"folder link that leads out", "GET", "/up/secret.txt", "", 403, forbidden, "", ""},
        {"named pipe: refused at once", "GET", "/fifo", "", 403, forbidden, "", ""},
        {"POST", "POST", "/index.htm", "", 405, "405 Method Not Allowed\n", "", "",
         "POST /index.htm HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"},
        {"a page elsewhere pointed at 127.0.0.1", "GET", "/index.htm", "", 421, "421 Misdirected Request\n", "", "",
         "GET /index.htm HTTP/1.1\r\nHost: attacker.example:PORT\r\nConnection: close\r\n\r\n"},
        {"localhost is this server too", "GET", "/movie.swf", "", 200, "FWS", "", "",
         "GET /movie.swf HTTP/1.1\r\nHost: localhost:PORT\r\nConnection: close\r\n\r\n"},
        {"a file asked for as a folder", "GET", "/clip.mp4/", "", 404, notFound, "", ""},
        {"HTTP/1.1 without a Host", "GET", "/movie.swf", "", 400, bad, "", "",
         "GET /movie.swf HTTP/1.1\r\nConnection: close\r\n\r\n"},
        {"HTTP/1.0 needs no Host", "GET", "/movie.swf", "", 200, "FWS", "", "", "GET /movie.swf HTTP/1.0\r\n\r\n"},
        {"a good Host, then a bad one", "GET", "/movie.swf", "", 400, bad, "", "",
         "GET /movie.swf HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nHost: attacker.example\r\nConnection: "
         "close\r\n\r\n"},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure below, since all rows run in one test against one
        // server.
        SCOPED_TRACE(c.name);
        HttpAnswer answer;
        if (c.raw.empty()) {
            // Request adds the right Host and "Connection: close"; without the latter the client
            // would wait for more until its timeout.
            answer = Request(port, c.method, c.target, c.headers);
        } else {
            std::string raw = c.raw;
            // Replaces the first "PORT" only, so a row can hold just one. The real port is known
            // only once the server has started.
            if (const size_t at = raw.find("PORT"); at != std::string::npos)
                raw.replace(at, 4, std::to_string(port));
            answer = SendRaw(port, raw);
        }
        EXPECT_EQ(answer.status, c.status);
        if (c.body != "*") {
            EXPECT_EQ(answer.body, c.body);
        }
        if (!c.contentType.empty()) {
            EXPECT_EQ(answer.header("content-type"), c.contentType);
        }
        if (!c.contentRange.empty()) {
            EXPECT_EQ(answer.header("content-range"), c.contentRange);
        }
        // Partial answers have to announce range support as well as whole ones.
        if (answer.status == 200 || answer.status == 206) {
            EXPECT_EQ(answer.header("accept-ranges"), "bytes");
        }
        if (std::string(c.method) == "HEAD") {
            // HEAD reports the length a GET would send: 10 for the range 0-9, 256 for the whole
            // file. Both numbers belong to clip.mp4, so a HEAD row for another file needs its own
            // length here.
            EXPECT_EQ(answer.header("content-length"), c.status == 206 ? "10" : "256");
        }
        // A 405 answer has to list the methods that do work.
        if (answer.status == 405) {
            EXPECT_EQ(answer.header("allow"), "GET, HEAD");
        }
    }
}

TEST_P(PreviewServerTest, OverLongRequestsAreRefused)
{
    const HttpAnswer longPath = Request(port, "GET", "/" + std::string(40000, 'a'));
    // Either code will do, since the path can be refused as too long by itself or as part of an
    // oversized header.
    EXPECT_TRUE(longPath.status == 414 || longPath.status == 431) << longPath.status;
    const HttpAnswer longHeader = Request(port, "GET", "/clip.mp4", "X-Filler: " + std::string(40000, 'b') + "\r\n");
    EXPECT_TRUE(longHeader.status == 431 || longHeader.status == 413) << longHeader.status;
    // The server is still there for the next visitor.
    EXPECT_EQ(Request(port, "GET", "/movie.swf").status, 200);
}

TEST_P(PreviewServerTest, KeepsTheConnectionOpenBetweenRequests)
{
    // Without a "Connection: close" line, so the server has to keep the connection open after this
    // answer.
    const std::string request = "GET /movie.swf HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    // Two requests on one connection, the second asking to close it.
    const HttpAnswer answer =
        SendRaw(port, request + "GET /clip.mp4 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nRange: bytes=0-1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.status, 200);
    // The client splits at the first empty line only, so the second answer lies in the body, after
    // the first one's "FWS". Had the server closed after the first answer, no 206 would be there.
    EXPECT_NE(answer.body.find("HTTP/1.1 206"), std::string::npos) << answer.body;
}

// Runs the whole fixture once for each containment mode; both have to give the same answers to the
// same requests.
INSTANTIATE_TEST_SUITE_P(Containment, PreviewServerTest,
                         ::testing::Values(PreviewOptions::Containment::Auto, PreviewOptions::Containment::PathCheck),
                         [](const auto& info) {
                             // The names only label the tests and have to be unique. Every value
                             // but Auto gets the second name, so a third mode would need a name of
                             // its own.
                             return info.param == PreviewOptions::Containment::Auto ? std::string("Openat2")
                                                                                    : std::string("Realpath");
                         });

TEST(PreviewServer, ListensOnLoopbackOnlyAndReportsATakenPort)
{
    TempDir folder;
    const std::string root = folder.path();
    PreviewServer first;
    std::string error;
    PreviewOptions options;
    options.root = root;
    ASSERT_TRUE(first.Start(options, error)) << error;
    // The address ends in a slash, ready to open the start page.
    EXPECT_EQ(first.Address(), "http://127.0.0.1:" + std::to_string(first.Port()) + "/");

    PreviewServer second;
    // Asks for exactly the port that the first server still holds; first must not be stopped
    // before the second Start.
    options.port = first.Port();
    EXPECT_FALSE(second.Start(options, error));
    // The message has to tell the user why the start failed, not just that it did.
    EXPECT_NE(error.find("already in use"), std::string::npos) << error;
    first.Stop();
}

TEST(PreviewServer, ConnectionsBeyondTheLimitAreTurnedAway)
{
    TempDir folder;
    const std::string root = folder.path();
    WriteFile(root + "index.htm", "hi");
    PreviewServer server;
    std::string error;
    PreviewOptions options;
    options.root = root;
    // Small enough for two silent connections to fill it.
    options.maxConnections = 2;
    // Quiet connections hold their places here for longer than the test waits.
    options.headerTimeoutSeconds = 60;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const int first = ConnectLoopback(server.Port());
    const int second = ConnectLoopback(server.Port());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // A connect succeeds as soon as the system has queued the connection, perhaps before the
    // server has taken it; the wait lets both be counted before the third arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Status 0 is what the client leaves when no HTTP answer came at all, so even an error page
    // would fail here.
    EXPECT_EQ(Request(server.Port(), "GET", "/index.htm").status, 0) << "a third connection gets no answer";
    ::close(first);
    ::close(second);
    // Gives the server time to notice that both clients have gone and to free their places.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Request(server.Port(), "GET", "/index.htm").body, "hi");
    server.Stop();
}

// Clients that send their header a byte at a time are cut off after the header
// timeout, however often a byte comes; ordinary requests are answered meanwhile, and a
// connection that waits quietly between requests is not cut by the header timeout.
TEST(PreviewServer, SlowHeadersAreCutOffAndOthersServedMeanwhile)
{
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the X's.
    char pattern[] = "/tmp/kestrune-serve-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    WriteFile(fs::path(pattern) / "index.htm", "hi");
    PreviewServer server;
    std::string error;
    PreviewOptions options;
    options.root = pattern;
    options.headerTimeoutSeconds = 1;
    // The quiet connection and the six slow ones take seven places, which leaves one for the
    // ordinary requests made meanwhile.
    options.maxConnections = 8;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const std::uint16_t port = server.Port();

    // A keep-alive connection with one request answered, then quiet.
    const int quiet = ConnectLoopback(port);
    ASSERT_GE(quiet, 0);
    const std::string get = "GET /index.htm HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    // The answer is not read yet; it waits in the socket and is counted with the second one at the
    // end.
    ASSERT_EQ(::send(quiet, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));

    // Six slow clients: a request line, then one header byte every 200 ms.
    std::vector<int> slow;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(ConnectLoopback(port));
        ASSERT_GE(slow.back(), 0);
        // The header line is never finished, so the server sees neither its end nor that of the
        // whole header.
        const std::string start = "GET /index.htm HTTP/1.1\r\nX-Slow: ";
        ::send(slow.back(), start.data(), start.size(), MSG_NOSIGNAL);
    }
    const auto begin = std::chrono::steady_clock::now();
    std::vector<bool> closed(slow.size(), false);
    std::size_t open = slow.size();
    bool servedMeanwhile = false;
    // The 8 seconds only keep the loop from running forever if nobody is cut off; the real limit
    // is the check for 5 seconds below.
    while (open > 0 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(8)) {
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (closed[i])
                continue;
            char byte = 'x';
            pollfd p{slow[i], POLLIN, 0};
            // A closed connection shows as readable with nothing to read, or as a failed send.
            // Neither call waits for data, so one client cannot hold up the others, and
            // MSG_NOSIGNAL turns a send to a closed connection into an error instead of a signal
            // that ends the test.
            if ((::poll(&p, 1, 0) > 0 && ::recv(slow[i], &byte, 1, MSG_DONTWAIT) <= 0) ||
                ::send(slow[i], &byte, 1, MSG_NOSIGNAL) < 0) {
                closed[i] = true;
                --open;
            }
        }
        // Asks again each round until one request has been answered, then leaves the last place
        // alone.
        if (!servedMeanwhile)
            servedMeanwhile = Request(port, "GET", "/index.htm").body == "hi";
        // Five bytes fall within each second, so a timeout that started again with every byte
        // would never cut these clients off.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const auto cutAfter = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(open, 0u) << "slow clients still connected";
    // Well above the timeout of 1 second, to leave room for a slow machine, yet far too short for
    // a server that waits for the header to end.
    EXPECT_LT(cutAfter, std::chrono::seconds(5));
    EXPECT_TRUE(servedMeanwhile);
    for (int fd : slow)
        ::close(fd);

    // The quiet connection, 2 s after its answer: still open, and answers again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Uses the same connection again, so an answer can come only if the server has kept it open
    // since the first request.
    ASSERT_EQ(::send(quiet, get.data(), get.size(), MSG_NOSIGNAL), static_cast<ssize_t>(get.size()));
    std::string answers;
    // Waits for a second "hi", one from each answer. While there is none, the inner find gives
    // npos, npos + 1 wraps to 0, and the outer search starts from the front and finds nothing
    // either. Fifty rounds of at most 100 ms bound the wait to about 5 seconds.
    for (int round = 0; round < 50 && answers.find("hi", answers.find("hi") + 1) == std::string::npos; ++round) {
        pollfd p{quiet, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(quiet, buffer, sizeof buffer, 0);
        // The server closed the connection or reading failed; the check below then reports what
        // had arrived.
        if (n <= 0)
            break;
        answers.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_NE(answers.find("hi", answers.find("hi") + 1), std::string::npos) << answers;
    ::close(quiet);
    server.Stop();
    // Made by mkdtemp and not by a TempDir, so it is removed by hand, once the server no longer
    // uses it.
    fs::remove_all(pattern);
}

TEST(PreviewServer, IdleOnlyWithoutOpenConnections)
{
    TempDir folder;
    const std::string root = folder.path();
    PreviewServer server;
    std::string error;
    PreviewOptions options;
    options.root = root;
    ASSERT_TRUE(server.Start(options, error)) << error;
    // Opened but never used: the connection alone has to keep the server from counting as idle.
    const int held = ConnectLoopback(server.Port());
    ASSERT_GE(held, 0);
    // Longer than the 100 ms asked about below, so the time without requests would be enough and
    // only the open connection can make the answer false.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(server.IsIdleFor(std::chrono::milliseconds(100))) << "a connection is open";
    ::close(held);
    // Has to cover both the time until the server notices the close and the 100 ms of quiet after
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(server.IsIdleFor(std::chrono::milliseconds(100)));
    server.Stop();
}

} // namespace
} // namespace kestrune::test
