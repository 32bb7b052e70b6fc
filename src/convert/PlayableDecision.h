#pragma once
// Which videos of a site get a browser-playable copy. One home for the rule, so the
// site writer, the progress plan and the front ends agree.

#include <string>

namespace kestrune {

// Whether today's browsers play the file as it is in a <video> element: decided from the
// codecs its header names (media::DecidePlayback), never from the file name. A file
// whose header cannot be read, and an MP4 whose index sits at the end, answer false.
bool BrowserPlaysAsIs(const std::string& videoPath);

// Whether the site writer should make a playable copy for this video: it is one the
// media-player page shows (not a Flash movie, not a GIF picture) and browsers cannot
// play it as it is.
bool NeedsPlayableCopy(const std::string& videoPath);

} // namespace kestrune
