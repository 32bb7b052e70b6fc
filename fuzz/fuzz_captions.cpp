// libFuzzer target: subtitle bytes read into WebVTT must answer without crashing or
// hanging, and what they answer must be UTF-8 that starts as WebVTT does and reads
// back unchanged.

#include "base/Utf8Text.h"
#include "site/Captions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<std::string> vtt = kestrune::ToWebVtt({reinterpret_cast<const char*>(data), size});
    if (!vtt)
        return 0;
    if (!kestrune::IsValidUtf8(*vtt) || vtt->compare(0, 6, "WEBVTT") != 0 || kestrune::ToWebVtt(*vtt) != vtt)
        __builtin_trap();
    return 0;
}
