// kestrune-cli serve as View Project and a user start it: the first line, the site,
// the browser, the ways it ends.

#include "HttpClient.h"
#include "base/Process.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>
#include <thread>

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the command-line server as a child process and checks it from outside: its first output
// line, its answers over loopback and its exit status. SetUp writes a one-page site; Serve starts
// a server, takes the port from the printed address and leaves the process id in pid, which
// WaitForExit polls. Serve also records the process in started, so TearDown can end what a failed
// test left running. Serve has to succeed before pid is used, and another successful Serve would
// move pid to the newer process.
class ServeCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = m_folder.path();
        fs::create_directories(dir / "site");
        std::ofstream(dir / "site" / "index.htm") << "<p>the site</p>";
    }
    void TearDown() override
    {
        // WNOHANG returns 0 while the child still runs, and only then is it killed and reaped. One
        // that WaitForExit already reaped gives -1 and is skipped, so no signal goes to an id the
        // system may have reused.
        for (pid_t pid : started)
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
    }

    // Starts kestrune-cli serve; the port from its first line, 0 when it gave none.
    std::uint16_t Serve(std::vector<std::string> args)
    {
        args.insert(args.begin(), "serve");
        const DetachedProcess process = StartDetachedReadingFirstLine(KESTRUNE_CLI, args, 10s);
        if (process.pid > 0)
            started.push_back(process.pid);
        std::smatch m;
        static const std::regex address(R"(http://127\.0\.0\.1:(\d+)/)");
        // The whole line must match. On a mismatch pid keeps its old value, but the process is
        // already in started and is still cleaned up.
        if (!std::regex_match(process.firstLine, m, address))
            return 0;
        pid = process.pid;
        return static_cast<std::uint16_t>(std::stoi(m[1]));
    }

    // The exit status once the server ended by itself within the time given; -1 if not.
    int WaitForExit(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // A death by signal becomes 128 plus its number, so SIGKILL gives 137 and cannot pass
            // for a clean 0. Success reaps the child, so a second call would find nothing and run
            // to -1.
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    TempDir m_folder;
    fs::path dir;
    pid_t pid = -1;
    std::vector<pid_t> started;
};

TEST_F(ServeCli, PrintsItsAddressFirstAndServesTheFolderUntilSigterm)
{
    const std::uint16_t port = Serve({(dir / "site").string()});
    // Must stop here on failure: pid would still be -1, and kill with -1 signals every process
    // this user may signal.
    ASSERT_NE(port, 0);
    EXPECT_EQ(Request(port, "GET", "/index.htm").body, "<p>the site</p>");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(10s), 0);
    EXPECT_EQ(ConnectLoopback(port), -1) << "nothing listens after the end";
}

TEST_F(ServeCli, EndsWhenIdle)
{
    const std::uint16_t port = Serve({(dir / "site").string(), "--idle-exit", "1"});
    ASSERT_NE(port, 0);
    EXPECT_EQ(Request(port, "GET", "/").status, 200);
    EXPECT_EQ(WaitForExit(15s), 0);
}

TEST_F(ServeCli, AGivenPortThatIsTakenIsAnErrorWithoutAnAddress)
{
    const std::uint16_t port = Serve({(dir / "site").string()});
    ASSERT_NE(port, 0);
    // Started without Serve so that pid and the port check below still belong to the first server.
    const DetachedProcess second = StartDetachedReadingFirstLine(
        KESTRUNE_CLI, {"serve", (dir / "site").string(), "--port", std::to_string(port)}, 10s);
    EXPECT_EQ(second.firstLine, "");
    EXPECT_EQ(second.pid, -1);
    // The first one still answers.
    EXPECT_EQ(Request(port, "GET", "/index.htm").status, 200);
}

TEST_F(ServeCli, OpenStartsTheBrowserAtTheStartPage)
{
    // A stand-in for xdg-open that writes down its arguments.
    fs::create_directories(dir / "bin");
    const fs::path record = dir / "opened.txt";
    {
        // The inner block closes the script before it is run; a file still open for writing may be
        // incomplete or refuse to execute.
        std::ofstream script(dir / "bin" / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.string() << "'\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    // Copied because setenv may invalidate the pointer from getenv. The old value is restored
    // before the assertion, which could leave the test early.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    const std::uint16_t port = Serve({(dir / "site").string(), "--open"});
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_NE(port, 0);
    std::string opened;
    // The script runs independently of the server's first line, so its record may come later: up
    // to 100 tries of 50 ms, about 5 s.
    for (int i = 0; i < 100 && opened.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        std::ifstream in(record);
        std::getline(in, opened);
    }
    EXPECT_EQ(opened, "http://127.0.0.1:" + std::to_string(port) + "/index.htm");
}

TEST_F(ServeCli, StartsThatGiveNoAddressAreReportedEmpty)
{
    EXPECT_EQ(StartDetachedReadingFirstLine((dir / "no-such-program").string(), {}, 5s).firstLine, "");
    EXPECT_EQ(StartDetachedReadingFirstLine(KESTRUNE_CLI, {"serve", (dir / "missing").string()}, 5s).firstLine, "");
    // Alive but silent: stopped when the time is up.
    const auto before = std::chrono::steady_clock::now();
    const DetachedProcess silent = StartDetachedReadingFirstLine("/bin/sleep", {"30"}, 300ms);
    EXPECT_EQ(silent.firstLine, "");
    // Far below the 30 s of the sleep, so the call cannot have waited for the program to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

} // namespace
} // namespace kestrune::test
