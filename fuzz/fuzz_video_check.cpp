// libFuzzer target: the check of a file added to the video list (its format, whether it
// is whole, its size and length) over arbitrary bytes must answer without crashing,
// hanging or reading outside the buffer.

#include "media/VideoCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kestrune::media::VideoCheck check =
        kestrune::media::CheckVideoBytes({reinterpret_cast<const std::byte*>(data), size});
    (void)check;
    return 0;
}
