/*
 * Finds a video's pixel size, and its codec where the container's reader gives one, by handing the
 * file to the reader for its format. ReadDimensions first lets the name's extension decide whether
 * to open the file, then lets the signature from SniffFileFormat pick the reader, with the
 * extension as fallback. Two small adapters bring the two shapes of reader to one result and write
 * it to the object's members only on success. IsKnownVideoFileName answers the name question
 * alone, without touching the file.
 */
#include "media/VideoFilePropReader.h"
#include "base/AsciiText.h"

#include "media/AsfReader.h"
#include "media/AviReader.h"
#include "media/ByteSource.h"
#include "media/GifReader.h"
#include "media/IsoMediaReader.h"
#include "media/MatroskaReader.h"
#include "media/SwfReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrune {
namespace {

// The older kinds' readers give a size only; the modern ones what the file holds, of
// which the display size and the codec are kept.
bool ReadSizeOnly(media::ByteSource& source, bool (*reader)(media::ByteSource&, VideoDimensions&),
                  VideoDimensions& size, std::string& codec)
{
    VideoDimensions found;
    // The reader fills a local, so a failure halfway leaves the caller's size and codec as they
    // were.
    if (!reader(source, found))
        return false;
    size = found;
    // Without this, a codec stored by an earlier call on the same object would be paired with the
    // new size.
    codec.clear();
    return true;
}

bool ReadMediaInfo(media::ByteSource& source, bool (*reader)(media::ByteSource&, media::MediaInfo&),
                   VideoDimensions& size, std::string& codec)
{
    media::MediaInfo info;
    // A reader's true is not enough here: if either side of the display size is zero or less, the
    // answer is false and the stored values stay.
    if (!reader(source, info) || info.size.width <= 0 || info.size.height <= 0)
        return false;
    size = info.size;
    codec = info.videoCodec;
    return true;
}

media::FileFormat FormatByExtension(const std::string& path)
{
    // The extension runs from the last '.' of the whole path, so a file without one in
    // a folder named "my.videos" has the supposed extension ".videos/clip".
    const std::string lower = ToLowerAscii(path);
    const std::string::size_type dot = lower.rfind('.');
    // Must come before the substr below, which throws when its start is npos.
    if (dot == std::string::npos)
        return media::FileFormat::None;
    const std::string extension = lower.substr(dot);
    if (extension == ".wmv")
        return media::FileFormat::WindowsMedia;
    if (extension == ".avi")
        return media::FileFormat::Avi;
    if (extension == ".swf")
        return media::FileFormat::Flash;
    if (extension == ".gif")
        return media::FileFormat::Gif;
    if (extension == ".mp4" || extension == ".m4v" || extension == ".mov" || extension == ".3gp")
        return media::FileFormat::IsoMedia;
    if (extension == ".mkv" || extension == ".webm")
        return media::FileFormat::Matroska;
    return media::FileFormat::None;
}

} // namespace

namespace media {

FileFormat SniffFileFormat(ByteSource& source)
{
    Bytes head;
    // Sixteen bytes hold the longest signature tested below; the smaller of that and the file's
    // size keeps the request within a short file.
    if (!source.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(16, source.Size())), head))
        return FileFormat::None;
    const auto starts = [&head](std::size_t at, std::string_view magic) {
        // Checked before indexing: "AVI " at offset 8 needs 12 bytes, so an 11-byte head is a
        // mismatch, not a read past its end.
        if (head.size() < at + magic.size())
            return false;
        for (std::size_t i = 0; i < magic.size(); ++i)
            if (head[at + i] != static_cast<std::byte>(magic[i]))
                return false;
        return true;
    };
    // The length is given because the signature contains zero bytes; measured as a C string it
    // would end after ten bytes.
    static constexpr std::string_view kAsfHeader("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                                                 16);
    if (starts(0, kAsfHeader))
        return FileFormat::WindowsMedia;
    // RIFF also wraps other content such as WAV sound, so the form type after the four size bytes
    // must match too.
    if (starts(0, "RIFF") && starts(8, "AVI "))
        return FileFormat::Avi;
    // The first letter tells how the Flash body is stored: F plain, C zlib, Z LZMA.
    if (starts(0, "FWS") || starts(0, "CWS") || starts(0, "ZWS"))
        return FileFormat::Flash;
    if (starts(0, "GIF87a") || starts(0, "GIF89a"))
        return FileFormat::Gif;
    if (starts(0, "\x1A\x45\xDF\xA3"))
        return FileFormat::Matroska;
    // The box types an ISO media file (or a QuickTime movie) may start with.
    for (std::string_view box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot", "styp"})
        if (starts(4, box))
            return FileFormat::IsoMedia;
    return FileFormat::None;
}

} // namespace media

bool IsKnownVideoFileName(const std::string& path)
{
    // Cutting the folder off first makes "my.videos/clip" the name "clip", which has no dot and is
    // refused.
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string name = ToLowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot);
    // The same ten extensions as in FormatByExtension; one added to only one list would make this
    // answer disagree with what ReadDimensions opens.
    for (const char* known : {".wmv", ".avi", ".swf", ".gif", ".mp4", ".m4v", ".mov", ".3gp", ".mkv", ".webm"})
        if (extension == known)
            return true;
    return false;
}

bool VideoFilePropReader::ReadDimensions(std::string path)
{
    // Only a file with a video's name is opened at all (the name decides what a site
    // takes); which reader reads it is decided by its first bytes.
    const media::FileFormat named = FormatByExtension(path);
    if (named == media::FileFormat::None)
        return false;
    media::FileSource source;
    if (!source.Open(path))
        return false;
    media::FileFormat found = media::SniffFileFormat(source);
    // Also reached when the head could not be read; the reader chosen by name may still refuse the
    // file.
    if (found == media::FileFormat::None)
        found = named;
    switch (found) {
    case media::FileFormat::WindowsMedia:
        return ReadSizeOnly(source, media::ReadAsfSize, m_size, m_videoCodec);
    case media::FileFormat::Avi:
        return ReadSizeOnly(source, media::ReadAviSize, m_size, m_videoCodec);
    case media::FileFormat::Flash:
        return ReadSizeOnly(source, media::ReadSwfSize, m_size, m_videoCodec);
    case media::FileFormat::Gif:
        return ReadSizeOnly(source, media::ReadGifSize, m_size, m_videoCodec);
    case media::FileFormat::IsoMedia:
        return ReadMediaInfo(source, media::ReadIsoMedia, m_size, m_videoCodec);
    case media::FileFormat::Matroska:
    // Neither the signature nor the extension lookup yields WebM, since both report Matroska; the
    // two share one reader.
    case media::FileFormat::WebM:
        return ReadMediaInfo(source, media::ReadMatroska, m_size, m_videoCodec);
    // Not reached, as named was checked above and replaces a None.
    case media::FileFormat::None:
        break;
    }
    return false;
}

} // namespace kestrune
