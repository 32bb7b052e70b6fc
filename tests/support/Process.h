#pragma once
// Child processes for tests: a piece of the test run in a forked copy of the test
// process, or a shell command, each with limits that must not reach the test runner.

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrune::test {

struct ChildLimits
{
    // Largest file the child may write, in bytes; 0 for none. SIGXFSZ is ignored, so a
    // write past the limit stops part-way (a full disk, as a program sees it) instead of
    // ending the process.
    std::uint64_t fileSizeLimit = 0;
    // Run as the user "nobody" when the tests run as root, so that file permissions
    // bind. The files the child needs must be handed over first (HandOverToNobody).
    bool unprivileged = false;
};

struct ChildRun
{
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs body in a forked copy of this process; what it answers comes back as out. The
// child's test assertions are not seen: answer what the parent should check.
ChildRun RunInChild(const std::function<std::string()>& body, const ChildLimits& limits = {});

// Runs command with /bin/sh in a child, standard input from stdinFile, in workDir
// when given.
ChildRun RunShell(const std::string& command, const ChildLimits& limits = {}, const std::string& workDir = {},
                  const std::string& stdinFile = "/dev/null");

// Runs argv (argv[0] a path) without a shell. env entries "NAME=value" are added to
// (or replace) the environment's, "NAME" alone removes it. Standard input is /dev/null.
ChildRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// Starts argv in the same way without waiting for it, its standard output and error
// written to outFile and errFile: a server for a test, which the test stops
// (StopProgram). -1 when it could not be started.
pid_t StartProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& outFile, const std::string& errFile);

// SIGTERM, then SIGKILL after a grace time, and the child reaped.
void StopProgram(pid_t pid);

// Gives path (recursively) to "nobody" when the tests run as root; nothing otherwise.
void HandOverToNobody(const std::string& path);

// Whether this process can make a child run as "nobody" (root) or already is unprivileged.
bool RunningAsRoot();

// text in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// Whether a program of that name is on the PATH.
bool HaveTool(const char* tool);

// What a shell command prints on standard output (empty when it cannot start).
std::string Capture(const std::string& command);

} // namespace kestrune::test
