#pragma once
// What a file is taken for by its name: the one place that decides a video's kind and
// whether a file is a picture the program shows.

#include <string_view>

namespace kestrune {

// The text after the path's last "." (of the whole path, as the program has always
// taken it), without the dot; empty when there is no ".".
std::string_view ExtensionOf(std::string_view path);

enum class VideoKind
{
    MediaPlayer, // AVI, WMV and anything else
    Flash,       // "swf"
    Gif,         // "gif"
};

// By ExtensionOf, without regard to case.
VideoKind VideoKindOf(std::string_view videoPath);

// True for names ending in ".jpg", ".jpeg", ".gif", ".bmp" or ".png", any case: the
// pictures the thumbnails, the title page and the picture preview take.
bool IsPictureFileName(std::string_view name);

} // namespace kestrune
