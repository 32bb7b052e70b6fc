#pragma once
// Starting other programs, always from an argument vector: no shell ever sees the
// arguments, so a file name can never become a command. One spawner serves both ways a
// program is run: waited for with its output read (ffmpeg), or left running on its own
// once it printed its first line (the preview server behind View Project).

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kestrune {

// The full path of an executable called name in one of the folders of PATH (the given
// path list, or the environment's when pathList is null); empty when there is none. A
// name holding a '/' is taken as a path and answered when it is executable. Relative
// folders in the list are passed over.
std::string FindProgram(const std::string& name, const char* pathList = nullptr);

// The folder of the running executable, with its final '/'; empty when the system does
// not tell.
std::string ProgramFolder();

struct ProcessResult
{
    bool started = false;   // false: the program could not be started at all
    bool cancelled = false; // the cancel flag was seen and the program killed
    int exitCode = -1;      // the exit status; -1 when it ended by a signal
    int signal = 0;         // the signal that ended it, 0 when it exited
    std::string startError; // why it could not be started
};

using OutputSink = std::function<void(std::string_view bytes)>;

// Starts argv[0] (a path, not looked up) with argv, standard input on /dev/null, feeds
// its two outputs to the sinks until both close, and waits for it. While it runs the
// cancel flag (when given) is looked at every few milliseconds; once set the program is
// killed at once and the answer says cancelled. The sinks run on the calling thread.
ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputSink& onStdout, const OutputSink& onStderr,
                         const std::atomic<bool>* cancel = nullptr);

struct DetachedProcess
{
    pid_t pid = -1;
    std::string firstLine; // without its line end
};

// Runs program (a path, not looked up) with exactly these arguments in a session of its
// own, with standard input and error on /dev/null, and waits up to timeout for the
// first line on its standard output; the pipe is closed afterwards, so the program must print nothing
// more. Empty firstLine when it could not start, ended, or printed no line in time; a
// program that was started but gave no line is stopped. A program that gave its line
// runs on and is not waited for.
DetachedProcess StartDetachedReadingFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds timeout);

// Starts argv[0] (a path, not looked up) in a session of its own, with its outputs on
// /dev/null, and does not wait for it; a thread reaps it when it ends. False when it
// could not be started.
bool StartProgram(const std::vector<std::string>& argv);

// Replaces the running program by path with argv (argv[0] is the name it is given).
// Returns only when that failed, with errno set.
void ExecProgram(const std::string& path, const std::vector<std::string>& argv);

} // namespace kestrune
