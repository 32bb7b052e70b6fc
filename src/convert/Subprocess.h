#pragma once
// Runs a helper program from an argument vector: no shell ever sees the arguments,
// so a file name can never become a command. Standard input is /dev/null; standard
// output and standard error come back through callbacks while the program runs.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The full path of an executable called name in one of the folders of PATH (the
// given path list, or the environment's when pathList is null); empty when there is
// none. A name holding a '/' is taken as a path and answered when it is executable.
std::string FindProgram(const std::string& name, const char* pathList = nullptr);

struct ProcessResult
{
    bool started = false;   // false: the program could not be started at all
    bool cancelled = false; // the cancel flag was seen and the program killed
    int exitCode = -1;      // the exit status; -1 when it ended by a signal
    int signal = 0;         // the signal that ended it, 0 when it exited
    std::string startError; // why it could not be started
};

using OutputSink = std::function<void(std::string_view bytes)>;

// Starts argv[0] (a path, not looked up) with argv, feeds its two outputs to the sinks
// until both close, and waits for it. While it runs the cancel flag (when given) is
// looked at every few milliseconds; once set the program is killed at once and the
// answer says cancelled. The sinks run on the calling thread.
ProcessResult RunProcess(const std::vector<std::string>& argv, const OutputSink& onStdout, const OutputSink& onStderr,
                         const std::atomic<bool>* cancel = nullptr);

} // namespace kestrune
