#pragma once
// Which videos of a site get a browser-playable copy. One home for the rule, so the
// site writer, the progress plan and the front ends agree.

#include "convert/PlayableCopies.h"

#include <optional>
#include <string>

namespace kestrune {

// Whether today's browsers play the file as it is in a <video> element: decided from the
// codecs its header names (media::DecidePlayback), never from the file name. A file
// whose header cannot be read, an MP4 whose index sits at the end, and ISO media named
// other than ".mp4" or ".m4v" (browsers choose by the type the name gives) answer false.
bool BrowserPlaysAsIs(const std::string& videoPath);

// Whether the site writer should make a playable copy for this video, and how: it is
// one the media-player page shows (not a Flash movie, not a GIF picture) and browsers
// cannot play it as it is. ISO media of playable codecs (an MP4 whose index sits at the
// end, a ".mov" or ".3gp") only has its streams copied into a new MP4 with the index
// first; anything else is encoded again.
std::optional<CopyMethod> PlayableCopyFor(const std::string& videoPath);

inline bool NeedsPlayableCopy(const std::string& videoPath)
{
    return PlayableCopyFor(videoPath).has_value();
}

} // namespace kestrune
