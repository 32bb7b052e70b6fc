#include "media/VideoFilePropReader.h"
#include "base/AsciiText.h"

#include "media/AsfReader.h"
#include "media/AviReader.h"
#include "media/ByteSource.h"
#include "media/GifReader.h"
#include "media/IsoMediaReader.h"
#include "media/MatroskaReader.h"
#include "media/SwfReader.h"

namespace kestrune {
namespace {

using Reader = bool (*)(media::ByteSource&, VideoDimensions&);

bool ReadFile(const std::string& path, Reader reader, VideoDimensions& size, std::string& codec)
{
    media::FileSource source;
    if (!source.Open(path))
        return false;
    VideoDimensions found;
    if (!reader(source, found))
        return false;
    size = found;
    codec.clear();
    return true;
}

using InfoReader = bool (*)(media::ByteSource&, media::MediaInfo&);

bool ReadInfo(const std::string& path, InfoReader reader, VideoDimensions& size, std::string& codec)
{
    media::FileSource source;
    media::MediaInfo info;
    if (!source.Open(path) || !reader(source, info) || info.size.width <= 0 || info.size.height <= 0)
        return false;
    size = info.size;
    codec = info.videoCodec;
    return true;
}

} // namespace

bool IsKnownVideoFileName(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string name = ToLowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot);
    for (const char* known : {".wmv", ".avi", ".swf", ".gif", ".mp4", ".m4v", ".mov", ".3gp", ".mkv", ".webm"})
        if (extension == known)
            return true;
    return false;
}

bool VideoFilePropReader::ReadDimensions(std::string path)
{
    // The extension runs from the last '.' of the whole path, so a file without one in
    // a folder named "my.videos" has the supposed extension ".videos/clip".
    const std::string lower = ToLowerAscii(path);
    const std::string::size_type dot = lower.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = lower.substr(dot);
    if (extension == ".wmv")
        return ReadWmvDimensions(path);
    if (extension == ".avi")
        return ReadAviDimensions(path);
    if (extension == ".swf")
        return ReadSwfDimensions(path);
    if (extension == ".gif")
        return ReadGifDimensions(path);
    if (extension == ".mp4" || extension == ".m4v" || extension == ".mov" || extension == ".3gp")
        return ReadIsoMediaDimensions(path);
    if (extension == ".mkv" || extension == ".webm")
        return ReadMatroskaDimensions(path);
    return false;
}

bool VideoFilePropReader::ReadWmvDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadAsfSize, m_size, m_videoCodec);
}

bool VideoFilePropReader::ReadAviDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadAviSize, m_size, m_videoCodec);
}

bool VideoFilePropReader::ReadSwfDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadSwfSize, m_size, m_videoCodec);
}

bool VideoFilePropReader::ReadGifDimensions(const std::string& path)
{
    return ReadFile(path, media::ReadGifSize, m_size, m_videoCodec);
}

bool VideoFilePropReader::ReadIsoMediaDimensions(const std::string& path)
{
    return ReadInfo(path, media::ReadIsoMedia, m_size, m_videoCodec);
}

bool VideoFilePropReader::ReadMatroskaDimensions(const std::string& path)
{
    return ReadInfo(path, media::ReadMatroska, m_size, m_videoCodec);
}

} // namespace kestrune
