#pragma once
// Everything the site engine has to tell the user or ask the user goes through this
// interface, so that the engine never opens a window. The wizard answers it with
// message boxes and the dimensions dialog, kestrune-cli with lines on standard error
// and answers given on its command line, tests with a recorder.
//
// Message texts are the string table's (res/StringTable.h); the engine passes the id
// and the text that replaces the message's "%s", never a finished sentence.

#include "media/VideoFilePropReader.h"
#include "res/StringTable.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrune {

enum class MessageIcon
{
    Information,
    Warning,
    Error,
    Question,
};

// What the run is doing for the file it names.
enum class BuildStep
{
    Copy,    // copying a file into the site
    Convert, // making a video's browser-playable copy
    Poster,  // taking the poster picture of that copy
};

// One step of a long run: the file being worked on (its name in the destination
// folder; several names when conversions run side by side) and the bytes copied so
// far, of that file and of the whole run. The work fields measure the whole run, the
// conversions included, for a progress bar and a time-left estimate.
struct CopyProgress
{
    std::string file;
    std::uint64_t fileBytesDone = 0;
    std::uint64_t fileBytesTotal = 0;
    std::uint64_t bytesDone = 0;  // across the whole run
    std::uint64_t bytesTotal = 0; // across the whole run; never below bytesDone
    BuildStep step = BuildStep::Copy;
    std::uint64_t workDone = 0;  // copies in bytes plus conversions in a weight of their own
    std::uint64_t workTotal = 0; // never below workDone
    // Convert and Poster steps: the videos named in file, by their places in the
    // project's list, so that a front end can name them by their titles.
    std::vector<int> videos;
    // Of the project's videos, how many are done (copied into the site, their playable
    // copy made or given up), of how many; 0 of 0 before the videos are counted.
    int videosDone = 0;
    int videosTotal = 0;
    // A Convert step in which every named video only has its streams copied into an MP4
    // with the index first (quick), none encoded again.
    bool quickCopy = false;
};

class SiteReporter
{
public:
    virtual ~SiteReporter() = default;

    // An error box about one file: message 119 (cannot write) or 120 (cannot read /
    // damaged template) with path in place of "%s". Caption 107, error icon, OK only.
    virtual void ShowFileError(res::StringId stringId, const std::string& path) = 0;

    // Any other modal message box (for instance 128, a video file that is missing,
    // or 116/117 about the destination folder); arg replaces "%s" (may be empty).
    virtual void ShowMessage(res::StringId stringId, const std::string& arg, MessageIcon icon) = 0;

    // A Yes/No question (115, a destination folder that is not empty). True = Yes.
    virtual bool AskYesNo(res::StringId stringId, const std::string& arg) = 0;

    // The size of a video whose size could not be read from the file. file is the
    // video's source path; proposed is what the dialog shows first. The answer is
    // taken whatever way the question was closed.
    virtual VideoDimensions AskVideoDimensions(const std::string& file, VideoDimensions proposed) = 0;

    // After a run: the videos (as the project names them) whose playable copy failed,
    // each with the converter's own words. By default message 151 listing them, each
    // with the first line of those words; a front end may put the reasons in plain words
    // and keep the converter's output for a details view.
    virtual void ShowConversionFailures(const std::vector<std::pair<std::string, std::string>>& failures)
    {
        std::string list;
        for (const auto& [video, reason] : failures) {
            if (!list.empty())
                list += '\n';
            list += video;
            if (!reason.empty())
                list += " (" + reason.substr(0, reason.find('\n')) + ")"; // the rest would swamp the message
        }
        ShowMessage(res::IDS_VIDEOS_NOT_CONVERTED, list, MessageIcon::Warning);
    }

    // Called before each file copy and while long copies run. Cheap to ignore.
    virtual void Progress(const CopyProgress& step) { (void)step; }

    // The text of a string id that goes into pages ("Home", "Get Flash Player"). The
    // wizard answers from its language module; the built-in table otherwise.
    virtual std::string StringText(res::StringId stringId) const { return std::string(res::BuiltInString(stringId)); }
};

} // namespace kestrune
