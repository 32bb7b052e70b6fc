#include "media/AviReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace kestrune::media {
namespace {

// The header list sits at the start of the first RIFF; a file whose first chunks before
// it are more than this many is not one we can read in a bounded window.
constexpr int kMaxTopChunks = 64;
// Enough for many streams with their OpenDML index reservations.
constexpr std::size_t kMaxHeaderList = ByteSource::kMaxRead;
constexpr std::size_t kStreamHeaderSize = 56;
constexpr std::size_t kFrameRectOffset = 48;

enum class StreamKind
{
    NotVideo,
    Video
};

struct Rect
{
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// One strl list: its strh (first one) and strf (first one).
StreamKind ReadStreamList(ByteReader list, VideoDimensions& size)
{
    Bytes strh;
    Bytes strf;
    bool haveStrh = false;
    bool haveStrf = false;
    while (list.remaining() >= 8) {
        Bytes id = list.Take(4);
        const std::uint32_t chunkSize = list.U32();
        if (chunkSize > list.remaining())
            break; // a chunk cut short ends the list; what was read before stands
        Bytes body = list.Take(chunkSize);
        if (!haveStrh && ByteReader::Equal(id, "strh")) {
            strh = body;
            haveStrh = true;
        } else if (!haveStrf && ByteReader::Equal(id, "strf")) {
            strf = body;
            haveStrf = true;
        }
        if ((chunkSize & 1) != 0 && list.remaining() > 0)
            list.Skip(1);
    }
    if (!haveStrh || strh.size() < 4 || !ByteReader::Equal(strh.first(4), "vids"))
        return StreamKind::NotVideo;

    // Older writers end strh before the frame rectangle: the missing fields read as zero,
    // as the platform library fills a zeroed record.
    std::array<std::byte, kStreamHeaderSize> full{};
    std::copy_n(strh.begin(), std::min(strh.size(), full.size()), full.begin());
    ByteReader header(full);
    header.Skip(kFrameRectOffset);
    Rect frame;
    frame.left = header.I16();
    frame.top = header.I16();
    frame.right = header.I16();
    frame.bottom = header.I16();

    if (frame.Empty() && haveStrf && strf.size() >= 12) {
        ByteReader bitmap(strf);
        bitmap.Skip(4); // biSize
        const std::int64_t width = bitmap.I32();
        const std::int64_t height = bitmap.I32();
        // A negative biHeight marks a top-down picture of that many rows.
        frame = Rect{0, 0, width, height < 0 ? -height : height};
    }
    if (frame.Empty() || frame.right - frame.left > std::numeric_limits<int>::max() ||
        frame.bottom - frame.top > std::numeric_limits<int>::max()) {
        size = VideoDimensions{0, 0};
    } else {
        size = VideoDimensions{static_cast<int>(frame.right - frame.left), static_cast<int>(frame.bottom - frame.top)};
    }
    return StreamKind::Video;
}

bool ReadHeaderList(Bytes data, VideoDimensions& size)
{
    ByteReader list(data);
    while (list.remaining() >= 8) {
        Bytes id = list.Take(4);
        const std::uint32_t chunkSize = list.U32();
        if (chunkSize > list.remaining())
            return false; // cut short before a video stream was complete
        ByteReader body = list.Sub(chunkSize);
        if (ByteReader::Equal(id, "LIST") && chunkSize >= 4 && body.FourCC("strl")) {
            if (ReadStreamList(body.Sub(body.remaining()), size) == StreamKind::Video)
                return true;
        }
        if ((chunkSize & 1) != 0 && list.remaining() > 0)
            list.Skip(1);
    }
    return false;
}

} // namespace

bool ReadAviSize(ByteSource& source, VideoDimensions& size)
{
    Bytes head;
    if (!source.Read(0, 12, head))
        return false;
    ByteReader riff(head);
    if (!riff.FourCC("RIFF"))
        return false;
    const std::uint64_t riffSize = riff.U32();
    if (!riff.FourCC("AVI "))
        return false; // an OpenDML continuation ("AVIX") never starts a file

    // Unfinished captures leave a RIFF size of 0 or one past the end; the file's own
    // length bounds the walk then. An OpenDML file's first RIFF ends before its AVIX
    // parts, and the header list is always in that first one.
    std::uint64_t end = source.Size();
    if (riffSize >= 4 && 8 + riffSize < end)
        end = 8 + riffSize;

    std::uint64_t pos = 12;
    for (int i = 0; i < kMaxTopChunks && pos < end && end - pos >= 12; ++i) {
        Bytes chunk;
        if (!source.Read(pos, 12, chunk))
            return false;
        ByteReader r(chunk);
        const bool isList = r.FourCC("LIST");
        const std::uint64_t chunkSize = r.U32();
        Bytes listType = r.Take(4);
        if (isList && chunkSize >= 4 && ByteReader::Equal(listType, "hdrl")) {
            const std::uint64_t available = end - (pos + 12);
            const std::size_t len =
                static_cast<std::size_t>(std::min<std::uint64_t>({chunkSize - 4, available, kMaxHeaderList}));
            Bytes list;
            if (!source.Read(pos + 12, len, list))
                return false;
            return ReadHeaderList(list, size);
        }
        if (isList && ByteReader::Equal(listType, "movi"))
            return false; // frames begin: there was no header list before them
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    return false;
}

bool ReadAviDimensionsFromMemory(Bytes data, VideoDimensions& size)
{
    MemorySource source(data);
    return ReadAviSize(source, size);
}

} // namespace kestrune::media
