#pragma once
// A bounded reader over bytes read from a media file, little-endian by default (RIFF,
// ASF) with big-endian forms for ISO media and Matroska. Reading past the
// end never touches memory outside the span: it answers zero and sets a sticky error
// flag, so a parser can read a whole record and check ok() once afterwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrune::media {

using Bytes = std::span<const std::byte>;

class ByteReader
{
public:
    explicit ByteReader(Bytes data) : m_data(data) {}

    bool ok() const { return m_ok; }
    std::size_t offset() const { return m_pos; }
    std::size_t size() const { return m_data.size(); }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    void Fail() { m_ok = false; }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }
    std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::uint16_t U16BE() { return static_cast<std::uint16_t>(Big(2)); }
    std::uint32_t U32BE() { return static_cast<std::uint32_t>(Big(4)); }
    std::uint64_t U64BE() { return Big(8); }
    std::int32_t I32BE() { return static_cast<std::int32_t>(U32BE()); }
    // An unsigned big-endian number of n bytes (0 to 8), as Matroska stores integers.
    std::uint64_t UBE(std::size_t n) { return n <= 8 ? Big(n) : (Fail(), 0); }

    // The next n bytes; an empty span and the error flag when fewer remain.
    Bytes Take(std::size_t n)
    {
        if (!m_ok || n > remaining()) {
            m_ok = false;
            return {};
        }
        Bytes out = m_data.subspan(m_pos, n);
        m_pos += n;
        return out;
    }

    // A reader over the next n bytes, which this reader steps past.
    ByteReader Sub(std::size_t n)
    {
        const bool had = m_ok && n <= remaining();
        ByteReader child(Take(n));
        if (!had)
            child.m_ok = false;
        return child;
    }

    bool Skip(std::size_t n)
    {
        Take(n);
        return m_ok;
    }

    // Four ASCII characters, as RIFF chunk ids and list types are written.
    bool FourCC(std::string_view expected)
    {
        Bytes got = Take(4);
        return m_ok && Equal(got, expected);
    }

    static bool Equal(Bytes got, std::string_view expected)
    {
        if (got.size() != expected.size())
            return false;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::to_integer<unsigned char>(got[i]) != static_cast<unsigned char>(expected[i]))
                return false;
        }
        return true;
    }

private:
    std::uint64_t Big(std::size_t n)
    {
        Bytes b = Take(n);
        std::uint64_t v = 0;
        for (std::byte x : b)
            v = (v << 8) | std::to_integer<std::uint64_t>(x);
        return v;
    }

    std::uint64_t Little(std::size_t n)
    {
        Bytes b = Take(n);
        std::uint64_t v = 0;
        for (std::size_t i = b.size(); i-- > 0;)
            v = (v << 8) | std::to_integer<std::uint64_t>(b[i]);
        return v;
    }

    Bytes m_data;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace kestrune::media
