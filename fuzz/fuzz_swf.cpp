// libFuzzer target: the Swf reader over arbitrary bytes must answer without crashing,
// hanging or reading outside the buffer.

#include "media/SwfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrune::VideoDimensions dimensions;
    kestrune::media::ReadSwfDimensionsFromMemory({reinterpret_cast<const std::byte*>(data), size}, dimensions);
    return 0;
}
