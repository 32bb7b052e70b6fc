#pragma once
// Builders for the media files the probe tests read: small RIFF/AVI, ASF and SWF files
// with chosen sizes and stream orders, made at test time (GIF pictures and folders come
// from tests/support).

#include "support/Files.h"
#include "support/Gif.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::test {

// Little-endian writer.
class Writer
{
public:
    Writer& U8(unsigned v) { return Put(v, 1); }
    Writer& U16(unsigned v) { return Put(v, 2); }
    Writer& U32(std::uint64_t v) { return Put(v, 4); }
    Writer& U64(std::uint64_t v) { return Put(v, 8); }
    Writer& Text(std::string_view s)
    {
        for (char c : s)
            m_out.push_back(static_cast<std::byte>(c));
        return *this;
    }
    Writer& Raw(const Blob& b)
    {
        m_out.insert(m_out.end(), b.begin(), b.end());
        return *this;
    }
    Writer& Zeros(std::size_t n)
    {
        m_out.insert(m_out.end(), n, std::byte{0});
        return *this;
    }
    Blob Take() { return std::move(m_out); }

private:
    Writer& Put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_out.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Blob m_out;
};

inline Blob Concat(std::initializer_list<Blob> parts)
{
    Blob out;
    for (const Blob& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Blob Concat(const std::vector<Blob>& parts)
{
    Blob out;
    for (const Blob& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- RIFF / AVI -------------------------------------------------------------------

// A chunk with its padding byte when the size is odd.
inline Blob Chunk(std::string_view id, const Blob& body)
{
    Writer w;
    w.Text(id).U32(body.size()).Raw(body);
    if (body.size() % 2 != 0)
        w.U8(0);
    return w.Take();
}

inline Blob List(std::string_view type, const std::vector<Blob>& children)
{
    Writer w;
    w.Text(type).Raw(Concat(children));
    return Chunk("LIST", w.Take());
}

struct FrameRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A stream header of the given type and frame rectangle; headerSize < 56 cuts it short.
inline Blob Strh(std::string_view type, FrameRect rc, std::size_t headerSize = 56)
{
    Writer w;
    w.Text(type).Text("none").U32(0).U16(0).U16(0).U32(0).U32(1).U32(25).U32(0).U32(10).U32(0).U32(0xFFFFFFFF).U32(0);
    w.U16(static_cast<std::uint16_t>(rc.left)).U16(static_cast<std::uint16_t>(rc.top));
    w.U16(static_cast<std::uint16_t>(rc.right)).U16(static_cast<std::uint16_t>(rc.bottom));
    Blob full = w.Take();
    full.resize(headerSize);
    return Chunk("strh", full);
}

inline Blob StrfVideo(std::int32_t width, std::int32_t height)
{
    Writer w;
    w.U32(40).U32(static_cast<std::uint32_t>(width)).U32(static_cast<std::uint32_t>(height)).U16(1).U16(24);
    w.Text("DIB ").U32(0).U32(0).U32(0).U32(0).U32(0);
    return Chunk("strf", w.Take());
}

inline Blob StrfAudio()
{
    Writer w;
    w.U16(1).U16(2).U32(44100).U32(176400).U16(4).U16(16);
    return Chunk("strf", w.Take());
}

inline Blob VideoStream(FrameRect rc, std::int32_t biWidth, std::int32_t biHeight)
{
    return List("strl", {Strh("vids", rc), StrfVideo(biWidth, biHeight)});
}

inline Blob AudioStream()
{
    return List("strl", {Strh("auds", {}), StrfAudio()});
}

inline Blob Avih(unsigned streams)
{
    Writer w;
    w.U32(40000).U32(0).U32(0).U32(0x10).U32(1).U32(0).U32(streams).U32(0).U32(0).U32(0).Zeros(16);
    return Chunk("avih", w.Take());
}

// A whole RIFF AVI file: header list, then a short frame list, then anything extra.
inline Blob Avi(const std::vector<Blob>& headerListChildren, const Blob& after = {})
{
    std::vector<Blob> hdrl{Avih(static_cast<unsigned>(headerListChildren.size()))};
    hdrl.insert(hdrl.end(), headerListChildren.begin(), headerListChildren.end());
    Writer body;
    body.Text("AVI ").Raw(List("hdrl", hdrl)).Raw(List("movi", {Chunk("00dc", Blob(7, std::byte{1}))}));
    Blob riff = Chunk("RIFF", body.Take());
    return Concat({riff, after});
}

// ---- ASF --------------------------------------------------------------------------

Blob GuidBytes(std::string_view text); // "75B22630-668E-11CF-A6D9-00AA0062CE6C"

inline constexpr std::string_view kAsfHeader = "75B22630-668E-11CF-A6D9-00AA0062CE6C";
inline constexpr std::string_view kAsfData = "75B22636-668E-11CF-A6D9-00AA0062CE6C";
inline constexpr std::string_view kAsfFileProperties = "8CABDCA1-A947-11CF-8EE4-00C00C205365";
inline constexpr std::string_view kAsfStreamProperties = "B7DC0791-A9B7-11CF-8EE6-00C00C205365";
inline constexpr std::string_view kAsfHeaderExtension = "5FBF03B5-A92E-11CF-8EE3-00C00C205365";
inline constexpr std::string_view kAsfExtendedStream = "14E6A5CB-C672-4332-8399-A96952065B5A";
inline constexpr std::string_view kAsfMetadata = "C5F8CBEA-5BAF-4877-8467-AA8C44FA4CCA";
inline constexpr std::string_view kAsfVideo = "BC19EFC0-5B4D-11CF-A8FD-00805F5C442B";
inline constexpr std::string_view kAsfAudio = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
inline constexpr std::string_view kAsfNoCorrection = "20FB5700-5B55-11CF-A8FD-00805F5C442B";
inline constexpr std::string_view kAsfReserved1 = "ABD3D211-A9BA-11cf-8EE6-00C00C205365";

inline Blob AsfObject(std::string_view guid, const Blob& body)
{
    Writer w;
    w.Raw(GuidBytes(guid)).U64(24 + body.size()).Raw(body);
    return w.Take();
}

inline Blob AsfStream(std::string_view type, unsigned number, std::uint32_t width = 0, std::uint32_t height = 0)
{
    Writer specific;
    if (type == kAsfVideo) {
        specific.U32(width).U32(height).U8(2).U16(40);
        specific.U32(40).U32(width).U32(height).U16(1).U16(24).Text("WMV2").Zeros(20);
    } else {
        specific.U16(0x161).U16(2).U32(44100).U32(16000).U16(2048).U16(16).U16(0);
    }
    Blob data = specific.Take();
    Writer w;
    w.Raw(GuidBytes(type)).Raw(GuidBytes(kAsfNoCorrection)).U64(0).U32(data.size()).U32(0).U16(number).U32(0).Raw(data);
    return AsfObject(kAsfStreamProperties, w.Take());
}

// An Extended Stream Properties Object with one stream name, one payload extension
// system, and the given Stream Properties Object (or none) at its end.
inline Blob AsfExtendedStream(unsigned number, const Blob& streamProperties)
{
    Writer w;
    w.U64(0).U64(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U16(number).U16(0).U64(400000);
    w.U16(1).U16(1);                                            // one name, one extension system
    w.U16(0).U16(6).Text("video").U8(0);                        // name
    w.Raw(GuidBytes(kAsfVideo)).U16(0xFFFF).U32(3).Text("abc"); // extension system
    w.Raw(streamProperties);
    return AsfObject(kAsfExtendedStream, w.Take());
}

inline Blob AsfHeaderExtension(const std::vector<Blob>& objects)
{
    Blob data = Concat(objects);
    Writer w;
    w.Raw(GuidBytes(kAsfReserved1)).U16(6).U32(data.size()).Raw(data);
    return AsfObject(kAsfHeaderExtension, w.Take());
}

// Header Object holding the given objects, followed by a small Data Object.
inline Blob Asf(const std::vector<Blob>& objects)
{
    Blob body = Concat(objects);
    Writer w;
    w.Raw(GuidBytes(kAsfHeader)).U64(30 + body.size()).U32(objects.size()).U8(1).U8(2).Raw(body);
    Writer data;
    data.Raw(GuidBytes(kAsfData)).U64(50 + 64).Zeros(26 + 64);
    return Concat({w.Take(), data.Take()});
}

inline Blob AsfFileProperties()
{
    return AsfObject(kAsfFileProperties, Blob(80, std::byte{0}));
}

// ---- SWF --------------------------------------------------------------------------

// The frame-size record with nbits bits per field.
Blob SwfRectRecord(unsigned nbits, std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax);
// "FWS" movie: header, record, frame rate and count, then bodyPadding bytes of tags.
Blob SwfPlain(const Blob& record, std::size_t bodyPadding = 16);
// The same movie body compressed with zlib behind "CWS".
Blob SwfCompressed(const Blob& record, std::size_t bodyPadding = 16);

} // namespace kestrune::test
