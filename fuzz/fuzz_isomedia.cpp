// libFuzzer target: the ISO media reader over arbitrary bytes must answer without
// crashing, hanging or reading outside the buffer.

#include "media/IsoMediaReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrune::media::MediaInfo info;
    kestrune::media::ReadIsoMediaFromMemory({reinterpret_cast<const std::byte*>(data), size}, info);
    return 0;
}
