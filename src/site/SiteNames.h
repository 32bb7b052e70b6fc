#pragma once
// The names a video's files get in a site. Only the index is formatted; the name from
// the video's path is taken literally.

#include <string>

namespace kestrune {

// File names in D of video entry index whose source path is videoFile.
// "C:/Clips/Intro.avi", 0 -> "Intro_0.htm" and "Intro_0.avi"; "clip", 3 -> "clip_3.htm"
// and "clip_3".
std::string MakeVideoPageName(const std::string& videoFile, int index);
std::string MakeVideoCopyName(const std::string& videoFile, int index);

// The file names of a video's playable copy and poster in D: the page name with
// ".play.mp4" and ".poster.jpg" in place of ".htm" ("Intro_0.play.mp4").
std::string MakePlayableCopyName(const std::string& videoFile, int index);
std::string MakePosterName(const std::string& videoFile, int index);

} // namespace kestrune
