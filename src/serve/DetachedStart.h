#pragma once
// Starts a program that outlives its starter (View Project's preview server) and
// reads the first line it prints, such as the address it listens on.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrune::serve {

struct DetachedProcess
{
    pid_t pid = -1;
    std::string firstLine; // without its line end
};

// Runs program with exactly these arguments (no shell) in a session of its own, with
// standard input and error on /dev/null, and waits up to timeout for the first line on
// its standard output; the pipe is closed afterwards, so the program must print nothing
// more. Empty firstLine when it could not start, ended, or printed no line in time; a
// program that was started but gave no line is stopped. A program that gave its line
// runs on and is not waited for.
DetachedProcess StartDetachedReadingFirstLine(const std::string& program, const std::vector<std::string>& arguments,
                                              std::chrono::milliseconds timeout);

} // namespace kestrune::serve
