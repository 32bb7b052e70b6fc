#include "convert/Subprocess.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrune {
namespace {

// How often a running program's cancel flag is looked at.
constexpr int kPollMilliseconds = 25;

bool IsExecutableFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void CloseFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

std::string FindProgram(const std::string& name, const char* pathList)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? name : std::string();
    const char* list = pathList ? pathList : std::getenv("PATH");
    if (!list)
        return {};
    std::string_view rest(list);
    while (true) {
        const size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        // An empty element means the current folder to a shell; a program started
        // from wherever the user happens to stand is not one we want to run.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputSink& onStdout, const OutputSink& onStderr,
                         const std::atomic<bool>* cancel)
{
    ProcessResult result;
    if (argv.empty()) {
        result.startError = "no program given";
        return result;
    }
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.startError = std::strerror(errno);
        for (int* fd : {&outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1]})
            CloseFd(*fd);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // The child starts with default signal handling whatever the parent ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    CloseFd(outPipe[1]);
    CloseFd(errPipe[1]);
    if (spawned != 0) {
        result.startError = std::strerror(spawned);
        CloseFd(outPipe[0]);
        CloseFd(errPipe[0]);
        return result;
    }
    result.started = true;

    std::array<char, 16384> buffer{};
    bool killed = false;
    while (outPipe[0] >= 0 || errPipe[0] >= 0) {
        if (!killed && cancel && cancel->load()) {
            ::kill(pid, SIGKILL);
            killed = true;
            result.cancelled = true;
            // Its output is of no use any more, and a child of the program could hold
            // the pipes open long after it died.
            break;
        }
        std::array<pollfd, 2> fds{{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), kPollMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            int& fd = i == 0 ? outPipe[0] : errPipe[0];
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0) {
                const OutputSink& sink = i == 0 ? onStdout : onStderr;
                if (sink && !killed)
                    sink(std::string_view(buffer.data(), static_cast<size_t>(n)));
            } else if (n == 0 || errno != EINTR) {
                CloseFd(fd);
            }
        }
    }
    CloseFd(outPipe[0]);
    CloseFd(errPipe[0]);

    // A program that closed its outputs may still run: keep honouring the cancel flag.
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (!killed && cancel && cancel->load()) {
            ::kill(pid, SIGKILL);
            killed = true;
            result.cancelled = true;
        }
        if (done == 0)
            ::usleep(kPollMilliseconds * 1000);
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    // A flag set after the program closed its outputs still counts: the caller throws
    // the work away either way.
    if (cancel && cancel->load())
        result.cancelled = true;
    return result;
}

} // namespace kestrune
