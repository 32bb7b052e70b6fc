#include "media/SwfReader.h"

#include <array>

#include <zlib.h>

namespace kestrune::media {
namespace {

constexpr std::size_t kHeaderBuffer = 200;
constexpr std::size_t kInflateBuffer = 5000;
constexpr std::size_t kMinimumFile = 12;
constexpr std::size_t kBodyOffset = 8;

// Most significant bit first; past the end of the bytes every bit is zero.
class BitReader
{
public:
    explicit BitReader(Bytes data) : m_data(data) {}

    std::uint32_t Bits(unsigned count)
    {
        std::uint32_t v = 0;
        for (unsigned i = 0; i < count; ++i) {
            const std::size_t byte = m_bit / 8;
            unsigned bit = 0;
            if (byte < m_data.size())
                bit = (std::to_integer<unsigned>(m_data[byte]) >> (7 - m_bit % 8)) & 1U;
            v = (v << 1) | bit;
            ++m_bit;
        }
        return v;
    }

    std::int32_t Signed(unsigned count)
    {
        if (count == 0)
            return 0;
        const std::uint32_t raw = Bits(count);
        const std::uint32_t sign = 1U << (count - 1);
        // Sign-extend in unsigned arithmetic, then convert (well-defined modulo 2^32).
        return static_cast<std::int32_t>((raw ^ sign) - sign);
    }

private:
    Bytes m_data;
    std::size_t m_bit = 0;
};

bool Signature(Bytes head, char first)
{
    ByteReader r(head);
    const char sig[] = {first, 'W', 'S'};
    return ByteReader::Equal(r.Take(3), std::string_view(sig, 3));
}

void StoreSize(const SwfRect& rect, VideoDimensions& size)
{
    // 32-bit arithmetic as the movie declares it; the difference may wrap for hostile
    // records, so it is taken in unsigned and converted back.
    const auto width =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.right) - static_cast<std::uint32_t>(rect.left));
    const auto height =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.bottom) - static_cast<std::uint32_t>(rect.top));
    size = VideoDimensions{width / 20, height / 20};
}

} // namespace

std::size_t ReadSwfRect(Bytes record, SwfRect* rect)
{
    BitReader bits(record);
    const unsigned nbits = bits.Bits(5);
    const std::int32_t xmin = bits.Signed(nbits);
    const std::int32_t xmax = bits.Signed(nbits);
    const std::int32_t ymin = bits.Signed(nbits);
    const std::int32_t ymax = bits.Signed(nbits);
    if (rect != nullptr)
        *rect = SwfRect{xmin, ymin, xmax, ymax};
    return (4 * nbits + 12) / 8;
}

bool ReadSwfSize(ByteSource& source, VideoDimensions& size)
{
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), kHeaderBuffer));
    Bytes head;
    if (got < kMinimumFile || !source.Read(0, got, head))
        return false;

    SwfRect rect;
    if (Signature(head, 'C')) {
        // zlib's one-shot uncompress refuses a stream that it is handed only the start
        // of, though it inflated that start; stream inflation keeps what it produced.
        std::array<Bytef, kInflateBuffer> out{};
        Bytes body = head.subspan(kBodyOffset);
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return false;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(body.data()));
        zs.avail_in = static_cast<uInt>(body.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        const int rc = inflate(&zs, Z_SYNC_FLUSH);
        const std::size_t produced = out.size() - zs.avail_out;
        inflateEnd(&zs);
        if (produced == 0)
            return false; // nothing came out: not even the record's bit count
        Bytes inflated = std::as_bytes(std::span(out).first(produced));
        const std::size_t needed = ReadSwfRect(inflated, &rect);
        const bool healthy = rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR;
        if (!healthy && produced < needed)
            return false; // corrupt before the record was out
    } else if (Signature(head, 'F')) {
        ReadSwfRect(head.subspan(kBodyOffset), &rect);
    } else {
        return false;
    }
    StoreSize(rect, size);
    return true;
}

bool ReadSwfDimensionsFromMemory(Bytes data, VideoDimensions& size)
{
    MemorySource source(data);
    return ReadSwfSize(source, size);
}

} // namespace kestrune::media
