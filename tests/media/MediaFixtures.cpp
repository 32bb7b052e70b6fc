/*
 * Holds the fixture builders that need more than a few chained writes: GUID text to bytes, the
 * bit-packed SWF frame rectangle, and whole SWF movies. Both movie builders take a finished
 * rectangle record and share one body, differing only in signature and compression.
 */
#include "MediaFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace kestrune::test {

Blob GuidBytes(std::string_view text)
{
    // Reads two hex digits; the offsets below step over the hyphens at 8, 13, 18 and 23.
    // 75B22630-668E becomes 30 26 B2 75 8E 66.
    auto hex = [&](std::size_t at) {
        return static_cast<std::byte>(std::stoi(std::string(text.substr(at, 2)), nullptr, 16));
    };
    // The first three groups are stored little-endian, the rest as written.
    const std::size_t order[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    Blob out;
    for (std::size_t at : order)
        out.push_back(hex(at));
    return out;
}

Blob SwfRectRecord(unsigned nbits, std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax)
{
    std::vector<int> bits;
    // Appends the low n bits, highest first, so a negative coordinate is stored as two's
    // complement cut to nbits.
    auto put = [&](std::uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;)
            bits.push_back(static_cast<int>((v >> i) & 1U));
    };
    put(nbits, 5);
    for (std::int32_t v : {xmin, xmax, ymin, ymax})
        put(static_cast<std::uint32_t>(v), nbits);
    // Rounds up to whole bytes: 15-bit fields take 5 + 4 * 15 = 65 bits, hence 9 bytes with zero
    // padding.
    Blob out((bits.size() + 7) / 8, std::byte{0});
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != 0)
            out[i / 8] |= static_cast<std::byte>(0x80U >> (i % 8));
    }
    return out;
}

namespace {

Blob SwfBody(const Blob& record, std::size_t bodyPadding)
{
    Writer w;
    w.Raw(record).U16(0x0C00).U16(1);
    // Tag bytes that do not compress, so a compressed movie is longer than its header.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < bodyPadding; ++i) {
        // The fixed seed gives the same bytes on each run, and unsigned arithmetic wraps by
        // definition.
        seed = seed * 1103515245U + 12345U;
        w.U8((seed >> 16) & 0xFF);
    }
    return w.Take();
}

} // namespace

Blob SwfPlain(const Blob& record, std::size_t bodyPadding)
{
    Blob body = SwfBody(record, bodyPadding);
    Writer w;
    w.Text("FWS").U8(10).U32(8 + body.size()).Raw(body);
    return w.Take();
}

Blob SwfCompressed(const Blob& record, std::size_t bodyPadding)
{
    Blob body = SwfBody(record, bodyPadding);
    // Worst-case room for the packed data; compress then replaces it with the real length, to
    // which the buffer is trimmed.
    uLongf packedSize = compressBound(body.size());
    Blob packed(packedSize);
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
                 body.size()) != Z_OK)
        ADD_FAILURE() << "zlib could not compress the test movie";
    packed.resize(packedSize);
    Writer w;
    // The length field counts the 8 header bytes plus the unpacked body, not the packed bytes that
    // follow.
    w.Text("CWS").U8(10).U32(8 + body.size()).Raw(packed);
    return w.Take();
}

} // namespace kestrune::test
