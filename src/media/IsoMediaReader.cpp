#include "media/IsoMediaReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace kestrune::media {
namespace {

// Top-level boxes before the movie box: ftyp, free, wide, mdat and a few more in real
// files; fragmented files put the movie box first.
constexpr int kMaxTopBoxes = 64;
// Boxes visited inside the movie box, across all tracks; real files need a few dozen.
// Nesting is bounded by the walk itself: it descends only trak > mdia > minf > stbl.
constexpr int kMaxMovieBoxes = 1024;
// A sample description larger than this is not read (real ones are a few hundred
// bytes; a large embedded colour profile is the exception, and then we answer unknown).
constexpr std::size_t kMaxSampleDescription = 64 * 1024;
constexpr std::size_t kMaxTrackHeader = 128;
constexpr std::size_t kHandlerPrefix = 12; // version and flags, pre-defined, handler type
// The movie header up to its duration: version 1 has 64-bit times (32 bytes), version 0
// 32-bit ones (20 bytes).
constexpr std::size_t kMovieHeaderPrefix = 32;

using FourCC = std::array<char, 4>;

constexpr FourCC Code(const char (&text)[5])
{
    return {text[0], text[1], text[2], text[3]};
}

FourCC ToCode(Bytes b)
{
    FourCC c{};
    for (std::size_t i = 0; i < c.size() && i < b.size(); ++i)
        c[i] = static_cast<char>(std::to_integer<unsigned char>(b[i]));
    return c;
}

std::string ToString(const FourCC& c)
{
    return std::string(c.data(), c.size());
}

bool Printable(const FourCC& c)
{
    return std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 0x20 && ch <= 0x7E; });
}

struct Box
{
    FourCC type{};
    std::uint64_t start = 0;
    std::uint64_t body = 0; // first byte after the header
    std::uint64_t end = 0;
};

// Reads the box header at pos inside [pos, limit). Size 0 means "to the limit" only at
// the top level (to the end of the file); inside a container it is a terminator and
// ends the walk. False when the header or the box does not fit.
enum class Header
{
    Ok,
    End,
    Bad
};

Header ReadHeader(ByteSource& source, std::uint64_t pos, std::uint64_t limit, bool topLevel, Box& box)
{
    if (pos >= limit)
        return Header::End;
    if (limit - pos < 8)
        return topLevel ? Header::Bad : Header::End; // QuickTime pads containers with 4 zero bytes
    Bytes bytes;
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(16, limit - pos));
    if (!source.Read(pos, len, bytes))
        return Header::Bad;
    ByteReader r(bytes);
    std::uint64_t size = r.U32BE();
    box.type = ToCode(r.Take(4));
    std::uint64_t header = 8;
    if (size == 1) {
        size = r.U64BE();
        header = 16;
        if (!r.ok())
            return Header::Bad;
    } else if (size == 0) {
        if (!topLevel)
            return Header::End;
        size = limit - pos;
    }
    if (!r.ok() || size < header || size > limit - pos)
        return Header::Bad;
    box.start = pos;
    box.body = pos + header;
    box.end = pos + size;
    return Header::Ok;
}

// The body of a small leaf box, read whole; false when it is larger than cap.
bool ReadBody(ByteSource& source, const Box& box, std::size_t cap, Bytes& out)
{
    const std::uint64_t len = box.end - box.body;
    if (len > cap)
        return false;
    return source.Read(box.body, static_cast<std::size_t>(len), out);
}

enum class Walk
{
    Next, // go on with the next sibling
    Stop, // this container has given what was wanted
    Fail, // inconsistent: the whole read answers unknown
};

// Calls visit(box) for each child of [begin, end) in order.
template <typename Visit>
bool WalkChildren(ByteSource& source, std::uint64_t begin, std::uint64_t end, int& budget, Visit&& visit)
{
    std::uint64_t pos = begin;
    for (;;) {
        Box box;
        const Header h = ReadHeader(source, pos, end, false, box);
        if (h == Header::End)
            return true;
        if (h == Header::Bad || --budget < 0)
            return false;
        const Walk w = visit(box);
        if (w == Walk::Fail)
            return false;
        if (w == Walk::Stop)
            return true;
        pos = box.end;
    }
}

struct TrackHeader
{
    std::uint64_t width = 0; // whole pixels (16.16 truncated)
    std::uint64_t height = 0;
    bool quarterTurn = false;
};

std::optional<TrackHeader> ParseTrackHeader(Bytes body)
{
    ByteReader r(body);
    const std::uint8_t version = r.U8();
    r.Skip(3); // flags
    if (version == 1)
        r.Skip(8 + 8 + 4 + 4 + 8); // creation, modification, track id, reserved, duration
    else if (version == 0)
        r.Skip(4 + 4 + 4 + 4 + 4);
    else
        return std::nullopt;
    r.Skip(8 + 2 + 2 + 2 + 2); // reserved, layer, alternate group, volume, reserved
    const std::int32_t a = r.I32BE();
    const std::int32_t b = r.I32BE();
    r.Skip(4);
    const std::int32_t c = r.I32BE();
    const std::int32_t d = r.I32BE();
    r.Skip(4 * 4);
    TrackHeader header;
    header.width = r.U32BE() >> 16;
    header.height = r.U32BE() >> 16;
    if (!r.ok())
        return std::nullopt;
    // A matrix without its diagonal and with both off-diagonal terms turns the picture
    // by a quarter (phones write 90 or 270 degrees for upright recordings).
    header.quarterTurn = a == 0 && d == 0 && b != 0 && c != 0;
    return header;
}

struct SampleEntry
{
    FourCC type{};
    std::uint64_t codedWidth = 0;
    std::uint64_t codedHeight = 0;
    std::uint64_t hSpacing = 0; // pixel aspect from pasp; 0 when absent
    std::uint64_t vSpacing = 0;
    int avcProfile = 0; // AVCProfileIndication from avcC; 0 when absent
};

// The first entry of a sample description; visual entries also give their coded size
// and pixel aspect.
std::optional<SampleEntry> ParseSampleDescription(Bytes body, bool visual)
{
    ByteReader r(body);
    r.Skip(4); // version, flags
    const std::uint32_t count = r.U32BE();
    const std::uint32_t entrySize = r.U32BE();
    if (!r.ok() || count == 0 || entrySize < 8 || entrySize - 4 > r.remaining())
        return std::nullopt;
    SampleEntry entry;
    entry.type = ToCode(r.Take(4));
    if (!visual)
        return entry;
    ByteReader e = r.Sub(entrySize - 8);
    e.Skip(6 + 2 + 2 + 2 + 12); // reserved, data reference, pre-defined and reserved fields
    entry.codedWidth = e.U16BE();
    entry.codedHeight = e.U16BE();
    e.Skip(4 + 4 + 4 + 2 + 32 + 2 + 2); // resolutions, reserved, frame count, name, depth, -1
    if (!e.ok())
        return std::nullopt;
    // Child boxes of the entry (avcC, pasp, colr, btrt ...): the pixel aspect, and the
    // H.264 profile, since not every profile plays in every browser.
    for (int i = 0; i < 64 && e.remaining() >= 8; ++i) {
        const std::uint32_t size = e.U32BE();
        const FourCC type = ToCode(e.Take(4));
        if (size < 8 || size - 8 > e.remaining())
            break; // a damaged trailer leaves the size known from the entry itself
        ByteReader child = e.Sub(size - 8);
        if (type == Code("pasp") && entry.hSpacing == 0) {
            entry.hSpacing = child.U32BE();
            entry.vSpacing = child.U32BE();
            if (!child.ok())
                entry.hSpacing = entry.vSpacing = 0;
        } else if (type == Code("avcC") && entry.avcProfile == 0) {
            child.Skip(1); // configuration version
            const int profile = child.U8();
            entry.avcProfile = child.ok() ? profile : 0;
        }
    }
    return entry;
}

struct Track
{
    FourCC handler{};
    std::optional<TrackHeader> header;
    std::optional<SampleEntry> entry;
};

bool ReadTrack(ByteSource& source, const Box& trak, int& budget, Track& track)
{
    // tkhd and mdia at depth 1; hdlr and minf in mdia; stbl in minf; stsd in stbl.
    auto inStbl = [&](const Box& box) {
        if (box.type != Code("stsd"))
            return Walk::Next;
        Bytes body;
        const bool visual = track.handler == Code("vide");
        if (!ReadBody(source, box, kMaxSampleDescription, body))
            return Walk::Fail;
        track.entry = ParseSampleDescription(body, visual);
        return track.entry ? Walk::Stop : Walk::Fail;
    };
    auto inMinf = [&](const Box& box) {
        if (box.type != Code("stbl"))
            return Walk::Next;
        return WalkChildren(source, box.body, box.end, budget, inStbl) ? Walk::Stop : Walk::Fail;
    };
    auto inMdia = [&](const Box& box) {
        if (box.type == Code("hdlr")) {
            Bytes body;
            if (box.end - box.body < kHandlerPrefix || !source.Read(box.body, kHandlerPrefix, body))
                return Walk::Fail;
            ByteReader r(body);
            r.Skip(4 + 4); // version and flags, pre-defined (QuickTime: component type)
            track.handler = ToCode(r.Take(4));
            return r.ok() ? Walk::Next : Walk::Fail;
        }
        if (box.type == Code("minf")) {
            // Only the sample description of a video or sound track is wanted.
            if (track.handler != Code("vide") && track.handler != Code("soun"))
                return Walk::Stop;
            return WalkChildren(source, box.body, box.end, budget, inMinf) ? Walk::Next : Walk::Fail;
        }
        return Walk::Next;
    };
    auto inTrak = [&](const Box& box) {
        if (box.type == Code("tkhd")) {
            Bytes body;
            if (!ReadBody(source, box, kMaxTrackHeader, body))
                return Walk::Fail;
            track.header = ParseTrackHeader(body);
            return track.header ? Walk::Next : Walk::Fail;
        }
        if (box.type == Code("mdia"))
            return WalkChildren(source, box.body, box.end, budget, inMdia) ? Walk::Next : Walk::Fail;
        return Walk::Next;
    };
    return WalkChildren(source, trak.body, trak.end, budget, inTrak);
}

VideoDimensions DisplaySize(const Track& track)
{
    if (!track.header || !track.entry)
        return {};
    VideoDimensions size;
    if (track.header->width != 0 && track.header->height != 0) {
        size = ApplyPixelAspect(track.header->width, track.header->height, 1, 1);
    } else {
        const SampleEntry& e = *track.entry;
        if (e.codedWidth > kMaxDisplayDimension || e.codedHeight > kMaxDisplayDimension)
            return {};
        size = ApplyPixelAspect(e.codedWidth, e.codedHeight, e.hSpacing, e.vSpacing);
    }
    if (track.header->quarterTurn)
        std::swap(size.width, size.height);
    return size;
}

bool ReadMovie(ByteSource& source, const Box& moov, MediaInfo& info)
{
    int budget = kMaxMovieBoxes;
    bool haveAudio = false;
    auto inMoov = [&](const Box& box) {
        if (box.type == Code("cmov"))
            return Walk::Fail; // a compressed movie header (old QuickTime) is not read
        if (box.type == Code("mvex")) {
            info.fragmented = true;
            return Walk::Next;
        }
        if (box.type == Code("mvhd")) {
            // The length is only a hint for the site's sizing rules: a header too short
            // to hold it leaves it unknown rather than failing the read.
            Bytes body;
            const std::uint64_t len = std::min<std::uint64_t>(box.end - box.body, kMovieHeaderPrefix);
            if (!source.Read(box.body, static_cast<std::size_t>(len), body))
                return Walk::Fail;
            ByteReader r(body);
            const std::uint8_t version = r.U8();
            r.Skip(3);
            r.Skip(version == 1 ? 16 : 8); // creation and modification times
            const std::uint32_t timescale = r.U32BE();
            const std::uint64_t duration = version == 1 ? r.U64BE() : r.U32BE();
            // All ones means "not known" in either version.
            const bool unknown = version == 1 ? duration == ~std::uint64_t{0} : duration == 0xFFFFFFFFu;
            if (r.ok() && timescale != 0 && !unknown && version <= 1)
                info.durationSeconds = static_cast<double>(duration) / timescale;
            return Walk::Next;
        }
        if (box.type != Code("trak") || (info.hasVideo && haveAudio))
            return Walk::Next;
        Track track;
        if (!ReadTrack(source, box, budget, track))
            return Walk::Fail;
        if (track.handler == Code("vide") && !info.hasVideo) {
            if (!track.entry)
                return Walk::Fail;
            info.hasVideo = true;
            info.videoCodec = ToString(track.entry->type);
            info.avcProfile = track.entry->avcProfile;
            info.size = DisplaySize(track);
        } else if (track.handler == Code("soun") && !haveAudio) {
            if (!track.entry)
                return Walk::Fail;
            haveAudio = true;
            info.hasAudio = true;
            info.audioCodec = ToString(track.entry->type);
        }
        return Walk::Next;
    };
    return WalkChildren(source, moov.body, moov.end, budget, inMoov);
}

bool KnownFirstBox(const FourCC& type)
{
    for (const FourCC& known : {Code("ftyp"), Code("moov"), Code("mdat"), Code("free"), Code("skip"), Code("wide"),
                                Code("pnot"), Code("uuid")}) {
        if (type == known)
            return true;
    }
    return false;
}

} // namespace

bool ReadIsoMedia(ByteSource& source, MediaInfo& info)
{
    MediaInfo found;
    found.container = Container::IsoMedia;
    const std::uint64_t end = source.Size();
    std::uint64_t pos = 0;
    bool sawMediaData = false;
    for (int i = 0; i < kMaxTopBoxes; ++i) {
        Box box;
        if (ReadHeader(source, pos, end, true, box) != Header::Ok)
            return false; // ran out, or a box runs past the end: cut short or not ours
        if (!Printable(box.type) || (i == 0 && !KnownFirstBox(box.type)))
            return false;
        if (box.type == Code("moov")) {
            if (!ReadMovie(source, box, found))
                return false;
            found.indexAtEnd = sawMediaData;
            info = found;
            return true;
        }
        if (box.type == Code("mdat"))
            sawMediaData = true;
        else if (box.type == Code("moof"))
            found.fragmented = true;
        pos = box.end;
    }
    return false;
}

bool ReadIsoMediaFromMemory(Bytes data, MediaInfo& info)
{
    MemorySource source(data);
    return ReadIsoMedia(source, info);
}

bool ReadIsoMediaSize(ByteSource& source, VideoDimensions& size)
{
    MediaInfo info;
    if (!ReadIsoMedia(source, info) || info.size.width <= 0 || info.size.height <= 0)
        return false;
    size = info.size;
    return true;
}

} // namespace kestrune::media
