// libFuzzer target: the check of a file added to the video list (its format, whether it
// is whole, its size and length) over arbitrary bytes must answer without crashing,
// hanging or reading outside the buffer, and every problem it finds must come with a
// reason that reads as a whole text (its places filled).

#include "media/VideoCheck.h"
#include "res/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const kestrune::media::VideoCheck check =
        kestrune::media::CheckVideoBytes({reinterpret_cast<const std::byte*>(data), size});
    const std::string reason = kestrune::res::BuiltInText(check.detail);
    if (check.problem != kestrune::media::FileProblem::None &&
        (reason.empty() || reason.find("%s") != std::string::npos))
        std::abort();
    return 0;
}
