#include "media/VideoCheck.h"

#include "base/AsciiText.h"
#include "media/AsfReader.h"
#include "media/AviReader.h"
#include "media/GifReader.h"
#include "media/IsoMediaReader.h"
#include "media/MatroskaReader.h"
#include "media/SwfReader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace kestrune::media {
namespace {

// Each reader gets a source of its own, so that the walks here do not spend the
// bounded window a reader needs.
using Opener = std::function<std::unique_ptr<ByteSource>()>;

// Top-level chunks, boxes or fragments walked before the answer is left at "whole":
// a long file of fragments is not read to its end.
constexpr int kMaxTopLevel = 4096;

res::Message CutShortDetail(std::uint64_t has, std::uint64_t declared)
{
    return {res::IDS_CHECK_ENDS_EARLY, {std::to_string(has), std::to_string(declared)}};
}

void Damage(VideoCheck& check, FileProblem problem, res::Message detail)
{
    check.problem = problem;
    check.detail = std::move(detail);
}

// Bytes a whole file's last chunk or box may declare beyond the file's end. Writers get
// the final size a little wrong in ways that lose nothing: a RIFF size that counts its
// own 8-byte header, or a last pad byte counted and never written (8 + 1); a last box
// whose size counts a header or a few bytes of padding it did not write. A recording cut
// short loses far more: half of it, or at the least its index (8 bytes and 16 a frame).
constexpr std::uint64_t kEndSlack = 9;

// Whether a chunk or box ending at `end` lies inside a file of `size` bytes, give or
// take the slack above.
bool EndsInside(std::uint64_t end, std::uint64_t size)
{
    return end <= size + kEndSlack;
}

// Whether the first RIFF part, ending at `end`, holds the frames' list (LIST "movi"):
// a recording stopped right after its headers has none. True also when the window
// ends before the walk does.
bool HoldsAviFrames(ByteSource& source, std::uint64_t end)
{
    std::uint64_t pos = 12;
    for (int n = 0; n < kMaxTopLevel && pos + 12 <= end; ++n) {
        Bytes header;
        if (!source.Read(pos, 12, header))
            return true;
        ByteReader r(header);
        const Bytes id = r.Take(4);
        const std::uint64_t size = r.U32();
        if (ByteReader::Equal(id, "LIST") && ByteReader::Equal(r.Take(4), "movi"))
            return true;
        pos += 8 + size + (size & 1);
    }
    return false;
}

// RIFF: every top-level chunk (the first RIFF "AVI ", then RIFF "AVIX" parts of large
// files and any JUNK) must lie inside the file; a size of 0 is a recording that was
// never finished. What follows the last of those (a camera's filler, a copy's stray
// tail) is no part of the movie and is not read as chunks.
void CheckAvi(ByteSource& source, VideoCheck& check)
{
    std::uint64_t pos = 0;
    for (int n = 0; n < kMaxTopLevel && pos + 8 <= source.Size(); ++n) {
        Bytes header;
        if (!source.Read(pos, 8, header))
            return; // the window is spent: what was seen is whole
        const Bytes id = header.first(4);
        if (n > 0 && !ByteReader::Equal(id, "RIFF") && !ByteReader::Equal(id, "JUNK"))
            return;
        ByteReader r(header.subspan(4));
        const std::uint64_t size = r.U32();
        if (n == 0 && size == 0)
            return Damage(check, FileProblem::CutShort, res::IDS_CHECK_NO_RIFF_LENGTH);
        if (!EndsInside(pos + 8 + size, source.Size()))
            return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), pos + 8 + size));
        if (n == 0 && !HoldsAviFrames(source, std::min(8 + size, source.Size())))
            return Damage(check, FileProblem::CutShort, res::IDS_CHECK_NO_FRAMES);
        pos += 8 + size + (size & 1);
    }
}

// The main header's frame time and count: avih follows "RIFF....AVI LIST....hdrl".
double AviDuration(ByteSource& source)
{
    Bytes head;
    // 12 bytes of RIFF header, 12 of LIST header with its type, 8 of avih header, then the first
    // 20 bytes of avih, which end with the frame count.
    if (!source.Read(0, 12 + 12 + 8 + 20, head))
        return 0;
    ByteReader r(head);
    r.Skip(12);
    if (!r.FourCC("LIST"))
        return 0;
    r.Skip(4);
    if (!r.FourCC("hdrl") || !r.FourCC("avih"))
        return 0;
    r.Skip(4);
    const std::uint32_t microseconds = r.U32();
    r.Skip(12);
    const std::uint32_t frames = r.U32();
    // The conversion to double comes before the multiplication, which would overflow in 32 bits.
    // 40000 microseconds a frame and 250 frames give 10 seconds.
    return r.ok() ? static_cast<double>(microseconds) * frames / 1e6 : 0;
}

bool SameGuid(const std::array<std::uint8_t, 16>& guid, Bytes id)
{
    return id.size() == guid.size() &&
           std::equal(guid.begin(), guid.end(), id.begin(),
                      [](std::uint8_t a, std::byte b) { return std::to_integer<std::uint8_t>(b) == a; });
}

// An ASF object's GUID and size, the 24 bytes every object starts with; false when they
// cannot be read (past the end, or the window is spent).
bool ReadAsfObject(ByteSource& source, std::uint64_t at, Bytes& id, std::uint64_t& size)
{
    Bytes object;
    if (!source.Read(at, 24, object))
        return false;
    ByteReader o(object);
    id = o.Take(16);
    size = o.U64();
    return true;
}

// ASF: the header object must lie inside the file, and so must the length the file
// properties declare and the data object that follows the header. A live recording
// (a broadcast) declares neither: its file size and data size are 0 or meaningless, and
// a size of 0 says "unknown" from any writer. The play duration (100 ns units) less the
// preroll (ms) is the length.
void CheckAsf(ByteSource& source, VideoCheck& check)
{
    static constexpr std::array<std::uint8_t, 16> kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    static constexpr std::array<std::uint8_t, 16> kData = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    Bytes head;
    if (!source.Read(0, 30, head))
        return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_IN_HEADER);
    ByteReader r(head);
    r.Skip(16);
    const std::uint64_t headerSize = r.U64();
    const std::uint32_t objects = r.U32();
    if (headerSize < 30 || headerSize > source.Size())
        return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), headerSize));
    bool broadcast = false;
    std::uint64_t pos = 30;
    for (std::uint32_t n = 0; n < objects && n < 1024 && pos + 24 <= headerSize; ++n) {
        Bytes id;
        std::uint64_t size = 0;
        if (!ReadAsfObject(source, pos, id, size))
            return;
        // The id lives in the source's buffer, valid until the next read.
        const bool properties = SameGuid(kFileProperties, id);
        if (size < 24 || size > headerSize - pos)
            return Damage(check, FileProblem::BadHeader, res::IDS_CHECK_OBJECT_PAST_HEADER);
        if (size >= 104 && properties) {
            Bytes props;
            if (!source.Read(pos, 104, props))
                return;
            ByteReader p(props);
            p.Skip(40);
            const std::uint64_t fileSize = p.U64();
            p.Skip(16);
            const std::uint64_t playDuration = p.U64();
            p.Skip(8);
            const std::uint64_t preroll = p.U64();
            const std::uint32_t flags = p.U32();
            broadcast = (flags & 1) != 0;
            if (!broadcast && fileSize > source.Size())
                return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), fileSize));
            const double seconds = static_cast<double>(playDuration) / 1e7 - static_cast<double>(preroll) / 1e3;
            if (!broadcast && seconds > 0)
                check.durationSeconds = seconds;
            break;
        }
        pos += size;
    }
    Bytes id;
    std::uint64_t dataSize = 0;
    if (broadcast || !ReadAsfObject(source, headerSize, id, dataSize))
        return;
    if (SameGuid(kData, id) && dataSize != 0 && dataSize > source.Size() - headerSize)
        return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), headerSize + dataSize));
}

// A Flash movie's header names its whole length (of the inflated movie when
// compressed); the frame rate (8.8 fixed point) and count follow the frame rectangle.
void CheckSwf(ByteSource& source, VideoCheck& check)
{
    Bytes head;
    if (!source.Read(0, 8, head))
        return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_IN_HEADER);
    ByteReader r(head);
    const char first = static_cast<char>(r.U8());
    r.Skip(3);
    const std::uint64_t declared = r.U32();
    std::vector<std::byte> body; // the movie from byte 8 on, as far as it is needed here
    if (first == 'F') {
        if (declared > source.Size())
            return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), declared));
        Bytes start;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size() - 8, 32));
        if (source.Read(8, want, start))
            body.assign(start.begin(), start.end());
    } else if (first == 'C') {
        // The whole compressed stream is inflated (into a small buffer, again and again)
        // while the window allows: a stream that stops before its end is cut short.
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return;
        std::array<unsigned char, 16 * 1024> out{};
        std::uint64_t pos = 8;
        std::uint64_t produced = 0;
        int rc = Z_OK;
        while (rc == Z_OK && pos < source.Size()) {
            Bytes in;
            const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size() - pos, 64 * 1024));
            if (!source.Read(pos, len, in))
                break;
            pos += len;
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(in.data()));
            zs.avail_in = static_cast<uInt>(in.size());
            while (rc == Z_OK && zs.avail_in > 0) {
                zs.next_out = out.data();
                zs.avail_out = static_cast<uInt>(out.size());
                rc = inflate(&zs, Z_SYNC_FLUSH);
                const std::size_t got = out.size() - zs.avail_out;
                if (body.size() < 32)
                    body.insert(body.end(), reinterpret_cast<std::byte*>(out.data()),
                                reinterpret_cast<std::byte*>(out.data()) +
                                    std::min<std::size_t>(got, 32 - body.size()));
                produced += got;
                if (rc == Z_BUF_ERROR && zs.avail_in == 0)
                    rc = Z_OK; // wants more input
            }
        }
        const bool ended = rc == Z_STREAM_END;
        const bool broken = rc != Z_OK && rc != Z_STREAM_END;
        const bool readAll = pos >= source.Size();
        inflateEnd(&zs);
        if (broken)
            return Damage(check, FileProblem::BadHeader, res::IDS_CHECK_NOT_INFLATED);
        if (!ended && readAll)
            return Damage(check, FileProblem::CutShort,
                          {res::IDS_CHECK_INFLATED_SHORT, {std::to_string(produced + 8), std::to_string(declared)}});
    }
    if (body.empty())
        return;
    SwfRect rect;
    const std::size_t rectBytes = ReadSwfRect(body, &rect);
    ByteReader timing(Bytes(body).subspan(std::min(rectBytes, body.size())));
    const std::uint16_t rate = timing.U16();
    const std::uint16_t frames = timing.U16();
    if (timing.ok() && rate > 0 && frames > 1)
        check.durationSeconds = frames / (rate / 256.0);
}

// ISO media: every top-level box must lie inside the file (a size of 0 runs to its
// end), the last one give or take a few bytes, and one of them must be the movie box.
void CheckIsoMedia(ByteSource& source, VideoCheck& check)
{
    std::uint64_t pos = 0;
    bool movie = false;
    for (int n = 0; n < kMaxTopLevel && pos + 8 <= source.Size(); ++n) {
        Bytes header;
        const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(16, source.Size() - pos));
        if (!source.Read(pos, len, header))
            return; // the window is spent: what was seen is whole
        ByteReader r(header);
        std::uint64_t size = r.U32BE();
        const bool isMovie = ByteReader::Equal(r.Take(4), "moov");
        movie = movie || isMovie;
        std::uint64_t headerBytes = 8;
        if (size == 1) {
            size = r.U64BE();
            headerBytes = 16;
            if (!r.ok())
                return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_IN_BOX_HEADER);
        } else if (size == 0) {
            size = source.Size() - pos;
        }
        if (size < headerBytes)
            return Damage(check, FileProblem::BadHeader, res::IDS_CHECK_BOX_TOO_SMALL);
        // The movie box is read whole before anything plays, so it gets no slack; the
        // samples' box losing a few bytes of its last frame still plays.
        if (size > source.Size() - pos && (isMovie || !EndsInside(pos + size, source.Size())))
            return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), pos + size));
        pos += size;
    }
    if (!movie && pos + 8 > source.Size())
        Damage(check, FileProblem::CutShort, res::IDS_CHECK_NO_MOVIE_BOX);
}

// A whole GIF ends with its trailer byte; some programs pad the file after it with
// zeros or a line break, which browsers ignore, so a short tail of those is allowed.
bool EndsWithGifTrailer(ByteSource& source)
{
    constexpr std::uint64_t kTail = 64;
    const std::uint64_t start = source.Size() > kTail ? source.Size() - kTail : 0;
    Bytes tail;
    if (!source.Read(start, static_cast<std::size_t>(source.Size() - start), tail))
        return false;
    for (std::size_t i = tail.size(); i > 0; --i) {
        const auto b = std::to_integer<std::uint8_t>(tail[i - 1]);
        if (b == 0x3B)
            return true;
        if (b != 0x00 && b != '\n' && b != '\r' && b != ' ')
            return false;
    }
    return false;
}

enum class GifEnd
{
    Whole,    // every block is whole (the trailer may be missing)
    CutShort, // the file ends inside a block
    Unknown,  // not walked to its end: the window is spent, or a byte that starts no block
};

// Walks a GIF's blocks from its screen descriptor on. Some writers leave off the
// trailer byte, and browsers show such a picture in full as long as its last frame is
// whole; a copy that broke off ends inside a frame's data instead.
GifEnd WalkGif(ByteSource& source)
{
    const std::uint64_t size = source.Size();
    auto byteAt = [&](std::uint64_t at, std::uint8_t& value) {
        Bytes b;
        if (at >= size || !source.Read(at, 1, b))
            return false;
        value = std::to_integer<std::uint8_t>(b[0]);
        return true;
    };
    // A colour table of 2^(n+1) RGB entries follows when the packed byte's top bit is set.
    auto tableBytes = [](std::uint8_t packed) -> std::uint64_t {
        return (packed & 0x80) ? 3ull << ((packed & 7) + 1) : 0;
    };
    // What a failed read means: the end of the file, or the end of the window.
    auto ended = [&](std::uint64_t at) { return at >= size ? GifEnd::CutShort : GifEnd::Unknown; };
    std::uint8_t packed = 0;
    if (!byteAt(10, packed))
        return ended(10);
    std::uint64_t pos = 13 + tableBytes(packed);
    bool picture = false;
    constexpr int kMaxSteps = 1 << 20;
    for (int step = 0; step < kMaxSteps; ++step) {
        std::uint8_t introducer = 0;
        if (pos == size)
            return picture ? GifEnd::Whole : GifEnd::CutShort;
        if (!byteAt(pos, introducer))
            return ended(pos);
        if (introducer == 0x3B)
            return GifEnd::Whole;
        if (introducer == 0x21) {
            pos += 2; // introducer and label
        } else if (introducer == 0x2C) {
            if (!byteAt(pos + 9, packed))
                return ended(pos + 9);
            pos += 10 + tableBytes(packed) + 1; // descriptor, local table, LZW code size
            picture = true;
        } else {
            return GifEnd::Unknown;
        }
        // The data sub-blocks: a length byte and that many bytes, until a length of 0.
        for (std::uint8_t length = 1; length != 0; pos += 1 + length, ++step) {
            if (!byteAt(pos, length))
                return ended(pos);
            if (step >= kMaxSteps)
                return GifEnd::Unknown;
        }
    }
    return GifEnd::Unknown;
}

// EBML variable-size integers: the ID keeps its length marker, a size drops it; a
// size of all ones is "unknown".
bool ReadVint(ByteReader& r, bool keepMarker, std::uint64_t& value, bool& unknown)
{
    // The leading zero bits of the first byte give the length: 0x1A is 0001 1010, so 4 bytes, and
    // with the marker kept 1A 45 DF A3 reads as 0x1A45DFA3. As a size, 42 86 has 2 bytes; dropping
    // the marker 0x40 leaves 0x0286 = 646. A first byte of 0 has no marker and fails.
    const std::uint8_t first = r.U8();
    int length = 1;
    while (length <= 8 && (first & (0x80 >> (length - 1))) == 0)
        ++length;
    if (!r.ok() || length > 8)
        return false;
    std::uint64_t v = keepMarker ? first : (first & (0xFF >> length));
    // Compared with the value bits of the first byte alone: for 0xFF the length is 1 and 0x7F
    // equals 0xFF >> 1, so a single 0xFF means unknown. With 8 bytes the first holds no value
    // bits, and the seven that follow decide.
    bool allOnes = v == static_cast<std::uint64_t>(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        const std::uint8_t b = r.U8();
        v = (v << 8) | b;
        allOnes = allOnes && b == 0xFF;
    }
    value = v;
    unknown = !keepMarker && allOnes;
    return r.ok();
}

// Matroska: the EBML header, then the Segment, whose size (unless unknown, as a live
// recording writes it) must lie inside the file, give or take a few bytes.
void CheckMatroska(ByteSource& source, VideoCheck& check)
{
    Bytes head;
    const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), 1024));
    if (!source.Read(0, len, head))
        return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_IN_HEADER);
    ByteReader r(head);
    std::uint64_t id = 0;
    std::uint64_t size = 0;
    bool unknown = false;
    if (!ReadVint(r, true, id, unknown) || !ReadVint(r, false, size, unknown) || unknown || size > r.remaining())
        return Damage(check, FileProblem::BadHeader, res::IDS_CHECK_EBML_UNREADABLE);
    // Its document type tells WebM from Matroska also when the rest cannot be read.
    ByteReader fields(r.Take(static_cast<std::size_t>(size)));
    while (fields.remaining() > 0) {
        std::uint64_t fieldId = 0;
        std::uint64_t fieldSize = 0;
        if (!ReadVint(fields, true, fieldId, unknown) || !ReadVint(fields, false, fieldSize, unknown) || unknown ||
            fieldSize > fields.remaining())
            break;
        const Bytes value = fields.Take(static_cast<std::size_t>(fieldSize));
        if (fieldId == 0x4282 && ByteReader::Equal(value, "webm"))
            check.format = FileFormat::WebM;
    }
    unknown = false;
    if (r.remaining() == 0)
        return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_AFTER_EBML);
    if (!ReadVint(r, true, id, unknown) || !ReadVint(r, false, size, unknown))
        return Damage(check, FileProblem::CutShort, res::IDS_CHECK_ENDS_IN_SEGMENT_HEADER);
    if (id != 0x18538067)
        return Damage(check, FileProblem::BadHeader, res::IDS_CHECK_NO_SEGMENT);
    if (!unknown && !EndsInside(r.offset() + size, source.Size()))
        return Damage(check, FileProblem::CutShort, CutShortDetail(source.Size(), r.offset() + size));
}

VideoCheck Check(const Opener& open)
{
    VideoCheck check;
    const std::unique_ptr<ByteSource> source = open();
    if (!source)
        return check;
    check.fileBytes = source->Size();
    if (check.fileBytes == 0) {
        Damage(check, FileProblem::Empty, res::IDS_CHECK_EMPTY);
        return check;
    }
    Bytes head;
    if (!source->Read(0, 1, head)) {
        Damage(check, FileProblem::Unreadable, res::IDS_CHECK_UNREADABLE);
        return check;
    }
    check.format = SniffFileFormat(*source);
    check.problem = FileProblem::None;
    auto sizeFrom = [&](auto reader) {
        const std::unique_ptr<ByteSource> own = open();
        if (!own || !reader(*own, check.size)) {
            check.size = {};
            if (check.problem == FileProblem::None)
                Damage(check, FileProblem::BadHeader, res::IDS_CHECK_NO_PICTURE_SIZE);
        }
    };
    switch (check.format) {
    case FileFormat::None:
        Damage(check, FileProblem::NotVideo, res::IDS_CHECK_NO_VIDEO_HEADER);
        return check;
    case FileFormat::Avi:
        CheckAvi(*source, check);
        check.durationSeconds = AviDuration(*source);
        sizeFrom(ReadAviSize);
        break;
    case FileFormat::WindowsMedia:
        CheckAsf(*source, check);
        sizeFrom(ReadAsfSize);
        break;
    case FileFormat::Flash:
        CheckSwf(*source, check);
        sizeFrom(ReadSwfSize);
        break;
    case FileFormat::Gif: {
        // A picture the walk cannot follow to its end is judged by its trailer alone.
        if (!EndsWithGifTrailer(*source)) {
            const std::unique_ptr<ByteSource> own = open();
            const GifEnd end = own ? WalkGif(*own) : GifEnd::Unknown;
            if (end != GifEnd::Whole)
                Damage(check, FileProblem::CutShort, res::IDS_CHECK_NO_GIF_TRAILER);
        }
        sizeFrom(ReadGifSize);
        break;
    }
    case FileFormat::IsoMedia:
    case FileFormat::Matroska: {
        if (check.format == FileFormat::IsoMedia)
            CheckIsoMedia(*source, check);
        else
            CheckMatroska(*source, check);
        const std::unique_ptr<ByteSource> own = open();
        check.mediaInfoRead = own && (check.format == FileFormat::IsoMedia ? ReadIsoMedia(*own, check.mediaInfo)
                                                                           : ReadMatroska(*own, check.mediaInfo));
        if (check.mediaInfoRead && check.format != FileFormat::IsoMedia)
            check.format = check.mediaInfo.container == Container::WebM ? FileFormat::WebM : FileFormat::Matroska;
        else if (check.mediaInfo.container == Container::WebM)
            check.format = FileFormat::WebM;
        if (!check.mediaInfoRead) {
            if (check.problem == FileProblem::None)
                Damage(check, FileProblem::BadHeader, res::IDS_CHECK_HEADER_UNREADABLE);
            break;
        }
        check.size = check.mediaInfo.size;
        check.durationSeconds = check.mediaInfo.durationSeconds > 0 ? check.mediaInfo.durationSeconds : 0;
        if (check.problem == FileProblem::None && !check.mediaInfo.hasVideo && !check.mediaInfo.hasAudio)
            Damage(check, FileProblem::NotVideo, res::IDS_CHECK_NO_TRACKS);
        break;
    }
    case FileFormat::WebM:
        break;
    }
    if (!(check.durationSeconds > 0) || check.durationSeconds > 1e9)
        check.durationSeconds = 0;
    return check;
}

} // namespace

VideoCheck CheckVideoFile(const std::string& path)
{
    VideoCheck check;
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        Damage(check, missing ? FileProblem::Missing : FileProblem::Unreadable,
               missing ? res::IDS_CHECK_NO_SUCH_FILE : res::IDS_CHECK_UNREADABLE);
        return check;
    }
    if (!S_ISREG(st.st_mode)) {
        Damage(check, FileProblem::Unreadable, res::IDS_CHECK_NOT_REGULAR_FILE);
        return check;
    }
    bool opened = true;
    check = Check([&]() -> std::unique_ptr<ByteSource> {
        auto source = std::make_unique<FileSource>();
        if (!source->Open(path)) {
            opened = false;
            return nullptr;
        }
        return source;
    });
    if (!opened && check.problem == FileProblem::NotVideo && check.detail.Empty())
        Damage(check, FileProblem::Unreadable, res::IDS_CHECK_UNREADABLE);
    return check;
}

VideoCheck CheckVideoBytes(Bytes data)
{
    // Each call makes a new source over the same bytes, so every reader starts with a fresh
    // window. This opener never answers null.
    return Check([data] { return std::make_unique<MemorySource>(data); });
}

// The extension is compared without a dot, in any case of letters, and only for ISO media: "MOV"
// gives QuickTime, while ".mov" falls through to MP4.
std::string FileFormatName(FileFormat format, std::string_view extension)
{
    switch (format) {
    case FileFormat::None:
        return {};
    case FileFormat::Avi:
        return "AVI";
    case FileFormat::WindowsMedia:
        return "Windows Media";
    case FileFormat::Flash:
        return "Flash";
    case FileFormat::Gif:
        return "GIF";
    case FileFormat::IsoMedia:
        if (EqualsIgnoringAsciiCase(extension, "mov"))
            return "QuickTime";
        if (EqualsIgnoringAsciiCase(extension, "3gp"))
            return "3GP";
        return "MP4";
    case FileFormat::Matroska:
        return "Matroska";
    case FileFormat::WebM:
        return "WebM";
    }
    return {};
}

} // namespace kestrune::media
