#pragma once
// Subtitles beside a video: "NAME.vtt" or "NAME.srt", and "NAME.LANG.vtt" or
// "NAME.LANG.srt" for each language ("clip.de.srt"), become WebVTT files in the site
// and a <track> each on the video's page. SRT is converted; WebVTT is checked and
// written again in the same form, so a page never names a file the browser drops.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Larger files are not subtitles anyone typed or a tool made for one video.
inline constexpr std::size_t kMaxSubtitleBytes = 8u << 20;

struct SubtitleFile
{
    std::string path;     // beside the video, separators native
    std::string language; // the tag from the name ("de", "pt-BR"); empty when it names none
};

// The subtitle files beside a video, in the order of their tracks: the one without a
// language first, then the languages in name order. The stem is compared without
// regard to case; a language named twice (".srt" and ".vtt") counts once, the WebVTT
// file winning. A middle part that is not a language tag ("clip.final.srt") is not a
// subtitle file of this video.
std::vector<SubtitleFile> FindSubtitleFiles(const std::string& videoPath);

// The file's bytes as WebVTT, or nothing when they are not subtitles: no cue, a cue
// timing that cannot be read or that ends before it starts, a file larger than
// kMaxSubtitleBytes. Bytes that begin "WEBVTT" are read as WebVTT, any others as SRT.
// Accepted: a byte-order mark (UTF-8, UTF-16 either way), text that is not UTF-8 (read
// as Windows-1252), CR LF or CR line ends, blank lines missing between SRT cues, a
// comma or a dot before the milliseconds, hours left out. Cue settings of WebVTT
// (align, line, position, region, size, vertical) are kept; anything else after the
// timings goes. The answer is UTF-8 with LF line ends, and reading it again answers
// the same text.
std::optional<std::string> ToWebVtt(std::string_view bytes);

// The subtitles' file name in the site: the video's page name with ".LANG.vtt" or
// ".vtt" in place of ".htm" ("clip_0.de.vtt").
std::string MakeSubtitleName(const std::string& videoFile, int index, const std::string& language);

// What the player's menu calls a language: its own name for the common ones
// ("Deutsch"), the tag for the others, unnamed for an empty tag.
std::string SubtitleLabel(const std::string& language, const std::string& unnamed);

// One track as it stands in a <video>, ending in a line break. src is the file's name
// in the site; the empty language becomes "und" (undetermined), as the element needs
// one.
std::string SubtitleTrack(const std::string& src, const std::string& language, const std::string& label,
                          bool isDefault);

} // namespace kestrune
