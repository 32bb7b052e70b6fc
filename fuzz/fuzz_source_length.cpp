// libFuzzer target: the AVI and ASF length reader of the conversion's work estimate
// over arbitrary bytes must answer without crashing, hanging or reading outside the
// buffer, and never answer a length it does not believe.

#include "convert/ConversionWork.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const double seconds = kestrune::ReadOldHeaderLength({reinterpret_cast<const std::byte*>(data), size});
    if (!(seconds >= 0 && seconds <= 86400))
        std::abort();
    return 0;
}
