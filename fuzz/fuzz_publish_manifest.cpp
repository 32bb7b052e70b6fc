// The publish records read back from a server, on arbitrary bytes: no crash, no
// sanitizer report, and whatever is accepted holds only safe paths and writes back
// to the same record.

#include "publish/Manifest.h"

#include <cstddef>
#include <cstdint>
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
    using namespace kestrune::publish;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto manifest = ParseManifest(bytes)) {
        for (const auto& [path, entry] : *manifest)
            Check(IsSafeRelativePath(path) && entry.sha256.size() == 64);
        Check(ParseManifest(SerializeManifest(*manifest)) == manifest);
    }
    if (const auto pending = ParsePending(bytes)) {
        for (const auto& path : *pending)
            Check(IsSafeRelativePath(path));
        Check(ParsePending(SerializePending(*pending)) == pending);
    }
    if (const auto cache = ParseHashCache(bytes)) {
        for (const auto& [path, entry] : *cache)
            Check(IsSafeRelativePath(path) && entry.sha256.size() == 64);
        Check(ParseHashCache(SerializeHashCache(*cache)) == cache);
    }
    return 0;
}
