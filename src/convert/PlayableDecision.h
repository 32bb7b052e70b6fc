#pragma once
// Which videos of a site get a browser-playable copy. One home for the rule, so the
// site writer, the progress plan and the front ends agree.

#include "convert/PlayableCopies.h"

#include <optional>
#include <string>

namespace kestrune {

// Whether today's browsers play the file as it is in a <video> element: decided from the
// codecs its header names (media::DecidePlayback), never from the file name. A file
// whose header cannot be read, and an MP4 whose index sits at the end, answer false.
bool BrowserPlaysAsIs(const std::string& videoPath);

// Whether the site writer should make a playable copy for this video, and how: it is
// one the media-player page shows (not a Flash movie, not a GIF picture) and browsers
// cannot play it as it is. An MP4 of playable codecs whose index sits at the end only
// has its streams moved into a new file; anything else is encoded again.
std::optional<CopyMethod> PlayableCopyFor(const std::string& videoPath);

inline bool NeedsPlayableCopy(const std::string& videoPath)
{
    return PlayableCopyFor(videoPath).has_value();
}

} // namespace kestrune
