/*
 * Starts child processes for tests and gathers what they print and how they end. RunInChild,
 * RunShell and RunProgram hand Fork a function for the child's side; Fork wires up two pipes and
 * Collect drains them and reaps the child. StartProgram forks on its own and returns at once, so
 * its caller owes a StopProgram. Exit codes tell failures apart: 126 when the child's setup
 * failed, 127 when the exec did, 125 when a RunInChild body threw.
 */
#include "support/Process.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrune::test {
namespace {

constexpr uid_t kNobody = 65534;

// Applied in the child only, between fork and the work; async-signal-safe calls only.
bool ApplyLimits(const ChildLimits& limits)
{
    if (limits.fileSizeLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN); // kept across exec
        struct rlimit small
        {
        };
        small.rlim_cur = static_cast<rlim_t>(limits.fileSizeLimit);
        small.rlim_max = static_cast<rlim_t>(limits.fileSizeLimit);
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return false;
    }
    if (limits.unprivileged && ::geteuid() == 0) {
        // The order is fixed: once setuid has given up root, the groups can no longer be changed,
        // and root's supplementary groups would stay in force.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return false;
    }
    return true;
}

// A pipe may take only part of the text per call, so done advances by what was accepted. Any error
// but an interruption ends the attempt, as the child has nowhere left to report it.
void WriteAllTo(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Reads both pipes to their ends, then reaps the child.
ChildRun Collect(pid_t pid, int outFd, int errFd)
{
    ChildRun run;
    // Both pipes are watched together: reading one to its end first could leave the child blocked
    // on the other once that is full, and neither side would move again.
    std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&run.out, &run.err};
    int open = 2;
    std::array<char, 65536> buffer{};
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // Any event counts, not just POLLIN, because a closed pipe may report only POLLHUP;
            // the read then returns 0 and retires it.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the slot can stay in the array, and the
                // cleanup after the loop knows it is closed.
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer.data(), static_cast<size_t>(n));
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0)
            ::close(p.fd);
    int status = 0;
    // Waits only after both pipes have ended. Those ends come when the last holder of a write end
    // closes it, so a background process that keeps the child's output open delays the return.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Forks with the child's standard output and error on two pipes; child() runs in the
// child and never returns.
ChildRun Fork(const std::function<void()>& child)
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the original pipe ends out of an executed program; the copies dup2 makes on
    // the standard descriptors do not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the child";
        return {};
    }
    // Text still in the parent's stdio buffers would be copied into the child, where a flush would
    // print it a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        child();
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent must have closed its own write ends by now, or the reads in Collect would never
    // see an end of file.
    return Collect(pid, out[0], err[0]);
}

// The environment with env's changes ("NAME=value" set, "NAME" removed), made before a
// fork: the child only hands it to exec.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& env)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    for (const std::string& entry : env) {
        const std::string name = entry.substr(0, entry.find('='));
        // Comparing with the "=" included keeps NAME from matching NAME2=x. Entries apply in
        // order, so a later one for the same name wins, and setting a name first drops its old
        // value.
        std::erase_if(environment,
                      [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
        if (entry.find('=') != std::string::npos)
            environment.push_back(entry);
    }
    return environment;
}

// The result borrows the strings' storage, so texts must outlive it unchanged. The closing null is
// the terminator execve expects.
std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& t : texts)
        pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    // Everything that allocates is built before the fork, because a lock held by another thread at
    // that moment would stay locked in the child.
    const std::vector<std::string> environment = ChangedEnvironment(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    return Fork([&] {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0)
            ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    });
}

pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outFile, const std::string& errFile)
{
    const std::vector<std::string> environment = ChangedEnvironment(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The parent leaves here with the child's pid, or with -1 if the fork failed; the rest runs in
    // the child alone.
    if (pid != 0)
        return pid;
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0)
        ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

void StopProgram(pid_t pid)
{
    // Covers the -1 of a failed StartProgram: kill would take it as every process it may signal,
    // and 0 as the caller's own group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // Polls 100 times at 20 ms, so about two seconds of grace before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(20 * 1000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

ChildRun RunInChild(const std::function<std::string()>& body, const ChildLimits& limits)
{
    // The child leaves through _exit on every path, so destructors of objects the parent still
    // uses, such as a TempDir, do not run there and delete its files. Changes body makes in memory
    // are lost with the child.
    return Fork([&] {
        if (!ApplyLimits(limits)) {
            WriteAllTo(STDERR_FILENO, "the child's limits could not be set\n");
            ::_exit(126);
        }
        std::string answer;
        try {
            answer = body();
        } catch (...) {
            ::_exit(125);
        }
        WriteAllTo(STDOUT_FILENO, answer);
        ::_exit(0);
    });
}

ChildRun RunShell(const std::string& command, const ChildLimits& limits, const std::string& workDir,
                  const std::string& stdinFile)
{
    return Fork([&] {
        const int in = ::open(stdinFile.c_str(), O_RDONLY);
        // Limits come last, so the input file and folder are opened with the test's own rights. A
        // relative stdinFile is resolved before the chdir, against the test's current folder.
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ||
            !ApplyLimits(limits)) {
            WriteAllTo(STDERR_FILENO, "the child could not be prepared\n");
            ::_exit(126);
        }
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    });
}

void HandOverToNobody(const std::string& path)
{
    if (!RunningAsRoot())
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // lchown changes a symbolic link itself, never its target, which may lie outside the tree. For
    // a plain file the walk below ends at once with an error in ec.
    if (::lchown(path.c_str(), kNobody, kNobody) != 0)
        ADD_FAILURE() << "could not give " << path << " to nobody";
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (::lchown(it->path().c_str(), kNobody, kNobody) != 0)
            ADD_FAILURE() << "could not give " << it->path() << " to nobody";
    }
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so it closes them, adds an
        // escaped quote and reopens them: it's becomes 'it'\''s'. Empty text gives '', still one
        // argument.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool HaveTool(const char* tool)
{
    // tool goes to the shell unquoted, so pass a plain program name.
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Standard error is not collected and the exit status is dropped, so a failing command can look
// like one that prints nothing.
std::string Capture(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 256> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

} // namespace kestrune::test
