// The project file reader and the text decoding on arbitrary bytes: no crash, no
// sanitizer report, bounded work, and the properties the rest of the program relies on.

#include "project/IniFile.h"
#include "project/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrune;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ProjectFileContents c;
    ReadProjectText(bytes, c);
    // Whatever the file holds, the reader hands out UTF-8 within the limits.
    Check(IsValidUtf8(c.templateName) && IsValidUtf8(c.titleText) && IsValidUtf8(c.descriptionText) &&
          IsValidUtf8(c.pictureFilePath));
    Check(c.templateName.size() <= 4 * kMaxStoredTemplateName);
    for (const VideoEntry& v : c.videos) {
        Check(!v.VideoFile.empty() && IsValidUtf8(v.VideoFile) && IsValidUtf8(v.VideoTitle));
        Check(v.VideoFile.size() <= 4 * kMaxStoredVideoFile);
    }

    // Storing a destination folder into the bytes: read back it gives the folder, and
    // the rest of the project reads as before.
    std::string stored;
    const std::string folder = "/srv/[site]=|x|/";
    if (SetDestinationFolderInText(bytes, folder, stored)) {
        ProjectFileContents after;
        ReadProjectText(stored, after);
        Check(after.isProject && after.destinationFolder == folder);
        Check(after.pageWidth == c.pageWidth && after.templateName == c.templateName &&
              after.titleText == c.titleText && after.videos.size() == c.videos.size());
    }

    // Generic lookups, including names that are themselves odd.
    IniFile ini;
    ini.Parse(bytes);
    const std::string_view half = bytes.substr(0, size / 2);
    (void)ini.GetString(half, bytes.substr(size / 2), "default", 16);
    (void)ini.GetInt("S", "K", -1);

    // Decoding any text is safe; encoding then decoding a text without code 0 gives it back.
    (void)UnescapeProjectText(bytes);
    std::string text(bytes);
    std::erase(text, '\0');
    const std::string encoded = EscapeProjectText(text);
    Check(encoded.find_first_of("\r\n=[]") == std::string::npos);
    Check(UnescapeProjectText(encoded) == text);
    return 0;
}
