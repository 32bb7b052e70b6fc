/*
 * Walks the objects of an ASF header until one of them yields a video frame size. ReadAsfSize
 * checks the outer header and hands its range to WalkObjects, which sends stream objects to the
 * two parsers and calls itself for the header extension. Each step answers with an Outcome, while
 * one object counter and one size are passed by reference through both levels. Spans from the
 * source last only until its next Read, so a GUID has to be compared before anything more is read.
 */
#include "media/AsfReader.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kestrune::media {
namespace {

using Guid = std::array<std::byte, 16>;

// Both characters must be hex digits, in either case: "3F" gives 3 * 16 + 15 = 63.
constexpr std::byte HexByte(std::string_view s, std::size_t at)
{
    auto nibble = [](char c) {
        return static_cast<unsigned>(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
    };
    return static_cast<std::byte>(nibble(s[at]) * 16 + nibble(s[at + 1]));
}

// The text form of a GUID, as the ASF format publishes it; on disk its first three
// groups are little-endian.
constexpr Guid MakeGuid(std::string_view s)
{
    // Text offsets of the hex pairs in disk order. For kHeaderObject the first four pick 30 26 B2
    // 75, the reverse of its first group; from 19 on they run left to right, stepping over the
    // dashes.
    constexpr std::size_t order[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};
    Guid g{};
    for (std::size_t i = 0; i < 16; ++i)
        g[i] = HexByte(s, order[i]);
    return g;
}

constexpr Guid kHeaderObject = MakeGuid("75B22630-668E-11CF-A6D9-00AA0062CE6C");
constexpr Guid kStreamProperties = MakeGuid("B7DC0791-A9B7-11CF-8EE6-00C00C205365");
constexpr Guid kHeaderExtension = MakeGuid("5FBF03B5-A92E-11CF-8EE3-00C00C205365");
constexpr Guid kExtendedStreamProperties = MakeGuid("14E6A5CB-C672-4332-8399-A96952065B5A");
constexpr Guid kVideoMedia = MakeGuid("BC19EFC0-5B4D-11CF-A8FD-00805F5C442B");

// Sizes count from the start of an object, so the four below include these 24 bytes of GUID and
// size.
constexpr std::uint64_t kObjectHeader = 24;
constexpr std::uint64_t kHeaderObjectHeader = 30;
constexpr std::uint64_t kHeaderExtensionHeader = 46;
constexpr std::uint64_t kStreamPropertiesFixed = 78;
constexpr std::uint64_t kExtendedStreamFixed = 88;
// Headers carrying large pictures or metadata are still walked (only object headers
// are read), but a header beyond this is not a video file worth trusting.
constexpr std::uint64_t kMaxHeaderSize = 64ULL * 1024 * 1024;
// One count covers both levels of the walk, so nesting cannot multiply the work.
constexpr int kMaxObjects = 4096;

bool SameGuid(Bytes got, const Guid& want)
{
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (got[i] != want[i])
            return false;
    }
    return true;
}

// NotFound lets the walk go on to the next object; Broken ends it and fails the whole file. A read
// refused by the source also counts as Broken.
enum class Outcome
{
    Broken,
    NotFound,
    Found
};

struct ObjectHead
{
    // Points into the source's buffer, so it is valid only until the next Read.
    Bytes guid;
    std::uint64_t size = 0;
};

// Reads the 24-byte object header at pos, inside [pos, end).
bool ReadObjectHead(ByteSource& source, std::uint64_t pos, std::uint64_t end, ObjectHead& head)
{
    Bytes raw;
    // Callers keep pos <= end, otherwise this subtraction would wrap.
    if (end - pos < kObjectHeader || !source.Read(pos, kObjectHeader, raw))
        return false;
    ByteReader r(raw);
    head.guid = r.Take(16);
    head.size = r.U64();
    // The lower bound makes every step of the walk advance, and the upper one keeps pos + size
    // from passing end or overflowing.
    return head.size >= kObjectHeader && head.size <= end - pos;
}

// A Stream Properties Object of objectSize bytes at pos.
Outcome ReadStreamProperties(ByteSource& source, std::uint64_t pos, std::uint64_t objectSize, VideoDimensions& size)
{
    Bytes raw;
    if (objectSize < kStreamPropertiesFixed || !source.Read(pos, kStreamPropertiesFixed, raw))
        return Outcome::Broken;
    ByteReader r(raw);
    r.Skip(kObjectHeader);
    Bytes streamType = r.Take(16);
    r.Skip(16 + 8); // error correction type, time offset
    const std::uint64_t typeLength = r.U32();
    const std::uint64_t correctionLength = r.U32();
    // Both lengths are 32-bit values held in 64 bits, so their sum cannot wrap. This comes before
    // the type test, so a badly sized stream of another type also breaks the header.
    if (!r.ok() || typeLength + correctionLength > objectSize - kStreamPropertiesFixed)
        return Outcome::Broken;
    if (!SameGuid(streamType, kVideoMedia))
        return Outcome::NotFound;

    // Encoded Image Width, Encoded Image Height, Reserved Flags, Format Data Size.
    constexpr std::size_t kVideoFixed = 11;
    Bytes video;
    if (typeLength < kVideoFixed || !source.Read(pos + kStreamPropertiesFixed, kVideoFixed, video))
        return Outcome::Broken;
    ByteReader v(video);
    const std::uint32_t width = v.U32();
    const std::uint32_t height = v.U32();
    v.Skip(1);
    const std::uint32_t formatSize = v.U16();
    constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    // The format data must fit in what typeLength leaves after the 11 fixed bytes: with typeLength
    // 51, formatSize may be at most 40. The kIntMax limits keep the casts below from changing the
    // value.
    if (!v.ok() || formatSize > typeLength - kVideoFixed || width > kIntMax || height > kIntMax)
        return Outcome::Broken;
    size = VideoDimensions{static_cast<int>(width), static_cast<int>(height)};
    return Outcome::Found;
}

// An Extended Stream Properties Object; its Stream Properties Object, when present,
// follows the stream names and payload extension systems and fills the rest.
Outcome ReadExtendedStreamProperties(ByteSource& source, std::uint64_t pos, std::uint64_t objectSize,
                                     VideoDimensions& size)
{
    Bytes raw;
    if (objectSize < kExtendedStreamFixed || !source.Read(pos, kExtendedStreamFixed, raw))
        return Outcome::Broken;
    ByteReader r(raw);
    r.Skip(kExtendedStreamFixed - 4);
    const unsigned nameCount = r.U16();
    const unsigned systemCount = r.U16();
    const std::uint64_t end = pos + objectSize;
    std::uint64_t at = pos + kExtendedStreamFixed;
    for (unsigned i = 0; i < nameCount; ++i) {
        Bytes name;
        if (end - at < 4 || !source.Read(at, 4, name))
            return Outcome::Broken;
        ByteReader n(name);
        n.Skip(2); // language index
        const std::uint64_t length = n.U16();
        // Keeps at <= end, which the subtractions here and in the next loop rely on.
        if (length > end - at - 4)
            return Outcome::Broken;
        at += 4 + length;
    }
    for (unsigned i = 0; i < systemCount; ++i) {
        Bytes system;
        if (end - at < 22 || !source.Read(at, 22, system))
            return Outcome::Broken;
        ByteReader s(system);
        s.Skip(16 + 2); // extension system id, data size
        const std::uint64_t infoLength = s.U32();
        if (infoLength > end - at - 22)
            return Outcome::Broken;
        at += 22 + infoLength;
    }
    // No bytes left means no embedded stream object, which is valid: an object of exactly 88 bytes
    // without names or systems ends here.
    if (at == end)
        return Outcome::NotFound;
    ObjectHead inner;
    if (!ReadObjectHead(source, at, end, inner) || !SameGuid(inner.guid, kStreamProperties))
        return Outcome::Broken;
    return ReadStreamProperties(source, at, inner.size, size);
}

// Walks the objects in [pos, end); every object must fit. Stops parsing bodies once a
// video stream was found but still checks the sizes of the objects that follow.
Outcome WalkObjects(ByteSource& source, std::uint64_t pos, std::uint64_t end, bool topLevel, int& objects,
                    VideoDimensions& size)
{
    Outcome result = Outcome::NotFound;
    while (pos < end) {
        if (++objects > kMaxObjects)
            return Outcome::Broken;
        ObjectHead head;
        if (!ReadObjectHead(source, pos, end, head))
            return Outcome::Broken;
        Outcome inner = Outcome::NotFound;
        // After a find only the object heads are read, so size keeps the first video stream's
        // values.
        if (result != Outcome::Found) {
            if (SameGuid(head.guid, kStreamProperties)) {
                inner = ReadStreamProperties(source, pos, head.size, size);
            } else if (!topLevel && SameGuid(head.guid, kExtendedStreamProperties)) {
                inner = ReadExtendedStreamProperties(source, pos, head.size, size);
            } else if (topLevel && SameGuid(head.guid, kHeaderExtension)) {
                // Only the top level opens a header extension and the nested call passes false, so
                // the recursion goes one level deep.
                Bytes raw;
                if (head.size < kHeaderExtensionHeader || !source.Read(pos, kHeaderExtensionHeader, raw))
                    return Outcome::Broken;
                ByteReader r(raw);
                r.Skip(kHeaderExtensionHeader - 4);
                const std::uint64_t dataSize = r.U32();
                // The two sizes must agree exactly: an object of 146 bytes needs a dataSize of
                // 100.
                if (kHeaderExtensionHeader + dataSize != head.size)
                    return Outcome::Broken;
                inner = WalkObjects(source, pos + kHeaderExtensionHeader, pos + head.size, false, objects, size);
            }
        }
        if (inner == Outcome::Broken)
            return Outcome::Broken;
        if (inner == Outcome::Found)
            result = Outcome::Found;
        pos += head.size;
    }
    return result;
}

} // namespace

bool ReadAsfSize(ByteSource& source, VideoDimensions& size)
{
    Bytes raw;
    if (!source.Read(0, kHeaderObjectHeader, raw))
        return false;
    ByteReader r(raw);
    if (!SameGuid(r.Take(16), kHeaderObject))
        return false;
    const std::uint64_t headerSize = r.U64();
    if (headerSize < kHeaderObjectHeader || headerSize > source.Size() || headerSize > kMaxHeaderSize)
        return false;
    int objects = 0;
    // The walk can fill this and still end Broken on a later object, so the caller's size is set
    // only after the whole header has passed.
    VideoDimensions found;
    if (WalkObjects(source, kHeaderObjectHeader, headerSize, true, objects, found) != Outcome::Found)
        return false;
    size = found;
    return true;
}

bool ReadAsfDimensionsFromMemory(Bytes data, VideoDimensions& size)
{
    MemorySource source(data);
    return ReadAsfSize(source, size);
}

} // namespace kestrune::media
