#pragma once
// Which videos of a site get a browser-playable copy. One home for the rule, so the
// site writer, the progress plan and the front ends agree.

#include <string>

namespace kestrune {

// Whether today's browsers play the file as it is in a <video> element. Decided from
// the file name's extension for now: MP4, M4V and WebM files play, everything else is
// taken as not playable. A reader of the container's codec codes can refine this (an
// MP4 holding MPEG-4 Part 2 video does not play; a Matroska file holding VP9 does).
bool BrowserPlaysAsIs(const std::string& videoPath);

// Whether the site writer should make a playable copy for this video: it is one the
// media-player page shows (not a Flash movie, not a GIF picture) and browsers cannot
// play it as it is.
bool NeedsPlayableCopy(const std::string& videoPath);

} // namespace kestrune
