/*
 * Finds the track list of a Matroska or WebM stream and turns it into container, codec, size and
 * duration values. Control runs in stages: the EBML header names the container and tells where to
 * go on, a walk by element sizes finds the Segment and then Tracks, and the Tracks body is read
 * into memory and parsed there. File-level steps go through ReadHeaderAt, which keeps elements
 * inside their limit; in-memory steps go through ForEachChild with a callback for each child.
 * Results gather in a local MediaInfo that is copied out once everything has succeeded, so a
 * failed read leaves the caller's value as it was.
 */
#include "media/MatroskaReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrune::media {
namespace {

// These IDs include their length marker bits, exactly as ReadElementHeader returns them, so they
// can be compared directly. The first byte 0x1A is 0001 1010 in binary: three leading zeros, hence
// a four-byte ID.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kSeekHead = 0x114D9B74;
constexpr std::uint32_t kSeek = 0x4DBB;
constexpr std::uint32_t kSeekId = 0x53AB;
constexpr std::uint32_t kSeekPosition = 0x53AC;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimestampScale = 0x2AD7B1;
constexpr std::uint32_t kDuration = 0x4489;
// A larger Info is stepped over and leaves the duration 0, whereas a SeekHead or Tracks above its
// own cap fails the read.
constexpr std::size_t kMaxInfo = 16 * 1024;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCodecId = 0x86;
constexpr std::uint32_t kVideo = 0xE0;
constexpr std::uint32_t kPixelWidth = 0xB0;
constexpr std::uint32_t kPixelHeight = 0xBA;
constexpr std::uint32_t kDisplayWidth = 0x54B0;
constexpr std::uint32_t kDisplayHeight = 0x54BA;
constexpr std::uint32_t kDisplayUnit = 0x54B2;

constexpr std::uint64_t kTrackTypeVideo = 1;
constexpr std::uint64_t kTrackTypeAudio = 2;
constexpr std::uint64_t kUnitPixels = 0;
constexpr std::uint64_t kUnitAspectRatio = 3;

// Elements before the Segment (Void, CRC) and before Tracks inside it (SeekHead, Info,
// Void, Tags, Chapters, Attachments in some writers).
constexpr int kMaxTopElements = 16;
constexpr int kMaxSegmentElements = 64;
// Children of one master element read in memory.
constexpr int kMaxChildren = 512;
constexpr std::size_t kMaxEbmlHeader = 4096;
constexpr std::size_t kMaxSeekHead = 16 * 1024;
// Tracks carry codec private data (Vorbis headers run to a few KiB); this is plenty.
constexpr std::size_t kMaxTracks = 128 * 1024;
// Also the cap for the document type string in ReadEbmlHeader.
constexpr std::size_t kMaxCodecId = 64;
// An element header is an ID of at most 4 bytes and a size of at most 8.
constexpr std::size_t kMaxHeader = 12;

struct Element
{
    std::uint32_t id = 0;
    // When this is set, size holds just the all-ones pattern and must not be used to find the next
    // element.
    bool unknownSize = false;
    std::uint64_t size = 0; // meaningful when the size is known
};

// A variable-length integer: the count of leading zero bits of the first byte gives
// its length. IDs keep their marker bit; sizes drop it, and a size of all ones means
// "unknown".
bool ReadElementHeader(ByteReader& r, Element& e)
{
    // A zero first byte has no marker bit. Rejecting it here also guarantees that the loop below
    // ends, at a length of 8 at most.
    const std::uint8_t first = r.U8();
    if (!r.ok() || first == 0)
        return false;
    int idLength = 1;
    while ((first & (0x80 >> (idLength - 1))) == 0)
        ++idLength;
    if (idLength > 4)
        return false;
    std::uint32_t id = first;
    for (int i = 1; i < idLength; ++i)
        id = (id << 8) | r.U8();

    const std::uint8_t sizeFirst = r.U8();
    if (!r.ok() || sizeFirst == 0)
        return false;
    int sizeLength = 1;
    while ((sizeFirst & (0x80 >> (sizeLength - 1))) == 0)
        ++sizeLength;
    // The mask removes the marker: bytes 40 02 have length 2, mask 0x3F, and give size 2. A single
    // FF leaves 0x7F, all ones, so unknown. At length 8 the mask is 0 and the first byte adds
    // nothing, so the seven bytes after it decide whether the size is unknown.
    std::uint64_t size = sizeFirst & (0xFFu >> sizeLength);
    bool allOnes = size == (0xFFu >> sizeLength);
    for (int i = 1; i < sizeLength; ++i) {
        const std::uint8_t b = r.U8();
        allOnes = allOnes && b == 0xFF;
        size = (size << 8) | b;
    }
    // One check covers all the size bytes read above. The caller's element is filled in only after
    // it passes.
    if (!r.ok())
        return false;
    e.id = id;
    e.unknownSize = allOnes;
    e.size = size;
    return true;
}

// Reads the header of the element at pos in the file; bodyStart is where its data begins.
bool ReadHeaderAt(ByteSource& source, std::uint64_t pos, std::uint64_t limit, Element& e, std::uint64_t& bodyStart)
{
    // The shortest header is two bytes, one for the ID and one for the size. Testing pos first
    // keeps the subtraction from wrapping.
    if (pos >= limit || limit - pos < 2)
        return false;
    Bytes bytes;
    // Near the limit the window shrinks below 12 bytes; a header that needs more than is left then
    // fails in ReadElementHeader.
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(kMaxHeader, limit - pos));
    if (!source.Read(pos, len, bytes))
        return false;
    ByteReader r(bytes);
    if (!ReadElementHeader(r, e))
        return false;
    // The offset is the header's real length, not the window's: a four-byte ID with a one-byte
    // size puts the body at pos + 5.
    bodyStart = pos + r.offset();
    // Comparing with the space left, rather than adding size to bodyStart, avoids overflow with
    // huge sizes. Callers rely on this check when they later step to body + e.size. An unknown
    // size passes, so each caller has to test for it.
    if (!e.unknownSize && e.size > limit - bodyStart)
        return false;
    return true;
}

// Calls visit(element, body) for each child of an in-memory master element; false when
// a child's size is unknown or runs past its parent.
template <typename Visit> bool ForEachChild(ByteReader parent, Visit&& visit)
{
    // The reader is passed by value, so the caller's own position does not move. A callback that
    // returns false makes the whole walk fail, which is why callbacks return true for elements
    // they do not want.
    for (int i = 0; i < kMaxChildren && parent.remaining() > 0; ++i) {
        Element e;
        if (!ReadElementHeader(parent, e) || e.unknownSize || e.size > parent.remaining())
            return false;
        if (!visit(e, parent.Sub(static_cast<std::size_t>(e.size))))
            return false;
    }
    // Bytes left over here mean there were more than kMaxChildren children, which counts as
    // failure. An empty parent succeeds without a call.
    return parent.remaining() == 0;
}

std::optional<std::uint64_t> Unsigned(ByteReader body)
{
    const std::uint64_t v = body.UBE(body.remaining());
    return body.ok() ? std::optional<std::uint64_t>(v) : std::nullopt;
}

// A string element: ASCII up to the first NUL (the format pads with zeros).
std::optional<std::string> Text(ByteReader body, std::size_t cap)
{
    // The cap applies to the stored length, zero padding included, not to the text before the
    // first NUL.
    if (body.remaining() > cap)
        return std::nullopt;
    std::string out;
    for (std::byte b : body.Take(body.remaining())) {
        const char c = static_cast<char>(std::to_integer<unsigned char>(b));
        if (c == '\0')
            break;
        out += c;
    }
    return out;
}

// Zero stands for a value the file did not give. The unit starts as pixels, so a display size
// without a unit still counts as a shape.
struct VideoSettings
{
    std::uint64_t pixelWidth = 0;
    std::uint64_t pixelHeight = 0;
    std::uint64_t displayWidth = 0;
    std::uint64_t displayHeight = 0;
    std::uint64_t displayUnit = kUnitPixels;
};

// Children are gathered here before ReadTracks looks at the type, so their order within the entry
// does not matter. Type 0 matches neither video nor audio.
struct TrackEntry
{
    std::uint64_t type = 0;
    std::string codec;
    std::optional<VideoSettings> video;
};

// Picks the field that an ID belongs to, then parses the value in one place. Unlisted elements are
// skipped, and a repeated element overwrites the earlier value.
bool ReadVideo(ByteReader body, VideoSettings& v)
{
    return ForEachChild(body, [&](const Element& e, ByteReader child) {
        std::uint64_t* target = nullptr;
        switch (e.id) {
        case kPixelWidth:
            target = &v.pixelWidth;
            break;
        case kPixelHeight:
            target = &v.pixelHeight;
            break;
        case kDisplayWidth:
            target = &v.displayWidth;
            break;
        case kDisplayHeight:
            target = &v.displayHeight;
            break;
        case kDisplayUnit:
            target = &v.displayUnit;
            break;
        default:
            return true;
        }
        const auto value = Unsigned(child);
        if (!value)
            return false;
        *target = *value;
        return true;
    });
}

bool ReadTrackEntry(ByteReader body, TrackEntry& track)
{
    return ForEachChild(body, [&](const Element& e, ByteReader child) {
        if (e.id == kTrackType) {
            const auto value = Unsigned(child);
            track.type = value.value_or(0);
            return value.has_value();
        }
        if (e.id == kCodecId) {
            const auto text = Text(child, kMaxCodecId);
            track.codec = text.value_or("");
            return text.has_value();
        }
        if (e.id == kVideo) {
            // Starts from fresh defaults, so a second Video element replaces the first instead of
            // mixing with it.
            track.video.emplace();
            return ReadVideo(child, *track.video);
        }
        return true;
    });
}

VideoDimensions DisplaySize(const VideoSettings& v)
{
    // This limit and the one on the display size below bound all four factors before they are
    // multiplied. A size over either limit is reported as unknown, not clamped.
    if (v.pixelWidth > kMaxDisplayDimension || v.pixelHeight > kMaxDisplayDimension)
        return {};
    const bool shaped = (v.displayUnit == kUnitPixels || v.displayUnit == kUnitAspectRatio) && v.displayWidth != 0 &&
                        v.displayHeight != 0;
    if (!shaped)
        return ApplyPixelAspect(v.pixelWidth, v.pixelHeight, 1, 1);
    // Only the ratio of the display values matters from here on, so pixels and aspect ratios share
    // one formula. For 720 x 576 pixels shown as 16:9 it gives 16 * 576 = 9216 to 9 * 720 = 6480,
    // or 64:45, the shape of 1024 x 576.
    if (v.displayWidth > kMaxDisplayDimension || v.displayHeight > kMaxDisplayDimension)
        return {};
    // Pixel aspect = display shape / pixel shape.
    return ApplyPixelAspect(v.pixelWidth, v.pixelHeight, v.displayWidth * v.pixelHeight,
                            v.displayHeight * v.pixelWidth);
}

// The segment's length in seconds from its Info element (Duration in units of the
// TimestampScale, one millisecond unless it says otherwise); 0 when it has none. Only a
// hint for the site's sizing rules, so a damaged Info answers 0, not a failure.
double InfoDuration(ByteReader body)
{
    std::uint64_t scale = 1000000;
    double ticks = 0;
    // The walk's answer is not used, so values read before a damaged child still count.
    ForEachChild(body, [&](const Element& e, ByteReader child) {
        if (e.id == kTimestampScale) {
            const auto value = Unsigned(child);
            if (value && *value != 0)
                scale = *value;
        } else if (e.id == kDuration) {
            // Duration is a floating-point element of 4 or 8 bytes, so its bits are reinterpreted
            // rather than converted. Other lengths leave ticks unchanged.
            if (e.size == 4) {
                const std::uint32_t bits = child.U32BE();
                ticks = static_cast<double>(std::bit_cast<float>(bits));
            } else if (e.size == 8) {
                ticks = std::bit_cast<double>(child.U64BE());
            }
        }
        return true;
    });
    // Combined after the walk because the scale may come after the duration. With the default
    // scale, 5000 ticks * 1000000 / 1e9 is 5 seconds.
    const double seconds = ticks * static_cast<double>(scale) / 1e9;
    // NaN, infinities and negative lengths are no length.
    return seconds > 0 && seconds < 1e9 ? seconds : 0;
}

// Later entries are still parsed once both kinds have been found, so a damaged one fails the read.
// The first video track is taken even when it has no Video element; the size then stays unset and
// later video tracks are ignored.
bool ReadTracks(ByteReader tracks, MediaInfo& info)
{
    return ForEachChild(tracks, [&](const Element& e, ByteReader child) {
        if (e.id != kTrackEntry)
            return true;
        TrackEntry track;
        if (!ReadTrackEntry(child, track))
            return false;
        if (track.type == kTrackTypeVideo && !info.hasVideo) {
            info.hasVideo = true;
            info.videoCodec = track.codec;
            if (track.video)
                info.size = DisplaySize(*track.video);
        } else if (track.type == kTrackTypeAudio && !info.hasAudio) {
            info.hasAudio = true;
            info.audioCodec = track.codec;
        }
        return true;
    });
}

// Where the SeekHead says Tracks begin, relative to the Segment's data.
std::optional<std::uint64_t> TracksPosition(ByteReader seekHead)
{
    std::optional<std::uint64_t> found;
    const bool ok = ForEachChild(seekHead, [&](const Element& e, ByteReader seek) {
        // The first usable entry for Tracks wins; later entries are skipped without being parsed.
        if (e.id != kSeek || found)
            return true;
        bool isTracks = false;
        std::optional<std::uint64_t> position;
        const bool read = ForEachChild(seek, [&](const Element& f, ByteReader field) {
            if (f.id == kSeekId) {
                ByteReader id = field;
                // The field's data is itself an element ID with its marker bits, so it compares
                // directly with kTracks. The result is held until the entry ends because the
                // position may come before the ID.
                isTracks = id.remaining() == 4 && id.U32BE() == kTracks;
            } else if (f.id == kSeekPosition) {
                position = Unsigned(field);
                return position.has_value();
            }
            return true;
        });
        if (!read)
            return false;
        if (isTracks && position)
            found = position;
        return true;
    });
    // Damage anywhere in the SeekHead discards a position already found.
    return ok ? found : std::nullopt;
}

std::optional<Container> ReadEbmlHeader(ByteSource& source, std::uint64_t& next)
{
    Element e;
    std::uint64_t body = 0;
    if (!ReadHeaderAt(source, 0, source.Size(), e, body) || e.id != kEbml || e.unknownSize || e.size > kMaxEbmlHeader)
        return std::nullopt;
    Bytes bytes;
    if (!source.Read(body, static_cast<std::size_t>(e.size), bytes))
        return std::nullopt;
    std::optional<std::string> docType;
    if (!ForEachChild(ByteReader(bytes), [&](const Element& f, ByteReader child) {
            if (f.id == kDocType)
                docType = Text(child, kMaxCodecId);
            return true;
        }))
        return std::nullopt;
    next = body + e.size;
    // An absent or overlong document type leaves docType empty, which equals neither name, so the
    // file is refused.
    if (docType == "webm")
        return Container::WebM;
    if (docType == "matroska")
        return Container::Matroska;
    return std::nullopt;
}

} // namespace

bool ReadMatroska(ByteSource& source, MediaInfo& info)
{
    std::uint64_t pos = 0;
    const auto container = ReadEbmlHeader(source, pos);
    if (!container)
        return false;
    const std::uint64_t fileEnd = source.Size();

    // The Segment, after any Void elements.
    Element e;
    std::uint64_t body = 0;
    for (int i = 0;; ++i) {
        // The count is tested here, not in the loop header, so leaving the loop by break means
        // that e is the Segment.
        if (i == kMaxTopElements || !ReadHeaderAt(source, pos, fileEnd, e, body))
            return false;
        if (e.id == kSegment)
            break;
        if (e.unknownSize)
            return false;
        pos = body + e.size;
    }
    // Both bounds are saved now because the walk below reuses e and body. SeekHead positions count
    // from segmentData, not from the start of the file.
    const std::uint64_t segmentData = body;
    const std::uint64_t segmentEnd = e.unknownSize ? fileEnd : body + e.size;

    std::optional<std::uint64_t> seekTracks;
    double duration = 0;
    pos = segmentData;
    for (int i = 0; i < kMaxSegmentElements; ++i) {
        if (!ReadHeaderAt(source, pos, segmentEnd, e, body))
            return false;
        // Tested before the unknown-size branch, so a Tracks element of unknown size leaves the
        // loop here and is refused after it.
        if (e.id == kTracks)
            break;
        // Info is used only when the walk meets it before Tracks or the first Cluster; otherwise
        // the duration stays 0.
        if (e.id == kInfo && !e.unknownSize && e.size <= kMaxInfo) {
            Bytes bytes;
            if (!source.Read(body, static_cast<std::size_t>(e.size), bytes))
                return false;
            duration = InfoDuration(ByteReader(bytes));
        }
        // A SeekHead that does not mention Tracks leaves seekTracks empty, so a later one is still
        // tried.
        if (e.id == kSeekHead && !e.unknownSize && !seekTracks) {
            Bytes bytes;
            if (e.size > kMaxSeekHead || !source.Read(body, static_cast<std::size_t>(e.size), bytes))
                return false;
            seekTracks = TracksPosition(ByteReader(bytes));
        }
        if (e.id == kCluster || e.unknownSize) {
            // The media begins (or an element cannot be stepped over): only the SeekHead
            // can say where Tracks are.
            if (!seekTracks || *seekTracks > segmentEnd - segmentData)
                return false;
            // With segment data at 52 and a position of 4000, the jump goes to 4052. The header
            // there must really be Tracks, since the position is just the file's claim.
            pos = segmentData + *seekTracks;
            if (!ReadHeaderAt(source, pos, segmentEnd, e, body) || e.id != kTracks)
                return false;
            break;
        }
        pos = body + e.size;
    }
    // The loop can also end by running out of its element count, with e still holding some other
    // element, so the ID is tested again.
    if (e.id != kTracks || e.unknownSize || e.size > kMaxTracks)
        return false;
    Bytes bytes;
    if (!source.Read(body, static_cast<std::size_t>(e.size), bytes))
        return false;
    MediaInfo found;
    found.container = *container;
    if (!ReadTracks(ByteReader(bytes), found))
        return false;
    found.durationSeconds = duration;
    info = found;
    return true;
}

bool ReadMatroskaFromMemory(Bytes data, MediaInfo& info)
{
    MemorySource source(data);
    return ReadMatroska(source, info);
}

// ReadMatroska can succeed without a video track or with an unknown size, so the dimensions are
// tested separately. The caller's size is written only on success.
bool ReadMatroskaSize(ByteSource& source, VideoDimensions& size)
{
    MediaInfo info;
    if (!ReadMatroska(source, info) || info.size.width <= 0 || info.size.height <= 0)
        return false;
    size = info.size;
    return true;
}

} // namespace kestrune::media
