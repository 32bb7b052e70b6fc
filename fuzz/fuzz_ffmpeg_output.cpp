// libFuzzer target: the readers of ffmpeg's progress stream and log. The log repeats
// text from the video file (its tags, its stream names), so these read outside bytes.
// The first byte chooses where the input is cut into two pieces, as pipes deliver it.

#include "convert/FfmpegCommand.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
    kestrune::ProgressParser progress;
    kestrune::ErrorLog log;
    for (const std::string_view piece : {text.substr(0, cut), text.substr(cut)}) {
        progress.Feed(piece);
        log.Feed(piece);
    }
    (void)progress.OutTimeSeconds();
    (void)log.Duration();
    (void)log.Message();
    (void)kestrune::ParseClockTime(text);
    return 0;
}
