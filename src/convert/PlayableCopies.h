#pragma once
// Browser-playable copies of videos, made in the background while the site writer
// goes on. The site writer only knows this interface; kestrune-cli and the wizard hand
// it the ffmpeg-based maker (FfmpegCopyMaker.h), tests may hand it a fake.
//
// Each request names the source video and the two files to make in the site: the MP4
// copy and its poster picture. Both appear under their final names only when both are
// complete; a failed or cancelled request leaves neither (nor any temporary file).

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kestrune {

// How the playable copy is made from the source.
enum class CopyMethod
{
    // Encoded again as H.264 and AAC: the browsers cannot play the source's codecs.
    Encode,
    // The source's streams copied unchanged into an MP4 with its index at the front:
    // the codecs play everywhere, only the index sits at the end of the file, so that a
    // browser would have to fetch the whole file before the first picture.
    MoveIndexToFront,
};

struct PlayableRequest
{
    std::string source;    // the video as the user gave it
    std::string videoOut;  // the MP4 copy to make, e.g. D/Holiday_0.play.mp4
    std::string posterOut; // its poster, e.g. D/Holiday_0.poster.jpg
    std::string label;     // how progress names it (the copy's name in the site)
    CopyMethod method = CopyMethod::Encode;
};

enum class PlayableStep
{
    Waiting,    // queued
    Converting, // the MP4 is being made
    Poster,     // the poster is being taken
    Done,       // both files are in place
    Failed,     // neither file was made; message says why
};

struct PlayableStatus
{
    PlayableStep step = PlayableStep::Waiting;
    double fraction = 0;    // of this request's work, 0 to 1
    bool fromCache = false; // Done by copying an earlier conversion
    bool cancelled = false; // Failed because of Cancel
    std::string message;    // Failed: what went wrong, in ffmpeg's words where it said
    // What the whole request is judged to cost (ConversionWork.h's units), corrected
    // once ffmpeg names the length; 1 for a copy of the cache's or of another request's
    // result; 0 when the maker does not judge it.
    std::uint64_t work = 0;
};

class PlayableCopyMaker
{
public:
    virtual ~PlayableCopyMaker() = default;

    // Empty when copies can be made; otherwise the program that is missing ("ffmpeg").
    virtual std::string MissingProgram() const = 0;

    // The caller's plan, told before its requests: one for source by method will come.
    // A maker that orders its work may hold a shorter request back for a longer one
    // still to come, until that is added or the caller first waits (Wait), which says
    // that every request is in. Optional: requests need not have been expected.
    virtual void Expect(const std::string& source, CopyMethod method)
    {
        (void)source;
        (void)method;
    }

    // Queues one request; work may start at once on other threads. Answers its number
    // (0, 1, ... in the order of the calls).
    virtual std::size_t Add(const PlayableRequest& request) = 0;

    // Every request's state, in the order they were added.
    virtual std::vector<PlayableStatus> Status() const = 0;

    // Waits up to timeout for some change; true once every request has finished.
    virtual bool Wait(std::chrono::milliseconds timeout) = 0;

    // Stops at once: running programs are killed, temporary files removed, nothing more
    // is put in place. Returns when all work has stopped; unfinished requests are Failed
    // and cancelled. Safe to call from any thread, more than once.
    virtual void Cancel() = 0;
};

} // namespace kestrune
