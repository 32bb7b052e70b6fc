/*
 * Spawns a program with a pipe as its standard output and collects bytes from that pipe until a
 * newline, a deadline or a failure. A complete line hands the running child's pid to the caller.
 * Once the child has been spawned, every other outcome goes through StopAndReap, so the result
 * then keeps pid -1 and an empty line.
 */
#include "serve/DetachedStart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrune::serve {
namespace {

// Longer than any address line; a program that prints more without a line end is not
// the one expected.
constexpr size_t kMaxLine = 512;

// Sole owner of a descriptor, with -1 for none. Copying is deleted because two owners would close
// the same number twice.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

void StopAndReap(pid_t pid)
{
    ::kill(pid, SIGTERM);
    // Up to 50 polls 20 ms apart give the child about one second to obey SIGTERM before SIGKILL.
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(20 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

DetachedProcess StartDetachedReadingFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds timeout)
{
    DetachedProcess result;
    int ends[2];
    // Close-on-exec drops both pipe ends in the child; the dup2 copy on standard output lacks the
    // flag and survives.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return result;
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own session: closing the wizard's terminal or process group leaves it running.
    // Signals it may inherit blocked or ignored from a GUI process are reset.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, s);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    // While this process held a write end, read would never report end of file, and a child that
    // exited early would cost the whole timeout.
    writeEnd.reset();
    if (spawned != 0)
        return result;

    std::string line;
    // Fixed once, so interrupted calls and output that trickles in cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool complete = false;
    while (!complete && line.size() < kMaxLine) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Milliseconds are truncated, so 0.4 ms left counts as expired, and a zero timeout stops
        // the child without reading.
        if (left.count() <= 0)
            break;
        pollfd p{readEnd.get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // ended without a line
        // Bytes after the newline in the same read are dropped: "a\nb" yields "a".
        for (ssize_t i = 0; i < got && !complete; ++i) {
            if (buffer[i] == '\n')
                complete = true;
            else
                line += buffer[i];
        }
    }
    if (!complete) {
        StopAndReap(pid);
        return result;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    result.pid = pid;
    result.firstLine = line;
    return result;
}

} // namespace kestrune::serve
