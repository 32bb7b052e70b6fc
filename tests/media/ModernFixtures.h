/*
 * Assembles files from the inside out: BigWriter produces the bytes of a leaf, and IsoBox or Ebml
 * wraps them behind a size taken from the finished body. Children therefore have to be complete
 * before their parent is built. The top-level pieces are returned separately, so a test joins them
 * in whatever order its case needs.
 */
#pragma once
// Builders for small ISO media (MP4/MOV) and Matroska/WebM files with chosen boxes and
// elements, for the cases that an encoder does not write on request: 64-bit sizes, late
// Tracks, odd display units, damaged sizes.

#include "MediaFixtures.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune::test {

// Big-endian writer, as both formats store their numbers.
class BigWriter
{
public:
    BigWriter& U8(std::uint64_t v) { return Put(v, 1); }
    BigWriter& U16(std::uint64_t v) { return Put(v, 2); }
    BigWriter& U32(std::uint64_t v) { return Put(v, 4); }
    BigWriter& U64(std::uint64_t v) { return Put(v, 8); }
    BigWriter& Text(std::string_view s)
    {
        for (char c : s)
            m_out.push_back(static_cast<std::byte>(c));
        return *this;
    }
    BigWriter& Raw(const Blob& b)
    {
        m_out.insert(m_out.end(), b.begin(), b.end());
        return *this;
    }
    BigWriter& Zeros(std::size_t n)
    {
        m_out.insert(m_out.end(), n, std::byte{0});
        return *this;
    }
    // Moves the bytes out, so a writer is finished once this is called.
    Blob Take() { return std::move(m_out); }

private:
    // Writes the low n bytes of v, highest first, and drops anything above them: 0x0102 with n = 2
    // gives 01 02.
    BigWriter& Put(std::uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            m_out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Blob m_out;
};

// ---- ISO media ----------------------------------------------------------------------

inline Blob IsoBox(std::string_view type, const Blob& body)
{
    // The size counts its own 4 bytes and the 4 of the type, so type must be exactly four
    // characters; an empty body gives 8.
    return BigWriter().U32(8 + body.size()).Text(type).Raw(body).Take();
}

inline Blob IsoBox(std::string_view type, const std::vector<Blob>& children)
{
    return IsoBox(type, Concat(children));
}

// A box with a 64-bit size (size field 1).
inline Blob IsoLargeBox(std::string_view type, const Blob& body)
{
    // 16 is the 4-byte marker, the type and the 8-byte size itself.
    return BigWriter().U32(1).Text(type).U64(16 + body.size()).Raw(body).Take();
}

inline Blob Ftyp(std::string_view brand = "isom")
{
    return IsoBox("ftyp", BigWriter().Text(brand).U32(512).Text(brand).Text("mp41").Take());
}

enum class Turn
{
    None,
    Quarter,      // 90 degrees
    ThreeQuarter, // 270 degrees
    Half,         // 180 degrees: no swap
};

// Width and height are the size before the matrix is applied, so 320x240 with a quarter turn is
// shown as 240x320.
inline Blob Tkhd(int version, double width, double height, Turn turn = Turn::None)
{
    BigWriter w;
    w.U8(version).U8(0).U8(0).U8(3);
    // Version 1 widens both times and the duration to 64 bits, which moves the matrix and the size
    // 12 bytes further on than in version 0.
    if (version == 1)
        w.U64(0).U64(0).U32(1).U32(0).U64(1000);
    else
        w.U32(0).U32(0).U32(1).U32(0).U32(1000);
    w.Zeros(8).U16(0).U16(0).U16(0).U16(0);
    // 1.0 and -1.0 in 16.16 fixed point.
    const std::uint32_t one = 0x10000;
    const std::uint32_t minusOne = 0xFFFF0000;
    std::uint32_t a = one, b = 0, c = 0, d = one;
    if (turn == Turn::Quarter) {
        a = 0, b = one, c = minusOne, d = 0;
    } else if (turn == Turn::ThreeQuarter) {
        a = 0, b = minusOne, c = one, d = 0;
    } else if (turn == Turn::Half) {
        a = minusOne, d = minusOne;
    }
    // Row by row; the last column is 2.30 fixed point, where 0x40000000 is 1.0.
    w.U32(a).U32(b).U32(0).U32(c).U32(d).U32(0).U32(0).U32(0).U32(0x40000000);
    // Also 16.16, so fractions survive: 320 becomes 0x01400000. Values must be non-negative and
    // below 65536.
    w.U32(static_cast<std::uint32_t>(width * 65536)).U32(static_cast<std::uint32_t>(height * 65536));
    return IsoBox("tkhd", w.Take());
}

inline Blob Hdlr(std::string_view handler)
{
    return IsoBox("hdlr", BigWriter().U32(0).U32(0).Text(handler).Zeros(12).Text("Handler").U8(0).Take());
}

struct Pasp
{
    std::uint32_t h = 0, v = 0;
};

// The fixed fields fill 78 bytes, with width and height at offset 24, and the child boxes follow.
// An avcC box is added whatever the type is.
inline Blob VisualEntry(std::string_view type, unsigned width, unsigned height, Pasp pasp = {},
                        std::uint8_t avcProfile = 1)
{
    BigWriter w;
    w.Zeros(6).U16(1).U16(0).U16(0).Zeros(12).U16(width).U16(height).U32(0x480000).U32(0x480000).U32(0).U16(1);
    w.Zeros(32).U16(24).U16(0xFFFF);
    Blob avcc(12, std::byte{1});
    // Byte 1 of avcC is the H.264 profile.
    avcc[1] = std::byte{avcProfile};
    w.Raw(IsoBox("avcC", avcc));
    // A zero h leaves the box out, so the default Pasp means no stated pixel aspect.
    if (pasp.h != 0)
        w.Raw(IsoBox("pasp", BigWriter().U32(pasp.h).U32(pasp.v).Take()));
    return IsoBox(type, w.Take());
}

inline Blob AudioEntry(std::string_view type)
{
    // The rate is 16.16 fixed point. 44100 << 16 exceeds a signed 32-bit int, hence the unsigned
    // literal.
    return IsoBox(type, BigWriter().Zeros(6).U16(1).Zeros(8).U16(2).U16(16).U32(0).U32(44100u << 16).Take());
}

inline Blob Stsd(const Blob& entry)
{
    return IsoBox("stsd", BigWriter().U32(0).U32(1).Raw(entry).Take());
}

// A track: tkhd, then mdia with mdhd, hdlr and minf > stbl > stsd (and a sample table
// box after it, which the reader must not need).
inline Blob Trak(const Blob& tkhd, std::string_view handler, const Blob& entry)
{
    // The 400 zero bytes of stsz follow stsd, so the codec entry is not the last thing in the
    // table.
    Blob stbl = IsoBox("stbl", {Stsd(entry), IsoBox("stsz", Blob(400, std::byte{0}))});
    Blob minf = IsoBox("minf", {IsoBox(handler == "vide" ? "vmhd" : "smhd", Blob(8, std::byte{0})), stbl});
    Blob mdia = IsoBox("mdia", {IsoBox("mdhd", Blob(24, std::byte{0})), Hdlr(handler), minf});
    return IsoBox("trak", {tkhd, mdia});
}

inline Blob VideoTrak(unsigned width, unsigned height, std::string_view codec = "avc1", Turn turn = Turn::None)
{
    // The track header and the sample entry get the same size; call Trak directly for a case where
    // they differ.
    return Trak(Tkhd(0, width, height, turn), "vide", VisualEntry(codec, width, height));
}

inline Blob AudioTrak(std::string_view codec = "mp4a")
{
    return Trak(Tkhd(0, 0, 0), "soun", AudioEntry(codec));
}

inline Blob Moov(const std::vector<Blob>& children)
{
    // An all-zero mvhd is version 0 with no time scale or duration, so these movies state no
    // length.
    std::vector<Blob> all{IsoBox("mvhd", Blob(100, std::byte{0}))};
    all.insert(all.end(), children.begin(), children.end());
    return IsoBox("moov", all);
}

inline Blob Mdat(std::size_t n = 64)
{
    return IsoBox("mdat", Blob(n, std::byte{0x55}));
}

// ---- Matroska -----------------------------------------------------------------------

// An element: its ID bytes as written (marker included), an 8-byte size, the body.
inline Blob Ebml(std::uint32_t id, const Blob& body)
{
    BigWriter w;
    // The ID's length follows from its value: 0x1A45DFA3 takes four bytes, 0x2AD7B1 three, 0x4286
    // two and 0xAE one.
    if (id > 0xFFFFFF)
        w.U32(id);
    else if (id > 0xFFFF)
        w.U8(id >> 16).U16(id & 0xFFFF);
    else if (id > 0xFF)
        w.U16(id);
    else
        w.U8(id);
    // The leading 0x01 announces an 8-byte size whose other seven bytes hold the value: a 5-byte
    // body gives 01 00 00 00 00 00 00 05. Only the low 32 bits are filled in.
    w.U8(0x01).U8(0).U16(0).U32(body.size() & 0xFFFFFFFF); // 8-byte size
    return w.Raw(body).Take();
}

inline Blob Ebml(std::uint32_t id, const std::vector<Blob>& children)
{
    return Ebml(id, Concat(children));
}

// An element whose size is "unknown" (all ones), as live recordings write the Segment.
inline Blob EbmlUnknownSize(std::uint32_t id, const Blob& body)
{
    BigWriter w;
    // The ID is written as four bytes whatever its value, so a shorter one would gain leading
    // zeros.
    w.U32(id).U8(0x01).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFF);
    return w.Raw(body).Take();
}

// Uses four bytes even for small numbers and drops bits above 32. The fixed width keeps an
// element's length independent of its value.
inline Blob EbmlUint(std::uint32_t id, std::uint64_t value)
{
    return Ebml(id, BigWriter().U32(value).Take());
}

inline Blob EbmlText(std::uint32_t id, std::string_view text)
{
    return Ebml(id, BigWriter().Text(text).Take());
}

inline Blob EbmlHeader(std::string_view docType)
{
    return Ebml(0x1A45DFA3, {EbmlUint(0x4286, 1), EbmlUint(0x42F7, 1), EbmlUint(0x42F2, 4), EbmlUint(0x42F3, 8),
                             EbmlText(0x4282, docType), EbmlUint(0x4287, 4), EbmlUint(0x4285, 2)});
}

struct MkvVideo
{
    unsigned pixelWidth = 0, pixelHeight = 0;
    unsigned displayWidth = 0, displayHeight = 0; // 0: not written
    int displayUnit = -1;                         // -1: not written
};

// Display elements are written only when set. A unit of 0 is a real value and is written, which is
// why -1 stands for absent.
inline Blob MkvVideoTrack(std::string_view codec, MkvVideo v, unsigned number = 1)
{
    std::vector<Blob> video{EbmlUint(0xB0, v.pixelWidth), EbmlUint(0xBA, v.pixelHeight)};
    if (v.displayWidth != 0)
        video.push_back(EbmlUint(0x54B0, v.displayWidth));
    if (v.displayHeight != 0)
        video.push_back(EbmlUint(0x54BA, v.displayHeight));
    if (v.displayUnit >= 0)
        video.push_back(EbmlUint(0x54B2, static_cast<unsigned>(v.displayUnit)));
    return Ebml(0xAE, {EbmlUint(0xD7, number), EbmlUint(0x83, 1), EbmlText(0x86, codec), Ebml(0xE0, video)});
}

inline Blob MkvAudioTrack(std::string_view codec, unsigned number = 2)
{
    // Track type 2 is audio, as 1 is video above; the 300 bytes of codec private data come after
    // the codec ID.
    return Ebml(0xAE, {EbmlUint(0xD7, number), EbmlUint(0x83, 2), EbmlText(0x86, codec),
                       Ebml(0x63A2, Blob(300, std::byte{2}))});
}

inline Blob MkvTracks(const std::vector<Blob>& entries)
{
    return Ebml(0x1654AE6B, entries);
}

inline Blob MkvInfo()
{
    // A timestamp scale of 1000000 nanoseconds makes one tick a millisecond. No duration is
    // written.
    return Ebml(0x1549A966, {EbmlUint(0x2AD7B1, 1000000), EbmlText(0x4D80, "fixture")});
}

inline Blob MkvCluster(std::size_t payload = 200)
{
    return Ebml(0x1F43B675, {EbmlUint(0xE7, 0), Ebml(0xA3, Blob(payload, std::byte{0x11}))});
}

// A SeekHead naming where Tracks begin, relative to the Segment's data.
inline Blob MkvSeekHead(std::uint64_t tracksPosition)
{
    // The result is 50 bytes for any position, so an offset can be worked out before the real one
    // is known: Tracks directly after a SeekHead that opens the Segment begin at 50.
    return Ebml(0x114D9B74,
                {Ebml(0x4DBB, {Ebml(0x53AB, BigWriter().U32(0x1654AE6B).Take()), EbmlUint(0x53AC, tracksPosition)})});
}

} // namespace kestrune::test
