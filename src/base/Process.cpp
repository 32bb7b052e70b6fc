#include "base/Process.h"

#include "base/PosixFile.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kestrune {
namespace {

// How often a running program's cancel flag is looked at.
constexpr int kPollMilliseconds = 25;

// Longer than any first line a started program is expected to print (an address); a
// program that prints more without a line end is not the one expected.
constexpr std::size_t kMaxFirstLine = 512;

bool IsExecutableFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<char*> ArgumentPointers(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Where the child's three standard descriptors go: a descriptor to take as it is, or
// /dev/null (-1).
struct ChildOutputs
{
    int out = -1;
    int err = -1;
};

// The one place a child is made. It starts with standard input on /dev/null, default
// handling of the signals a parent may ignore or block (a GUI, a server waiting for
// SIGTERM), and in a session of its own when it is to outlive its starter. Answers 0
// or the error number.
int Spawn(const std::vector<std::string>& argv, ChildOutputs outputs, bool ownSession, pid_t& pid)
{
    if (argv.empty() || argv[0].empty())
        return ENOENT;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputs.out >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputs.out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (outputs.err >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputs.err, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<char*> args = ArgumentPointers(argv);
    const int spawned = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

bool MakePipe(FileDescriptor& readEnd, FileDescriptor& writeEnd)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd = FileDescriptor(ends[0]);
    writeEnd = FileDescriptor(ends[1]);
    return true;
}

void StopAndReap(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(20 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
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

std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputSink& onStdout, const OutputSink& onStderr,
                         const std::atomic<bool>* cancel)
{
    ProcessResult result;
    if (argv.empty()) {
        result.startError = "no program given";
        return result;
    }
    FileDescriptor outRead, outWrite, errRead, errWrite;
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite)) {
        result.startError = std::strerror(errno);
        return result;
    }
    pid_t pid = -1;
    const int spawned = Spawn(argv, {outWrite.Get(), errWrite.Get()}, false, pid);
    outWrite.Close();
    errWrite.Close();
    if (spawned != 0) {
        result.startError = std::strerror(spawned);
        return result;
    }
    result.started = true;

    std::array<char, 16384> buffer{};
    bool killed = false;
    while (outRead.IsOpen() || errRead.IsOpen()) {
        if (!killed && cancel && cancel->load()) {
            ::kill(pid, SIGKILL);
            killed = true;
            result.cancelled = true;
            // Its output is of no use any more, and a child of the program could hold
            // the pipes open long after it died.
            break;
        }
        std::array<pollfd, 2> fds{{{outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), kPollMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            FileDescriptor& fd = i == 0 ? outRead : errRead;
            const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
            if (n > 0) {
                const OutputSink& sink = i == 0 ? onStdout : onStderr;
                if (sink && !killed)
                    sink(std::string_view(buffer.data(), static_cast<size_t>(n)));
            } else if (n == 0 || errno != EINTR) {
                fd.Close();
            }
        }
    }
    outRead.Close();
    errRead.Close();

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

DetachedProcess StartDetachedReadingFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds timeout)
{
    DetachedProcess result;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    FileDescriptor readEnd, writeEnd;
    if (!MakePipe(readEnd, writeEnd))
        return result;
    pid_t pid = -1;
    // Its own session: closing the starter's terminal or process group leaves it running.
    const int spawned = Spawn(argv, {writeEnd.Get(), -1}, true, pid);
    writeEnd.Close();
    if (spawned != 0)
        return result;

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool complete = false;
    while (!complete && line.size() < kMaxFirstLine) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{readEnd.Get(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[256];
        const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // ended without a line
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

bool StartProgram(const std::vector<std::string>& argv)
{
    pid_t pid = -1;
    if (Spawn(argv, {-1, -1}, true, pid) != 0)
        return false;
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

void ExecProgram(const std::string& path, const std::vector<std::string>& argv)
{
    std::vector<char*> args = ArgumentPointers(argv);
    ::execv(path.c_str(), args.data());
}

} // namespace kestrune
