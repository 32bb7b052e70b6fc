#pragma once
// Writing a file so that nobody ever sees half of it: the new contents go to a hidden
// temporary name in the same folder, are flushed to the disk, and are renamed over the
// final name in one step. A write that fails half-way leaves the old file as it was.

#include "base/PosixFile.h"

#include <string>
#include <string_view>

namespace kestrune {

// "folder/.NAME" + suffix for path "folder/NAME": hidden, in the same folder (so a
// rename into place never crosses file systems). Also for names on a server.
std::string HiddenNameBeside(const std::string& path, std::string_view suffix);

// A hidden name beside path for a file being written there, ".NAME.part-PID-N": unique
// to this process and call, so parallel writers never share one, and never taken by a
// browser, a file manager or a second run for the file itself. ".part-" marks it for
// whoever cleans up after a program that was killed.
std::string TemporaryNameBeside(const std::string& path);
inline constexpr std::string_view kTemporaryMark = ".part-";

// Creates a fresh temporary file beside path (O_EXCL: an existing file is never
// reused), mode 0666 less the umask, as for any new file. Not open on failure.
FileDescriptor CreateTemporaryBeside(const std::string& path, std::string& temporaryPath);

// Flushes fd (the temporary file at temporaryPath) to the disk, closes it, and renames
// it over path. On any failure the temporary file is removed and path is untouched.
bool ReplaceByRename(FileDescriptor fd, const std::string& temporaryPath, const std::string& path);

// Writes bytes to path that way. keepMode: the mode bits of the file replaced are
// kept (a project file the user made read-only for the group stays so).
bool WriteFileReplacing(const std::string& path, std::string_view bytes, bool keepMode = true);

} // namespace kestrune
